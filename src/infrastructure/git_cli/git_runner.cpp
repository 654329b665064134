/*
 * Runs git with one fixed set of leading arguments and a controlled environment, and turns its
 * results into text or errors. Each run passes through git_request, which tells the calling
 * thread's observer before the process starts. Output is then collected whole, pushed to a sink,
 * or pulled piece by piece from a stream that ends with finish. The git_command functions fail
 * only when the process cannot be run and leave the exit status to the caller; the run_git helpers
 * on top of them turn a bad status into Git's error text.
 */
#include "infrastructure/git_cli/git_runner.hpp"

#include <fmt/format.h>

#include <mutex>

#include "domain/text/path_text.hpp"
#include "domain/text/utf8.hpp"
#include "domain/text/whitespace.hpp"
#include "platform/process/process.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

namespace text = tesk::domain::text;

// Set per thread and not owned: the observer must outlive its use, and a helper thread has to be
// given it, as ConcurrentRun does.
thread_local const GitCommandObserver* t_observer = nullptr;

// Nobody can answer a question from a git run here, so each way of asking is made to fail at once
// instead of waiting: prompts are off, the editors and the password helper are the command
// "false", and ssh runs in batch mode.
platform::Environment git_environment() {
    auto env = platform::Environment::inherit();
    env.set("GIT_TERMINAL_PROMPT", "0");
    env.set("GIT_EDITOR", "false");
    env.set("GIT_SEQUENCE_EDITOR", "false");
    env.set("GIT_ASKPASS", "false");
    env.set("GCM_INTERACTIVE", "Never");
    env.set("SSH_ASKPASS_REQUIRE", "never");
    env.set("GIT_SSH_COMMAND", "ssh -o BatchMode=yes");
    // An inherited index, and the repository variables removed below, would override the folder
    // given with -C, for example when the program was started from a git hook.
    env.remove("GIT_INDEX_FILE");
    // In a partial clone, a missing object then gives an error instead of a download in the middle
    // of a read.
    env.set("GIT_NO_LAZY_FETCH", "1");
    env.remove("GIT_DIR");
    env.remove("GIT_WORK_TREE");
    env.remove("GIT_COMMON_DIR");
    return env;
}

std::string error_text(std::uint32_t status, std::string_view stderr_bytes) {
    const std::string decoded = text::decode_utf8_lossy(stderr_bytes);
    const std::string_view trimmed = text::trim_unicode(decoded);
    if (!trimmed.empty()) return std::string(trimmed);
    // Windows reports a crash as a status with the top bit set, which is easier to recognize in
    // hexadecimal: 3221225477 reads 0xc0000005, while 128 stays 128.
    const std::string code = (status & 0x80000000u) != 0 ? fmt::format("0x{:x}", status) : fmt::format("{}", status);
    return fmt::format("Git exited with exit code: {}", code);
}

}  // namespace

