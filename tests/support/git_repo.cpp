/*
 * Creates temporary repositories and drives them through the git program. Every git call ends in
 * run_git_raw, which returns the exit status; git() and git_with_env() turn a non-zero status into
 * an exception and return trimmed output. Commits take their dates from a counter in the object
 * instead of the clock, so equal steps give repeatable dates.
 */
#include "support/git_repo.hpp"

#include <fmt/format.h>

#include <fstream>
#include <stdexcept>

#include "platform/process/process.hpp"
#include "support/test_environment.hpp"

namespace tesk::testing {
namespace {

constexpr std::int64_t kEpoch = 1704067200;  // 2024-01-01T00:00:00Z

std::string strip_trailing_newlines(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

// Throws only when git cannot be started. A failing git command comes back as a status, which lets
// tests check for expected errors.
GitRun run_git_raw(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                   const std::vector<std::pair<std::string, std::string>>& env) {
    // Comes before the environment is inherited, so that changes it makes to this process's
    // variables reach git; the caller's env is applied last and wins.
    install_test_environment();
    platform::ProcessRequest request;
    request.program = "git";
    request.arguments = args;
    request.environment = platform::Environment::inherit();
    for (const auto& [name, value] : env) request.environment.set(name, value);
    request.working_directory = cwd;
    auto output = platform::run_process(request);
    if (!output) throw std::runtime_error("could not start git: " + output.error());
    return GitRun{output->status, std::move(output->stdout_bytes), std::move(output->stderr_bytes)};
}

GitRepo::GitRepo(TempDir dir, std::filesystem::path root) : m_dir(std::move(dir)), m_root(std::move(root)) {}

// m_root is read from m_dir, so m_dir must be declared before m_root in the class.
GitRepo::GitRepo(RepoOptions options) : m_dir("repo"), m_root(m_dir.path()) {
    std::vector<std::string> args{"init", "-q", "--initial-branch=" + options.initial_branch,
                                  "--object-format=" + options.object_format};
    if (options.bare) args.emplace_back("--bare");
    args.push_back(m_root.string());
    const auto run = run_git_raw(args, m_root);
    if (run.status != 0) throw std::runtime_error("git init failed: " + run.err);
}

GitRepo GitRepo::clone(const std::string& source, const std::vector<std::string>& extra_args) {
    TempDir dir("clone");
    // Clones into a subdirectory that git creates itself. A relative source is resolved against
    // the temporary directory, because git runs there.
    const auto root = dir.path() / "work";
    std::vector<std::string> args{"clone", "-q"};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    args.push_back(source);
    args.push_back(root.string());
    const auto run = run_git_raw(args, dir.path());
    if (run.status != 0) throw std::runtime_error("git clone failed: " + run.err);
    // Moving the TempDir hands its ownership to the new object, while root was worked out
    // beforehand.
    return GitRepo(std::move(dir), root);
}

GitRun GitRepo::try_git(const std::vector<std::string>& args) const { return run_git_raw(args, m_root); }

std::string GitRepo::git(const std::vector<std::string>& args) const { return git_with_env(args, {}); }

std::string GitRepo::git_with_env(const std::vector<std::string>& args,
                                  const std::vector<std::pair<std::string, std::string>>& env) const {
    const auto run = run_git_raw(args, m_root, env);
    if (run.status != 0) {
        std::string joined;
        for (const auto& a : args) joined += " " + a;
        throw std::runtime_error(fmt::format("git{} failed ({}): {}", joined, run.status, run.err));
    }
    // Line ends inside the output stay; only those at its end go, so a single id can be compared
    // directly.
    return strip_trailing_newlines(run.out);
}

void GitRepo::write(const std::string& relative_path, std::string_view content) const {
    const auto path = m_root / relative_path;
    // Git paths may name folders that do not exist yet, and ofstream does not create them.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

// A file that is already absent is no error here, but a folder with content throws.
void GitRepo::remove(const std::string& relative_path) const { std::filesystem::remove(m_root / relative_path); }

std::vector<std::pair<std::string, std::string>> GitRepo::next_dates() {
    // The @ makes git read the number as seconds since 1970. Each call moves on by an hour: a
    // counter of 2 gives 1704067200 + 7200 = 1704074400, which is 02:00 UTC. Calling this without
    // committing leaves a gap of an hour.
    const std::string date = fmt::format("@{} +0000", kEpoch + 3600 * m_clock++);
    return {{"GIT_AUTHOR_DATE", date}, {"GIT_COMMITTER_DATE", date}};
}

std::string GitRepo::commit(const std::string& message, const std::map<std::string, std::string>& files,
                            const Author& author) {
    for (const auto& [path, content] : files) write(path, content);
    // Stages the whole work tree, so deletions made with remove() and earlier stray writes enter
    // the commit too.
    git({"add", "-A"});
    return commit_staged(message, author);
}

std::string GitRepo::commit_staged(const std::string& message, const Author& author) {
    auto env = next_dates();
    env.emplace_back("GIT_AUTHOR_NAME", author.name);
    env.emplace_back("GIT_AUTHOR_EMAIL", author.email);
    // --allow-empty permits a commit without changes, and --no-verify skips the pre-commit and
    // commit-msg hooks. The env sets the author's name and email but not the committer's.
    git_with_env({"commit", "-q", "--allow-empty", "--no-verify", "-m", message}, env);
    return head();
}

std::string GitRepo::head() const { return git({"rev-parse", "HEAD"}); }

}  // namespace tesk::testing
