/*
 * Runs one blocking HTTPS request through WinHTTP and streams the answer to the receiver.
 * https_request splits the URL, opens session, connection and request in turn, sends the headers,
 * checks the certificate chain when a CA file is given, and only then writes the body and reads
 * the answer. WinHTTP explains a TLS failure through a status callback, so on_status leaves the
 * flags in a Transfer from which error_text builds the message. A deadline fixed at the start
 * limits the reading of the body.
 */
#include "platform/http/https_client.hpp"

// clang-format off
#include <windows.h>
#include <wincrypt.h>
#include <winhttp.h>
// clang-format on

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <vector>

namespace tesk::platform {
namespace {

using Clock = std::chrono::steady_clock;

// The most that one read takes, and so the largest piece on_body gets.
constexpr DWORD kBufferSize = 256 * 1024;

// The default of false suits the failures that come before the receiver has seen a head.
HttpsFailure transport(std::string text, bool head_accepted = false) {
    return HttpsFailure{HttpsFailure::Kind::Transport, std::move(text), head_accepted};
}

// The first call measures and the second converts. Empty text returns early because the API
// rejects a length of 0. The length is passed explicitly, so no terminator ends up in the result,
// and a failed conversion gives an empty string.
std::wstring widen(std::string_view text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// Owns one WinHTTP handle and closes it on destruction or replacement. https_request declares
// session, connection and request in that order, so they are closed in reverse, children before
// parents.
class Handle {
public:
    explicit Handle(HINTERNET handle = nullptr) : m_handle(handle) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    void reset(HINTERNET handle = nullptr) {
        if (m_handle) WinHttpCloseHandle(m_handle);
        m_handle = handle;
    }
    HINTERNET get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    HINTERNET m_handle;
};

// What went wrong with the server's certificate, as WinHTTP's status callback reports it before the
// call fails with ERROR_WINHTTP_SECURE_FAILURE.
std::string certificate_problem(DWORD flags) {
    // Several flags can be set at once, and the first match in this order is the one reported: an
    // unknown issuer together with an expired date gives the issuer text. No known flag, or none
    // at all, falls through to the general text.
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA) return "the server certificate's issuer is not trusted";
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID) return "the server certificate names another host";
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID) return "the server certificate has expired";
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED) return "the server certificate was revoked";
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE) return "the server certificate is not for servers";
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT) return "the server certificate is invalid";
    return "the server certificate or the TLS connection was not accepted";
}

// Filled by on_status during a WinHTTP call and read by error_text after that call has failed; its
// address travels as the request's context value.
struct Transfer {
    DWORD secure_failure_flags = 0;
};

void CALLBACK on_status(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information, DWORD length) {
    // The context is 0 for a handle that has no context value set. The length check keeps the read
    // below within the data that was passed.
    if (status != WINHTTP_CALLBACK_STATUS_SECURE_FAILURE || context == 0 || !information || length < sizeof(DWORD)) {
        return;
    }
    reinterpret_cast<Transfer*>(context)->secure_failure_flags = *static_cast<const DWORD*>(information);
}

// WinHTTP's own code for a time-out, or the socket's, which Wine passes on for a read.
bool is_time_out(DWORD code) { return code == ERROR_WINHTTP_TIMEOUT || code == WSAETIMEDOUT; }

// WinHTTP's own error texts are not available everywhere (Wine has none); these name the common
// failures, with the code for the rest.
std::string error_text(DWORD code, const Transfer& transfer) {
    std::string text;
    switch (code) {
        case ERROR_WINHTTP_TIMEOUT:
        case WSAETIMEDOUT: text = "Operation timed out"; break;
        case ERROR_WINHTTP_NAME_NOT_RESOLVED: text = "Could not resolve host"; break;
        case ERROR_WINHTTP_CANNOT_CONNECT: text = "Could not connect to server"; break;
        case ERROR_WINHTTP_CONNECTION_ERROR: text = "Connection was reset"; break;
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: text = "Invalid server response"; break;
        case ERROR_WINHTTP_INVALID_URL:
        case ERROR_WINHTTP_UNRECOGNIZED_SCHEME: text = "Invalid URL"; break;
        // These codes share one text, since the detail comes from the callback's flags and not
        // from the code.
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_INVALID_CA:
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
        case ERROR_WINHTTP_SECURE_INVALID_CERT:
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
            text = "TLS failure: " + certificate_problem(transfer.secure_failure_flags);
            break;
        case ERROR_NOT_ENOUGH_MEMORY: text = "Out of memory"; break;
        default: text = "Request failed"; break;
    }
    // The number is added in each case, so a code without a text of its own can still be looked
    // up. A time-out reads "Operation timed out (WinHTTP error 12002)".
    return fmt::format("{} (WinHTTP error {})", text, code);
}

