/*
 * Writes a long git history as one fast-import stream and hands back the path of the resulting
 * repository. The loop in fast_import_stream appends commits to a string, and the running mark
 * serves as commit number, clock and file selector, so the same constants give the same bytes.
 * generate imports that string, deletes the leftover side branch, fills the work tree and packs
 * the objects. deep_bench_repository does this at most once per process and skips it when
 * TESK_BENCH_REPO names a folder.
 */
#include "support/deep_repo.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "support/fast_import.hpp"
#include "support/temp_dir.hpp"

namespace tesk::bench {
namespace {

constexpr std::string_view kWhat = "deep bench repository";
constexpr int kCommits = 101'000;
constexpr int kMergeEvery = 100;
constexpr int kSideLength = 3;
constexpr long long kEpoch = 1704067200;  // 2024-01-01T00:00:00Z

std::string fast_import_stream() {
    std::string out;
    int mark = 0;
    auto commit = [&](std::string_view ref, std::optional<int> from, std::optional<int> merge) {
        ++mark;
        const long long when = kEpoch + 60LL * mark;
        const std::string message = merge ? fmt::format("Merge side line {}\n", mark)
                                          : fmt::format("Change {}: adjust module {}\n", mark, mark % 40);
        out += fmt::format("commit {}\nmark :{}\n", ref, mark);
        out += fmt::format("author Bench Author <bench@example.com> {} +0000\n", when);
        out += fmt::format("committer Bench Author <bench@example.com> {} +0000\n", when);
        out += fmt::format("data {}\n{}", message.size(), message);
        // Absent just for the very first commit, which becomes the root. Later side lines reuse
        // one branch name, so the explicit parent is what moves that branch to main's current tip.
        if (from) out += fmt::format("from :{}\n", *from);
        if (merge) out += fmt::format("merge :{}\n", *merge);
        const std::string content = fmt::format("line {}\n", mark);
        out += fmt::format("M 100644 inline src/file{:02}.txt\ndata {}\n{}\n", mark % 40, content.size(), content);
        return mark;
    };
    std::optional<int> tip;
    int main_commits = 0;
    while (mark < kCommits) {
        // A round needs five marks: three side commits, one on main and the merge. Starting at
        // mark 100 it ends at mark 105 with main_commits at 102, so the next round comes at 200.
        if (main_commits > 0 && main_commits % kMergeEvery == 0 && mark + kSideLength + 2 <= kCommits) {
            std::optional<int> side = tip;
            for (int i = 0; i < kSideLength; ++i) side = commit("refs/heads/side", side, std::nullopt);
            tip = commit("refs/heads/main", tip, std::nullopt);
            tip = commit("refs/heads/main", tip, side);
            main_commits += 2;
            continue;
        }
        tip = commit("refs/heads/main", tip, std::nullopt);
        ++main_commits;
    }
    return out;
}

std::filesystem::path generate(const std::filesystem::path& parent) {
    const auto root = import_repository(kWhat, parent, fast_import_stream());
    run_git_or_die(kWhat, {"branch", "-D", "side"}, root);
    run_git_or_die(kWhat, {"reset", "-q", "--hard", "main"}, root);
    run_git_or_die(kWhat, {"gc", "-q"}, root);
    return root;
}

}  // namespace

const std::filesystem::path& deep_bench_repository() {
    static const std::filesystem::path path = [] {
        if (const char* named = std::getenv("TESK_BENCH_REPO"); named != nullptr && *named != '\0') {
            return std::filesystem::path(named);
        }
        // Static as well, so the folder outlives this lambda and stays until exit.
        static testing::TempDir dir("deep-bench");
        return generate(dir.path());
    }();
    return path;
}

}  // namespace tesk::bench
