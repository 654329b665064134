#pragma once
// A commit's full message and changed files against its first parent (or the empty tree for a
// root commit), and the patch of one of those files.

#include <filesystem>
#include <string>
#include <vector>

#include "domain/details/commit_details.hpp"
#include "domain/diff/diff_line.hpp"
#include "domain/history/commit.hpp"
#include "domain/result.hpp"

namespace tesk::infrastructure::git_cli {

// Uses the commit's id and parent list only.
Result<domain::CommitDetails> read_commit_details(const std::filesystem::path& repository,
                                                  const domain::Commit& commit);

// Uses the commit's id and parent list and the file's path and old path (Git's bytes of them).
Result<std::vector<domain::DiffLine>> read_file_patch(const std::filesystem::path& repository,
                                                      const domain::Commit& commit,
                                                      const domain::ChangedFile& file);

// The arguments of a diff of the commit against its first parent (diff-tree --root for a root
// commit), with `extra` before the revisions and `paths` after "--".
std::vector<std::string> commit_diff_arguments(const domain::Commit& commit, const std::vector<std::string>& extra,
                                               const std::vector<std::string>& paths);

// Runs that diff; exit 0 gives Git's standard output bytes unchanged.
Result<std::string> run_commit_diff(const std::filesystem::path& repository, const domain::Commit& commit,
                                    const std::vector<std::string>& extra, const std::vector<std::string>& paths);

// The patterns that give one file's own sections: its path (and the old path of a rename or
// copy) as Git's bytes, each taken literally, with the folder of the same name left out. A path
// also names the folder below it, so without that the patch of a deleted file "a" would also hold
// an added "a/b".
std::vector<std::string> own_file_pathspecs(const domain::ChangedFile& file);

// The arguments of the patch of one file: as commit_diff_arguments with the patch options, but
// with pattern magic on and the patterns of own_file_pathspecs after "--".
std::vector<std::string> file_patch_arguments(const domain::Commit& commit, const domain::ChangedFile& file);

// The raw patch of one file, as read_file_patch gets it before splitting.
Result<std::string> run_file_patch(const std::filesystem::path& repository, const domain::Commit& commit,
                                   const domain::ChangedFile& file);

}  // namespace tesk::infrastructure::git_cli