// The certificates of a PEM file, for a request that trusts only the CA in it.
struct CertificateFree {
    void operator()(PCCERT_CONTEXT certificate) const { CertFreeCertificateContext(certificate); }
};
using Certificate = std::unique_ptr<const CERT_CONTEXT, CertificateFree>;

// Decodes the PEM text to DER and wraps it in a certificate context that the caller owns. Each
// step that can fail has its own message or shares the one for missing PEM.
Result<Certificate> read_ca_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // u8string gives char8_t, which has to be copied to plain chars before it can be formatted
        // as a std::string.
        const std::u8string name = path.u8string();
        return fail(fmt::format("Cannot read the CA file {}", std::string(name.begin(), name.end())));
    }
    std::string text;
    // The last, short read fails but still leaves bytes to append, hence the gcount test. A file
    // of 5000 bytes gives 4096, then 904, and the next read gives 0 and ends the loop.
    char piece[4096];
    while (in.read(piece, sizeof piece) || in.gcount() > 0) text.append(piece, static_cast<std::size_t>(in.gcount()));
    DWORD size = 0;
    // Without an output buffer the call only reports the size needed. The format flag demands the
    // PEM header and footer lines.
    if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size,
                              nullptr, nullptr)) {
        return fail("The CA file holds no PEM certificate");
    }
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                              &size, nullptr, nullptr)) {
        return fail("The CA file holds no PEM certificate");
    }
    // The context keeps its own copy of the encoded bytes, so `der` may go at the end of the
    // function.
    PCCERT_CONTEXT certificate = CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), size);
    if (!certificate) return fail("The CA file holds no valid certificate");
    return Certificate(certificate);
}

// With a CA file the system's roots do not count: WinHTTP is told to accept an unknown issuer (it
// still checks the host name and the dates), and the chain must then end at exactly that CA.
Result<void> check_chain_ends_at(HINTERNET request, const CERT_CONTEXT& ca, const std::wstring& host) {
    PCCERT_CONTEXT raw_server = nullptr;
    DWORD size = sizeof raw_server;
    if (!WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &raw_server, &size) || !raw_server) {
        return fail("TLS failure: no server certificate");
    }
    // The option hands over a context that the caller must free, so it is owned from here on and
    // every return below releases it.
    const Certificate server(raw_server);
    // A store in memory offers the chain builder the given CA, which the system may not know, and
    // the certificates the server sent, among which the intermediates are found.
    HCERTSTORE extra = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
    if (!extra) return fail("Out of memory");
    CertAddCertificateContextToStore(extra, &ca, CERT_STORE_ADD_ALWAYS, nullptr);
    if (server->hCertStore) {
        PCCERT_CONTEXT sent = nullptr;
        // Each call frees the context passed in as the previous one, so the loop needs no free of
        // its own; it ends with null.
        while ((sent = CertEnumCertificatesInStore(server->hCertStore, sent)) != nullptr) {
            CertAddCertificateContextToStore(extra, sent, CERT_STORE_ADD_USE_EXISTING, nullptr);
        }
    }
    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof parameters;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    const bool built = CertGetCertificateChain(nullptr, server.get(), nullptr, extra, &parameters, 0, nullptr, &chain);
    // Closing with flag 0 is fine while the chain still refers to certificates of the store: their
    // memory stays until the last context is freed.
    CertCloseStore(extra, 0);
    if (!built || !chain) return fail("TLS failure: the server certificate chain cannot be built");

    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    // The policy must not insist on a root the system knows, because the given CA usually is not
    // one. Which root it is gets checked below.
    ssl.fdwChecks = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
    ssl.pwszServerName = const_cast<wchar_t*>(host.c_str());
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    // A true return only means the check could be made; the verdict is in dwError. The count is
    // tested before rgpChain[0] is used.
    bool trusted = CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status) &&
                   status.dwError == 0 && chain->cChain > 0;
    if (trusted) {
        const CERT_SIMPLE_CHAIN& simple = *chain->rgpChain[0];
        // The elements run from the server's certificate to the root. With server, intermediate
        // and CA there are three, and the root is at index 2.
        const CERT_CONTEXT& root = *simple.rgpElement[simple.cElement - 1]->pCertContext;
        // More than one element is required, so a server that presents the CA certificate itself
        // is refused.
        trusted = simple.cElement > 1 && CertCompareCertificate(X509_ASN_ENCODING, root.pCertInfo, ca.pCertInfo);
        // An untrusted root is expected here, and revocation was not looked up, so those bits are
        // masked out. A remaining bit, such as one for an expired certificate, refuses the chain.
        trusted = trusted && (simple.TrustStatus.dwErrorStatus & ~DWORD{CERT_TRUST_IS_UNTRUSTED_ROOT |
                                                                        CERT_TRUST_REVOCATION_STATUS_UNKNOWN |
                                                                        CERT_TRUST_IS_OFFLINE_REVOCATION}) == 0;
    }
    // Freed only now, as `simple` and `root` point into the chain, and on both outcomes.
    CertFreeCertificateChain(chain);
    if (!trusted) return fail("TLS failure: the server certificate is not issued by the given CA");
    return {};
}