// These six arguments are options of git itself, so they must come before the subcommand that
// opens `args`.
std::vector<std::string> git_arguments(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    std::vector<std::string> all;
    all.reserve(args.size() + 6);
    // Keeps a background status from taking the index lock just to refresh the index, which could
    // make a git command the user runs at that moment fail.
    all.emplace_back("--no-optional-locks");
    all.emplace_back("--no-pager");
    // A repository's own config may name a file-system monitor command, which ls-files, diff and
    // status would start; opening or polling a folder must never run a program the folder names.
    all.emplace_back("-c");
    all.emplace_back("core.fsmonitor=false");
    all.emplace_back("-C");
    all.push_back(domain::path_to_utf8(dir));
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

// Null switches observing off. To observe for a while, read the old value with
// observed_git_commands first and set it back afterwards.
void observe_git_commands(const GitCommandObserver* observer) { t_observer = observer; }

const GitCommandObserver* observed_git_commands() { return t_observer; }

namespace {

// The one command line and environment of every git run; the observer sees it first.
platform::ProcessRequest git_request(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    if (t_observer != nullptr) {
        // Threads of one read can share an observer, so calls to it take turns. The lock is held
        // during the call, so an observer must not run git itself.
        static std::mutex observing;
        const std::lock_guard lock(observing);
        (*t_observer)(dir, args);
    }
    platform::ProcessRequest request;
    request.program = "git";
    request.arguments = git_arguments(dir, args);
    request.environment = git_environment();
    return request;
}

}  // namespace

Result<GitOutput> git_command(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    return git_command(dir, args, {});
}

Result<GitOutput> git_command(const std::filesystem::path& dir, const std::vector<std::string>& args,
                              const GitEnvironmentChanges& changes) {
    auto request = git_request(dir, args);
    // Applied last, so a change wins over the fixed environment and can even bring back a variable
    // removed there.
    for (const auto& [name, value] : changes) request.environment.set(name, value);
    auto output = platform::run_process(request);
    if (!output) return fail(fmt::format("Could not run Git: {}", output.error()));
    return GitOutput{output->status, std::move(output->stdout_bytes), std::move(output->stderr_bytes)};
}

Result<GitStreamedOutput> git_command_streaming(const std::filesystem::path& dir, const std::vector<std::string>& args,
                                                const GitOutputSink& sink) {
    auto output = platform::run_process_streaming(git_request(dir, args), sink);
    if (!output) return fail(fmt::format("Could not run Git: {}", output.error()));
    return GitStreamedOutput{output->status, std::move(output->stderr_bytes)};
}

// Success means only that git was started; its exit status and error output come from finish.
Result<std::unique_ptr<GitOutputStream>> start_git_stream(const std::filesystem::path& dir,
                                                          const std::vector<std::string>& args) {
    auto process = platform::start_output_stream(git_request(dir, args));
    if (!process) return fail(fmt::format("Could not run Git: {}", process.error()));
    return std::make_unique<GitOutputStream>(std::move(*process));
}

Result<std::string_view> GitOutputStream::read() {
    auto bytes = m_process->read();
    if (!bytes) return fail(fmt::format("Could not run Git: {}", bytes.error()));
    return *bytes;
}

Result<GitStreamedOutput> GitOutputStream::finish() {
    auto output = m_process->finish();
    if (!output) return fail(fmt::format("Could not run Git: {}", output.error()));
    return GitStreamedOutput{output->status, std::move(output->stderr_bytes)};
}

std::string git_stdout_text(const GitOutput& output) {
    return std::string(text::trim_trailing_line_ends(text::decode_utf8_lossy(output.stdout_bytes)));
}

std::string git_error_text(const GitOutput& output) { return error_text(output.status, output.stderr_bytes); }

std::string git_error_text(const GitStreamedOutput& output) { return error_text(output.status, output.stderr_bytes); }

Result<std::string> run_git(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    auto output = git_command(dir, args);
    if (!output) return fail(output.error());
    if (output->status != 0) return fail(git_error_text(*output));
    return git_stdout_text(*output);
}

// For output that is a path: the bytes are not decoded, because replacing invalid UTF-8 would name
// a different file.
Result<std::string> run_git_path_text(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    auto output = git_command(dir, args);
    if (!output) return fail(std::move(output.error()));
    if (output->status != 0) return fail(git_error_text(*output));
    // Only the length of the trimmed view is used, so the string is cut in place.
    output->stdout_bytes.resize(text::trim_trailing_line_ends(output->stdout_bytes).size());
    return std::move(output->stdout_bytes);
}

// For commands that use exit status 1 to say "not found", such as config --get for an unset key.
// That gives an empty optional, distinct from an empty string, which means git succeeded and
// printed nothing.
Result<std::optional<std::string>> run_git_optional(const std::filesystem::path& dir,
                                                    const std::vector<std::string>& args) {
    auto output = git_command(dir, args);
    if (!output) return fail(output.error());
    if (output->status == 1) return std::optional<std::string>();
    if (output->status != 0) return fail(git_error_text(*output));
    return std::optional<std::string>(git_stdout_text(*output));
}

}  // namespace tesk::infrastructure::git_cli
