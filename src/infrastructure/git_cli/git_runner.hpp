#pragma once
// The one place where `git` is started, and the rules by which its output becomes text or an
// error message. Every call blocks its thread until git exits; there is no time limit.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/result.hpp"
#include "platform/process/process.hpp"

namespace tesk::infrastructure::git_cli {

struct GitOutput {
    std::uint32_t status = 0;
    std::string stdout_bytes;
    std::string stderr_bytes;
};

// Starts git with the fixed options, `-C dir` and `args`, in an environment where git never waits
// for a person and cannot be pointed at another repository. Any exit code is a success here; the
// error is "Could not run Git: {}".
Result<GitOutput> git_command(const std::filesystem::path& dir, const std::vector<std::string>& args);

// Variables set for one run on top of the fixed environment (name, value), in order.
using GitEnvironmentChanges = std::vector<std::pair<std::string, std::string>>;

// As git_command, with `changes` applied after the fixed environment.
Result<GitOutput> git_command(const std::filesystem::path& dir, const std::vector<std::string>& args,
                              const GitEnvironmentChanges& changes);

// What a streamed git run keeps besides what went to the sink.
struct GitStreamedOutput {
    std::uint32_t status = 0;
    std::string stderr_bytes;
};

// Receives git's standard output in order, one non-empty chunk at a time, as it arrives.
using GitOutputSink = std::function<void(std::string_view)>;

// As git_command (same arguments, environment, observer and error), but standard output is handed
// to `sink` chunk by chunk instead of being held whole. For outputs too large to keep twice.
Result<GitStreamedOutput> git_command_streaming(const std::filesystem::path& dir, const std::vector<std::string>& args,
                                                const GitOutputSink& sink);

// A git run whose standard output is read as the caller needs it (one long walk read page by
// page); between reads git waits on its pipe. Destroying it before finish ends git.
class GitOutputStream {
public:
    explicit GitOutputStream(std::unique_ptr<platform::OutputStream> process) : m_process(std::move(process)) {}
    // The next bytes of standard output, valid until the next call; empty at its end. The error is
    // "Could not run Git: {}".
    Result<std::string_view> read();
    // After the end of standard output: git's exit status and standard error.
    Result<GitStreamedOutput> finish();
    [[nodiscard]] std::uint32_t process_id() const { return m_process->process_id(); }

private:
    std::unique_ptr<platform::OutputStream> m_process;
};

// Starts git as git_command does (same arguments, environment, observer and error), with standard
// output left to read through the stream.
Result<std::unique_ptr<GitOutputStream>> start_git_stream(const std::filesystem::path& dir,
                                                          const std::vector<std::string>& args);

// Exit 0 gives git_stdout_text; any other exit gives git_error_text as the error.
Result<std::string> run_git(const std::filesystem::path& dir, const std::vector<std::string>& args);

// As run_git, but exit code 1 gives no value (queries that exit 1 when the thing does not exist).
Result<std::optional<std::string>> run_git_optional(const std::filesystem::path& dir,
                                                    const std::vector<std::string>& args);

// As run_git, but standard output stays raw bytes (only trailing CR and LF removed). For the paths
// git prints: on this system a path is bytes, and a folder name that is not UTF-8 must still reach
// the next git run and the file system unchanged.
Result<std::string> run_git_path_text(const std::filesystem::path& dir, const std::vector<std::string>& args);

// Standard output decoded with replacement, every trailing CR and LF removed.
std::string git_stdout_text(const GitOutput& output);

// Standard error decoded and trimmed, or "Git exited with exit code: N" when that is empty.
std::string git_error_text(const GitOutput& output);
std::string git_error_text(const GitStreamedOutput& output);

// Sees the directory and caller arguments of every git_command on the calling thread (benchmarks
// replay a reader's exact runs with it). Null stops observing.
using GitCommandObserver = std::function<void(const std::filesystem::path&, const std::vector<std::string>&)>;
void observe_git_commands(const GitCommandObserver* observer);
// The calling thread's observer, or null. An observer may be handed to other threads working for
// this one; its calls are never made at the same time.
const GitCommandObserver* observed_git_commands();

// The full argument vector and environment changes, exposed for tests and benchmarks.
std::vector<std::string> git_arguments(const std::filesystem::path& dir, const std::vector<std::string>& args);

}  // namespace tesk::infrastructure::git_cli