// Gives a response header as text, or nothing when it is absent. The first call has no buffer and
// is meant to fail: ERROR_INSUFFICIENT_BUFFER shows that the header exists and sets the size in
// bytes.
std::optional<std::wstring> query_text(HINTERNET request, DWORD what) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                        WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (!WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    // The first size counted the terminator and this one does not. For "1234" the calls report 10
    // and 8 bytes, so five characters are cut to four.
    text.resize(size / sizeof(wchar_t));
    return text;
}

// Reads status and length once the response head is in. A status that cannot be read stays 0, and
// a length that is missing or unusable leaves content_length absent.
HttpsResponseHead read_head(HINTERNET request) {
    HttpsResponseHead head;
    DWORD status = 0;
    DWORD size = sizeof status;
    if (WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
        head.status = static_cast<long>(status);
    }
    // A chunked body has no length, whatever a Content-Length header beside it says.
    const auto encoding = query_text(request, WINHTTP_QUERY_TRANSFER_ENCODING);
    if (encoding && encoding->find(L"chunked") != std::wstring::npos) return head;
    // Asked for as text, because WinHTTP's numeric form is a 32-bit DWORD and a body may be longer
    // than that.
    const auto length = query_text(request, WINHTTP_QUERY_CONTENT_LENGTH);
    if (!length || length->empty()) return head;
    std::uint64_t value = 0;
    for (const wchar_t c : *length) {
        // Tested before the multiplication: at the limit of 1844674407370955160, times ten plus a
        // last digit of 9 still fits in 64 bits. A character that is not a digit also leaves the
        // length absent, as in "5, 5".
        if (c < L'0' || c > L'9' || value > (UINT64_MAX - 9) / 10) return head;
        value = value * 10 + static_cast<std::uint64_t>(c - L'0');
    }
    head.content_length = value;
    return head;
}

}  // namespace

