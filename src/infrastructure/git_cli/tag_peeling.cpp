#include "infrastructure/git_cli/tag_peeling.hpp"

#include <span>

#include "domain/history/commit_hash.hpp"
#include "domain/text/lines.hpp"
#include "infrastructure/git_cli/git_runner.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

// Argument bytes per run, well inside the shortest command line of the supported systems (32,767
// characters on Windows, the fixed options and the folder included).
constexpr std::size_t kArgumentBytesPerRun = 16 * 1024;

constexpr std::string_view kCommitSuffix = "^{commit}";

std::string commit_of(const std::string& name) { return name + std::string(kCommitSuffix); }

// One run for a group of names: every name's commit on its own line, then the "--" that ends the
// revisions (git echoes it). Any other outcome (a chain that ends at a tree, an error) gives no
// answer, and the group is asked name by name, which gives each name's own result or error.
std::optional<std::vector<std::optional<std::string>>> peel_group(const std::filesystem::path& root,
                                                                  std::span<const std::string> names) {
    std::vector<std::string> args{"rev-parse"};
    args.reserve(names.size() + 2);
    for (const auto& name : names) args.push_back(commit_of(name));
    // After "--" an argument that is not a revision is an error, never a file name to echo.
    args.emplace_back("--");
    auto output = git_command(root, args);
    if (!output || output->status != 0) return std::nullopt;
    const std::string text = git_stdout_text(*output);
    const auto lines = domain::text::split_lines(text);
    if (lines.size() != names.size() + 1 || lines.back() != "--") return std::nullopt;
    std::vector<std::optional<std::string>> commits;
    commits.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!domain::is_full_commit_hash(lines[i])) return std::nullopt;
        commits.emplace_back(std::string(lines[i]));
    }
    return commits;
}

}  // namespace

Result<std::vector<std::optional<std::string>>> peel_tags_one_by_one(const std::filesystem::path& root,
                                                                     const std::vector<std::string>& names) {
    std::vector<std::optional<std::string>> commits;
    commits.reserve(names.size());
    for (const auto& name : names) {
        auto commit = run_git_optional(root, {"rev-parse", "--verify", "--quiet", commit_of(name)});
        if (!commit) return fail(std::move(commit.error()));
        commits.push_back(std::move(*commit));
    }
    return commits;
}

Result<std::vector<std::optional<std::string>>> peel_tags_to_commits(const std::filesystem::path& root,
                                                                     const std::vector<std::string>& names) {
    std::vector<std::optional<std::string>> commits;
    commits.reserve(names.size());
    std::size_t start = 0;
    while (start < names.size()) {
        std::size_t end = start;
        std::size_t bytes = 0;
        while (end < names.size()) {
            const std::size_t argument = names[end].size() + kCommitSuffix.size() + 1;
            if (end > start && bytes + argument > kArgumentBytesPerRun) break;
            bytes += argument;
            ++end;
        }
        const std::span<const std::string> group(names.data() + start, end - start);
        auto answered = peel_group(root, group);
        if (!answered) {
            auto each = peel_tags_one_by_one(root, {group.begin(), group.end()});
            if (!each) return fail(std::move(each.error()));
            answered = std::move(*each);
        }
        for (auto& commit : *answered) commits.push_back(std::move(commit));
        start = end;
    }
    return commits;
}

}  // namespace tesk::infrastructure::git_cli
