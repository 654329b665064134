#include "infrastructure/git_cli/operations/branch_merge.hpp"

#include <fmt/format.h>

#include "domain/text/path_text.hpp"
#include "infrastructure/git_cli/git_runner.hpp"
#include "infrastructure/git_cli/operations/conflict.hpp"
#include "platform/files/exclusive_create.hpp"

namespace tesk::infrastructure::git_cli {

Result<std::string> branch_merge_message(const std::filesystem::path& root, const std::string& short_name,
                                         const std::string& commit) {
    // git merge describes a merged local branch to the formatter with this line; the "." source is
    // the repository itself, which the title leaves out.
    const std::string merged = fmt::format("{}\t\tbranch '{}' of .\n", commit, short_name);

    // The formatter reads the line from a file; a scratch file in the Git directory, where git
    // merge keeps its own message files, and removed again at once.
    auto git_dir = run_git_path_text(root, {"rev-parse", "--absolute-git-dir"});
    if (!git_dir) return fail(git_dir.error());
    const std::filesystem::path folder = domain::path_from_utf8(*git_dir);
    auto opened = platform::open_directory(folder);
    if (!opened) return fail(opened.error());
    auto scratch = platform::create_temporary_file(opened->get(), platform::TemporaryUse::kScratch);
    if (!scratch) return fail(scratch.error());
    auto written = platform::write_all(scratch->fd.get(), merged);
    scratch->fd.reset();
    if (!written) {
        platform::remove_quietly(opened->get(), scratch->name);
        return fail(written.error());
    }
    auto message = run_git(root, {"fmt-merge-msg", "-F", *git_dir + "/" + scratch->name});
    platform::remove_quietly(opened->get(), scratch->name);
    return message;
}

Result<std::string> merge_local_branch(const domain::RepositorySnapshot& snapshot, const std::string& short_name,
                                       const std::string& full_ref) {
    std::string commit;
    for (const auto& reference : snapshot.references) {
        if (reference.name == full_ref && reference.symref.empty() && reference.commit) {
            commit = *reference.commit;
            break;
        }
    }
    if (commit.empty()) return fail("Select an existing local branch by its short name.");
    auto message = branch_merge_message(snapshot.root, short_name, commit);
    if (!message) return fail(message.error());
    // The message already holds any log the configuration asks for, so git adds none of its own.
    return run_conflict_aware(snapshot.root, {"merge", "--no-edit", "--no-autostash", "--no-log", "-m", *message,
                                              full_ref});
}

}  // namespace tesk::infrastructure::git_cli