std::expected<HttpsResponseHead, HttpsFailure> https_request(const HttpsRequest& request, HttpsReceiver& receiver) {
    // A fixed point on the steady clock, which changes to the system time do not move.
    const auto deadline = Clock::now() + std::chrono::milliseconds(request.timeout_ms);
    const auto remaining_ms = [&]() -> DWORD {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Clamped at 0, since a negative count cast to DWORD would become a huge time-out.
        return left > 0 ? static_cast<DWORD>(left) : 0;
    };
    const auto timed_out = [&](std::uint64_t received, bool head_accepted) {
        return transport(fmt::format("Operation timed out after {} milliseconds with {} bytes received",
                                     request.timeout_ms, received),
                         head_accepted);
    };

    const std::wstring url = widen(request.url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // A length of -1 asks for a pointer into `url` in place of a copy. So `url` must outlive
    // `parts`, and the pieces are not terminated, which is why the strings below are built with
    // their lengths.
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) {
        return std::unexpected(transport(fmt::format("Invalid URL {}", request.url)));
    }
    if (parts.nScheme != INTERNET_SCHEME_HTTPS) {
        return std::unexpected(transport(fmt::format("Only https URLs are supported, not {}", request.url)));
    }
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring target(parts.lpszUrlPath, parts.dwUrlPathLength);
    // The extra info holds the query: "/a" and "?q=1" give "/a?q=1".
    target.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (target.empty()) target = L"/";

    std::optional<Certificate> ca;
    // Read before anything is opened, so a bad CA file fails without contacting the server.
    if (request.ca_file) {
        auto read = read_ca_file(*request.ca_file);
        if (!read) return std::unexpected(transport(read.error()));
        ca = std::move(*read);
    }

    Handle session(WinHttpOpen(L"Tesk", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) {
        // Systems before Windows 8.1 know only the configured proxy.
        session.reset(WinHttpOpen(L"Tesk", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0));
    }
    if (!session) return std::unexpected(transport("Cannot start an HTTPS request"));
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(session.get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);

    Handle connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
    if (!connection) return std::unexpected(transport(error_text(GetLastError(), Transfer{})));
    // A method other than exactly "POST" is sent as GET, and its body is ignored further down.
    const std::wstring method = request.method == "POST" ? L"POST" : L"GET";
    Handle handle(WinHttpOpenRequest(connection.get(), method.c_str(), target.c_str(), nullptr, WINHTTP_NO_REFERER,
                                     WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
    if (!handle) return std::unexpected(transport(error_text(GetLastError(), Transfer{})));
    HINTERNET h = handle.get();

    Transfer transfer;
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&transfer);
    // Set before the request is sent, because the handshake that on_status reports on happens
    // during sending.
    WinHttpSetOption(h, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context);
    WinHttpSetStatusCallback(h, on_status, WINHTTP_CALLBACK_FLAG_SECURE_FAILURE, 0);
    DWORD disabled = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_AUTHENTICATION;
    WinHttpSetOption(h, WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof disabled);
    if (ca) {
        // Only with a CA file is an unknown issuer let through here; check_chain_ends_at makes up
        // for it before the body is sent.
        DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
        WinHttpSetOption(h, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
    }
    const int connect_ms = static_cast<int>(request.connect_timeout_ms);
    const int total_ms = static_cast<int>(request.timeout_ms);
    // The order is resolve, connect, send, receive. These limit single steps, so name lookup and
    // connecting may each take the full connect time-out.
    WinHttpSetTimeouts(h, connect_ms, connect_ms, total_ms, total_ms);
    // Waiting for the response head has a time-out of its own, which Wine leaves unlimited.
    DWORD head_ms = static_cast<DWORD>(total_ms);
    WinHttpSetOption(h, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &head_ms, sizeof head_ms);

    std::wstring headers;
    // WinHTTP takes the headers as one string with a line end after each: "A: 1\r\nB: 2\r\n".
    for (const std::string& header : request.headers) headers += widen(header) + L"\r\n";
    // Both flags together replace a header that is already there and add one that is not. Without
    // headers the call is left out.
    if (!headers.empty() && !WinHttpAddRequestHeaders(h, headers.c_str(), static_cast<DWORD>(headers.size()),
                                                      WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
        return std::unexpected(transport("Invalid request header"));
    }

    // The body goes out only once the server is known to be the right one.
    const bool post = request.method == "POST";
    const DWORD body_size = post ? static_cast<DWORD>(request.body.size()) : 0;
    // Sends the headers and announces the body's length without any of its bytes; the loop below
    // writes them.
    if (!WinHttpSendRequest(h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, body_size, 0)) {
        const DWORD code = GetLastError();
        // The whole-request message is used only when the deadline has passed. A connect time-out
        // after 5000 of 15000 ms gets the text from error_text.
        if (is_time_out(code) && remaining_ms() == 0) return std::unexpected(timed_out(0, false));
        return std::unexpected(transport(error_text(code, transfer)));
    }
    if (ca) {
        auto trusted = check_chain_ends_at(h, **ca, host);
        if (!trusted) return std::unexpected(transport(trusted.error()));
    }
    std::size_t sent = 0;
    // A write may take less than it was offered, so the loop goes on from `sent`. A write of 0
    // bytes counts as a failure, or the loop might not end. For a GET the size is 0 and nothing is
    // written.
    while (sent < body_size) {
        DWORD written = 0;
        if (!WinHttpWriteData(h, request.body.data() + sent, body_size - static_cast<DWORD>(sent), &written) ||
            written == 0) {
            return std::unexpected(transport(error_text(GetLastError(), transfer)));
        }
        sent += written;
    }
    // Ends the request and waits for the response head, which must be in before read_head can
    // query it.
    if (!WinHttpReceiveResponse(h, nullptr)) {
        const DWORD code = GetLastError();
        if (is_time_out(code)) return std::unexpected(timed_out(0, false));
        return std::unexpected(transport(error_text(code, transfer)));
    }

    const HttpsResponseHead head = read_head(h);
    bool head_delivered = false;
    // Called with the first piece of the body, or after the loop when there was none. A connection
    // that breaks before any body byte therefore fails without the receiver having seen a head.
    const auto deliver_head = [&]() -> std::optional<HttpsFailure> {
        head_delivered = true;
        auto accepted = receiver.on_head(head);
        if (!accepted) return HttpsFailure{HttpsFailure::Kind::Receiver, accepted.error(), false};
        return std::nullopt;
    };

    std::vector<char> buffer(kBufferSize);
    std::uint64_t received = 0;
    while (true) {
        // Taken afresh each round, so a server that sends a few bytes at a time cannot stretch the
        // transfer past the deadline.
        const DWORD left = remaining_ms();
        if (left == 0) return std::unexpected(timed_out(received, head_delivered));
        WinHttpSetOption(h, WINHTTP_OPTION_RECEIVE_TIMEOUT, const_cast<DWORD*>(&left), sizeof left);
        // Waiting for what has arrived, then reading just that, hands the body on as it comes
        // (Wine's read otherwise waits until the whole buffer is filled).
        DWORD available = 0;
        DWORD read = 0;
        // No data available means the end of the body: the read is skipped and `read` stays 0.
        // With 300000 bytes available, 262144 are read now and the rest in later rounds.
        if (!WinHttpQueryDataAvailable(h, &available) ||
            (available > 0 && !WinHttpReadData(h, buffer.data(), std::min(available, kBufferSize), &read))) {
            const DWORD code = GetLastError();
            if (is_time_out(code)) return std::unexpected(timed_out(received, head_delivered));
            return std::unexpected(transport(error_text(code, transfer), head_delivered));
        }
        if (read == 0) break;
        if (!head_delivered) {
            if (auto failure = deliver_head()) return std::unexpected(std::move(*failure));
        }
        received += read;
        auto more = receiver.on_body(std::span<const char>(buffer.data(), read));
        // The head was delivered above and accepted, or the function would have returned, so true
        // is right here.
        if (!more) return std::unexpected(HttpsFailure{HttpsFailure::Kind::Receiver, more.error(), true});
        // The receiver has all it wants: the connection is dropped with the handles.
        if (!*more) return head;
    }
    // A connection closed early can look like a normal end, so the count is compared with the
    // announced length: 600 of 1000 bytes received reports 400 remaining. Without a known length
    // there is nothing to compare.
    if (head.content_length && received < *head.content_length) {
        return std::unexpected(transport(
            fmt::format("Transfer closed with {} bytes remaining to read", *head.content_length - received),
            head_delivered));
    }
    // The body was empty, so the receiver still has to get its head and may refuse it.
    if (!head_delivered) {
        if (auto failure = deliver_head()) return std::unexpected(std::move(*failure));
    }
    return head;
}

}  // namespace tesk::platform
