/*
 * Runs one blocking HTTPS request on a fresh libcurl easy handle and streams the answer to the
 * receiver. https_request sets the options and performs the transfer; libcurl then calls on_write
 * for each piece, which passes the head on first and the body after it. Callback and caller share
 * a Transfer, because an aborted write reaches the caller only as a general curl error, and the
 * Transfer holds the real reason.
 */
#include "platform/http/https_client.hpp"

#include <curl/curl.h>
#include <pthread.h>
#include <signal.h>

#include <memory>
#include <mutex>

namespace tesk::platform {
namespace {

// The once flag makes the global initialisation run a single time, even when several threads start
// their first request together.
void ensure_curl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A write on a connection the peer has closed raises SIGPIPE, which would end the program; libcurl
// leaves that to the caller once its own signal handling is off (as threads need). The signal is
// blocked for this thread during the transfer, and one raised meanwhile is taken before the old
// mask returns.
class SigpipeBlock {
public:
    SigpipeBlock() {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // Remembered so that the destructor leaves alone a SIGPIPE that was already pending before
        // the transfer.
        m_was_pending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_set, &m_old);
    }
    ~SigpipeBlock() {
        if (!m_was_pending) {
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                // A zero time-out takes the pending signal without waiting. Left pending, it would
                // be delivered as soon as the old mask is restored.
                const timespec no_wait{};
                sigtimedwait(&m_set, nullptr, &no_wait);
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
    sigset_t m_set{};
    sigset_t m_old{};
    bool m_was_pending = false;
};

// The state on_write and https_request share; it lives on the latter's stack for the whole
// transfer.
struct Transfer {
    CURL* handle = nullptr;
    HttpsReceiver* receiver = nullptr;
    bool head_delivered = false;
    bool stopped_by_receiver = false;
    std::optional<std::string> receiver_error;
    HttpsResponseHead head;
};

HttpsResponseHead read_head(CURL* handle) {
    HttpsResponseHead head;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &head.status);
    // libcurl reports -1 for an unknown length, which leaves content_length absent; a length of 0
    // is kept as a real value.
    curl_off_t length = -1;
    if (curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0) {
        head.content_length = static_cast<std::uint64_t>(length);
    }
    return head;
}

// The mark is set before the call, so on_head is not called a second time. The error is stored
// because on_write can return only a byte count or an error code to libcurl.
bool deliver_head(Transfer& transfer) {
    transfer.head_delivered = true;
    transfer.head = read_head(transfer.handle);
    auto accepted = transfer.receiver->on_head(transfer.head);
    if (!accepted) {
        transfer.receiver_error = accepted.error();
        return false;
    }
    return true;
}

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t bytes = size * count;
    if (!transfer.head_delivered && !deliver_head(transfer)) return CURL_WRITEFUNC_ERROR;
    auto more = transfer.receiver->on_body(std::span<const char>(data, bytes));
    if (!more) {
        transfer.receiver_error = more.error();
        return CURL_WRITEFUNC_ERROR;
    }
    // A quiet stop also has to abort the write, so curl_easy_perform fails; the flag lets
    // https_request treat that as success.
    if (!*more) {
        transfer.stopped_by_receiver = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return bytes;
}

struct CurlFree {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

std::expected<HttpsResponseHead, HttpsFailure> https_request(const HttpsRequest& request, HttpsReceiver& receiver) {
    ensure_curl();
    std::unique_ptr<CURL, CurlFree> handle(curl_easy_init());
    if (!handle) return std::unexpected(HttpsFailure{HttpsFailure::Kind::Transport, "Cannot start an HTTPS request", false});
    CURL* h = handle.get();
    char error_buffer[CURL_ERROR_SIZE] = {};
    Transfer transfer;
    transfer.handle = h;
    transfer.receiver = &receiver;

    std::unique_ptr<curl_slist, ListFree> headers;
    for (const std::string& header : request.headers) {
        // Returns the head of the list. If it fails, the old list still belongs to `headers` and
        // is freed on return.
        curl_slist* appended = curl_slist_append(headers.get(), header.c_str());
        if (!appended) return std::unexpected(HttpsFailure{HttpsFailure::Kind::Transport, "Out of memory", false});
        (void)headers.release();
        // From the second header on, `appended` is the pointer already held, so it had to be
        // released first; otherwise reset would free the list it is about to keep.
        headers.reset(appended);
    }

    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, request.connect_timeout_ms);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, request.timeout_ms);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (request.ca_file) curl_easy_setopt(h, CURLOPT_CAINFO, request.ca_file->c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_write);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 256L * 1024L);
    if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    if (request.method == "POST") {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // libcurl does not copy the body, so it must stay alive until the transfer ends. The
        // explicit size lets it contain zero bytes.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }

    CURLcode code = CURLE_OK;
    {
        const SigpipeBlock no_sigpipe;
        code = curl_easy_perform(h);
    }
    // Looked at before the curl code, since a receiver's error also shows up there as a failed
    // write.
    if (transfer.receiver_error) {
        return std::unexpected(HttpsFailure{HttpsFailure::Kind::Receiver, *transfer.receiver_error,
                                            transfer.head_delivered});
    }
    if (code != CURLE_OK && !transfer.stopped_by_receiver) {
        // The buffer stays empty when libcurl has no detail to give; its general text for the code
        // serves then.
        std::string text = error_buffer[0] != '\0' ? std::string(error_buffer) : curl_easy_strerror(code);
        return std::unexpected(HttpsFailure{HttpsFailure::Kind::Transport, std::move(text), transfer.head_delivered});
    }
    // An empty body never reaches on_write, so the head is delivered here, while the handle can
    // still be queried.
    if (!transfer.head_delivered && !deliver_head(transfer)) {
        return std::unexpected(HttpsFailure{HttpsFailure::Kind::Receiver, *transfer.receiver_error, false});
    }
    return transfer.head;
}

}  // namespace tesk::platform
