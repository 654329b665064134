/*
 * Takes clipboard text through SDL and leaves links and path prompts to helper programs. A prompt
 * looks for a program on PATH, builds its command line and runs it on a detached thread, which
 * turns exit code and output into a `PromptResult`. The result goes back through `post` rather
 * than straight to `done`. Object and threads share one mutex-guarded state by `shared_ptr`, so
 * the object can go away while a dialog is still open.
 */
#include "platform/sdl/desktop_services.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "domain/text/whitespace.hpp"

namespace tesk::platform::sdl {
namespace {

constexpr const char* kNoChooser =
    "No file chooser is available on this desktop: install zenity or kdialog to choose a folder or a file.";

// An empty folder stays empty, because a lone "/" would name the root.
std::string with_trailing_slash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    return folder;
}

// "/home/a" and "/home/a/" with "x.txt" both give "/home/a/x.txt"; without a folder the name stays
// relative.
std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return with_trailing_slash(folder) + name;
}

}  // namespace

std::optional<std::string> SdlClipboard::read_text() {
    if (SDL_HasClipboardText() != SDL_TRUE) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return std::nullopt;
    std::string result(text);
    // SDL allocated the text, so it goes back through SDL_free once copied.
    SDL_free(text);
    return result;
}

// SDL takes a C string, so text after an embedded NUL byte does not reach the clipboard.
void SdlClipboard::write_text(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

Result<void> XdgUrlOpener::open_url(std::string_view url) {
    if (!is_web_address(url)) return fail(fmt::format("Only web addresses can be opened: {}", url));
    auto environment = Environment::inherit();
    const auto* path = environment.get("PATH");
    if (!find_on_path("xdg-open", path ? *path : std::string())) {
        return fail("The link cannot be opened because xdg-open is not installed.");
    }
    // xdg-open may wait for the browser; it is waited for on a thread of its own.
    ProcessRequest request{"xdg-open", {std::string(url)}, std::move(environment), std::nullopt};
    // Success means only that xdg-open was found and handed to a thread; what it does with the
    // link is not reported.
    std::thread([request = std::move(request)] { (void)run_process(request); }).detach();
    return {};
}

ProcessRequest folder_prompt_command(PromptProgram program, const ui::FolderPromptOptions& options) {
    ProcessRequest request;
    request.environment = Environment::inherit();
    if (program == PromptProgram::Zenity) {
        request.program = "zenity";
        request.arguments = {"--file-selection", "--directory", "--title=" + options.prompt};
        // The trailing slash makes zenity open inside the folder; without it the last part would
        // be taken for a file name to preselect.
        if (options.start_folder) request.arguments.push_back("--filename=" + with_trailing_slash(*options.start_folder));
    } else {
        request.program = "kdialog";
        // The start folder is a positional argument here, so "." fills its place when none is
        // given.
        request.arguments = {"--title", options.prompt, "--getexistingdirectory", options.start_folder.value_or(".")};
    }
    return request;
}

ProcessRequest save_prompt_command(PromptProgram program, const ui::SavePromptOptions& options) {
    ProcessRequest request;
    request.environment = Environment::inherit();
    const auto suggested = joined(options.start_folder, options.suggested_name);
    if (program == PromptProgram::Zenity) {
        request.program = "zenity";
        // No offer to replace an existing file: the save never replaces one.
        request.arguments = {"--file-selection", "--save", "--title=" + options.prompt, "--filename=" + suggested};
    } else {
        request.program = "kdialog";
        request.arguments = {"--title", options.prompt, "--getsavefilename", suggested};
    }
    return request;
}

// Maps a finished run to an outcome. Exit 0 with "/home/a/x\n" is Chosen with "/home/a/x", exit 0
// with no output counts as Cancelled, and exit 5 with a blank stderr is Failed with a message
// naming code 5.
ui::PromptResult prompt_result_from(const Result<ProcessOutput>& output) {
    if (!output) return {ui::PromptOutcome::Failed, {}, output.error()};
    if (output->status == 1) return {ui::PromptOutcome::Cancelled, {}, {}};
    if (output->status != 0) {
        auto message = std::string(domain::text::trim_ascii(output->stderr_bytes));
        if (message.empty()) message = fmt::format("The file chooser ended with exit code {}.", output->status);
        return {ui::PromptOutcome::Failed, {}, message};
    }
    std::string path = output->stdout_bytes;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    if (path.empty()) return {ui::PromptOutcome::Cancelled, {}, {}};
    return {ui::PromptOutcome::Chosen, path, {}};
}

// The prompt threads outlive the object when a dialog is still open at shut-down; they find
// `post` gone then and their answer is dropped.
struct DialogPathPrompts::Shared {
    // Guards both fields below, which the object and the prompt threads touch.
    std::mutex mutex;
    std::function<void(std::function<void()>)> post;
    // Callbacks of prompts whose thread has not answered yet. The `shared_ptr` gives each an
    // identity to erase by, since `std::function` objects cannot be compared with each other.
    std::vector<std::shared_ptr<std::function<void(ui::PromptResult)>>> pending;
};

DialogPathPrompts::DialogPathPrompts(std::function<void(std::function<void()>)> post)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->post = std::move(post);
}

