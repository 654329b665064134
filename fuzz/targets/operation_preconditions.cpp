// What an operation reads before it runs and after it stops. The `status --porcelain` output is
// clean only when it holds nothing but line ends; a `rev-parse` answer names the target only when
// it equals the id up to ASCII case, and the answer (not the id asked for) is what is kept; and a
// failed command is called a conflict only when the unmerged listing read after it was read and is
// not empty: a listing that cannot be read is never taken for one. The input is one byte that picks
// the command, then the id asked for, a NUL, and bytes that serve as each of git's outputs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "infrastructure/git_cli/git_runner.hpp"
#include "infrastructure/git_cli/index_entries.hpp"
#include "infrastructure/git_cli/operations/conflict.hpp"
#include "infrastructure/git_cli/operations/preconditions.hpp"
#include "support/check.hpp"
#include "support/plain_text.hpp"

namespace {

namespace git = tesk::infrastructure::git_cli;

const std::string kNotClean =
    "Working tree or index is not clean. Commit or stash changes, including untracked files, first.";

std::string as_run_git(std::string_view bytes) {
    git::GitOutput output;
    output.stdout_bytes = std::string(bytes);
    return git::git_stdout_text(output);
}

bool plain_same_id(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const bool a_letter = (a[i] | 0x20) >= 'a' && (a[i] | 0x20) <= 'z';
        if (a[i] != b[i] && !(a_letter && (a[i] | 0x20) == (b[i] | 0x20))) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static constexpr std::array<std::string_view, 4> kCommands{"merge", "rebase", "cherry-pick", "revert"};
    const std::string_view command = kCommands[data[0] % kCommands.size()];
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t nul = rest.find('\0');
    const std::string_view id = rest.substr(0, nul);
    const std::string_view output = nul == std::string_view::npos ? rest : rest.substr(nul + 1);

    // Status: only line ends (which the runner drops) are clean; a failed status run stays failed.
    bool only_line_ends = true;
    for (const char c : output) only_line_ends = only_line_ends && (c == '\n' || c == '\r');
    const auto clean = git::clean_status(as_run_git(output));
    FUZZ_CHECK(clean.has_value() == only_line_ends);
    if (!clean) FUZZ_CHECK(clean.error() == kNotClean);
    const auto failed = git::clean_status(tesk::fail(std::string(output)));
    FUZZ_CHECK(!failed && failed.error() == output);

    // The target commit.
    const std::string answer = as_run_git(output);
    const auto resolved = git::resolved_commit_id(answer, id);
    if (plain_same_id(answer, id)) {
        FUZZ_CHECK(resolved && *resolved == answer);
    } else {
        FUZZ_CHECK(!resolved && resolved.error() == "Target is not a full commit ID.");
    }
    const auto unavailable = git::resolved_commit_id(tesk::fail(std::string(output)), id);
    FUZZ_CHECK(!unavailable && unavailable.error() == "Commit is unavailable. Refresh history. " + std::string(output));

    // A stopped command: conflict or plain failure, from the unmerged listing read after it.
    const auto conflicted = git::parse_unmerged_paths(output);
    const std::string details(id);
    const std::string message = git::conflict_failure(command, details, conflicted);
    const std::string conflict_head = "Conflict during git " + std::string(command) + ". ";
    if (conflicted && !conflicted->empty()) {
        FUZZ_CHECK(message.starts_with(conflict_head) && message.ends_with("--abort.\n" + details));
    } else {
        FUZZ_CHECK(message == "git " + std::string(command) + " failed: " + details);
    }
    const auto unreadable = git::conflict_failure(command, details, tesk::fail(std::string("unreadable")));
    FUZZ_CHECK(unreadable == "git " + std::string(command) + " failed: " + details);
    return 0;
}