// Clears `post` and takes the open callbacks in one locked step, so each of them is either posted
// by its thread or told Dropped here, not both. They run after the lock is released, because the
// mutex is not recursive and a callback may do anything.
DialogPathPrompts::~DialogPathPrompts() {
    std::vector<std::shared_ptr<std::function<void(ui::PromptResult)>>> pending;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->post = nullptr;
        pending.swap(m_shared->pending);
    }
    for (auto& done : pending) {
        if (*done) (*done)({ui::PromptOutcome::Dropped, {}, {}});
    }
}

// Looked up anew for each prompt, so a chooser installed while the program runs is found; zenity
// wins when both are there.
std::optional<PromptProgram> DialogPathPrompts::available_program() const {
    const auto environment = Environment::inherit();
    const auto* path = environment.get("PATH");
    const std::string value = path ? *path : std::string();
    if (find_on_path("zenity", value)) return PromptProgram::Zenity;
    if (find_on_path("kdialog", value)) return PromptProgram::Kdialog;
    return std::nullopt;
}

void DialogPathPrompts::start(std::optional<ProcessRequest> request, std::function<void(ui::PromptResult)> done) {
    auto callback = std::make_shared<std::function<void(ui::PromptResult)>>(std::move(done));
    std::lock_guard lock(m_shared->mutex);
    if (!request) {
        // Even this immediate failure is posted, so the caller does not get its answer from inside
        // the prompt call.
        auto answer = [callback] { (*callback)({ui::PromptOutcome::Failed, {}, kNoChooser}); };
        if (m_shared->post) m_shared->post(std::move(answer));
        return;
    }
    m_shared->pending.push_back(callback);
    std::thread([shared = m_shared, request = std::move(*request), callback] {
        auto result = prompt_result_from(run_process(request));
        // Posting under the lock keeps the destructor waiting until `post` returns, so whatever
        // `post` points to is still there. For the same reason `post` must queue the task and not
        // run it on the spot.
        std::lock_guard inner(shared->mutex);
        std::erase(shared->pending, callback);
        if (shared->post) shared->post([callback, result] { (*callback)(result); });
    }).detach();
}

void DialogPathPrompts::prompt_for_folder(const ui::FolderPromptOptions& options,
                                          std::function<void(ui::PromptResult)> done) {
    auto program = available_program();
    start(program ? std::optional(folder_prompt_command(*program, options)) : std::nullopt, std::move(done));
}

void DialogPathPrompts::prompt_for_save(const ui::SavePromptOptions& options, std::function<void(ui::PromptResult)> done) {
    auto program = available_program();
    start(program ? std::optional(save_prompt_command(*program, options)) : std::nullopt, std::move(done));
}

}  // namespace tesk::platform::sdl
