/*
 * Builds the diff command lines for a commit, runs them and turns their output into changed files
 * or patch lines. The listing and the patch share one argument builder, so both pick the same
 * sides: first parent against commit, or the empty tree for a commit without parents. They differ
 * in how paths are matched, since a single file's patch needs patterns that exclude a folder.
 * Output stays in Git's raw bytes until the parsers take it, and the first failing step ends a
 * read with its error.
 */
#include "infrastructure/git_cli/commit_details_reader.hpp"

#include "domain/diff/diff_line_classifier.hpp"
#include "infrastructure/git_cli/git_runner.hpp"
#include "infrastructure/git_cli/name_status_parser.hpp"

namespace tesk::infrastructure::git_cli {

namespace {

// `pathspec_mode` goes first because it is an option of git itself and must stand before the
// subcommand. A listing of commit C with parent P becomes: --literal-pathspecs diff -M
// --no-ext-diff --no-textconv --name-status -z P C --.
std::vector<std::string> diff_arguments(std::string pathspec_mode, const domain::Commit& commit,
                                        const std::vector<std::string>& extra, const std::vector<std::string>& paths) {
    std::vector<std::string> args;
    // The root form is the longest, with 10 fixed arguments: the mode, four for diff-tree, three
    // diff options, the id and "--".
    args.reserve(extra.size() + paths.size() + 10);
    args.push_back(std::move(pathspec_mode));
    if (commit.parents.empty()) {
        // With no parent to name, --root compares against the empty tree. Unlike diff, diff-tree
        // stops at top-level folders without -r, and it prints the commit id first, which the
        // parsers would take for data.
        args.insert(args.end(), {"diff-tree", "--root", "--no-commit-id", "-r"});
    } else {
        args.emplace_back("diff");
    }
    // Renames are detected whatever the user's configuration says, and diff programs or text
    // converters configured for a file type do not replace Git's own output.
    args.insert(args.end(), {"-M", "--no-ext-diff", "--no-textconv"});
    args.insert(args.end(), extra.begin(), extra.end());
    // Only the first parent is compared: a merge shows what it brought onto its first parent.
    if (!commit.parents.empty()) args.push_back(commit.parents.front());
    args.push_back(commit.id);
    // Stands here even when `paths` is empty, so that an id is never looked up as a file name; no
    // paths means the whole tree.
    args.emplace_back("--");
    args.insert(args.end(), paths.begin(), paths.end());
    return args;
}

Result<std::string> run_diff(const std::filesystem::path& repository, const std::vector<std::string>& args) {
    auto output = git_command(repository, args);
    if (!output) return fail(output.error());
    if (output->status != 0) return fail(git_error_text(*output));
    // The bytes are passed on unchanged, unlike in run_git, whose decoding would replace path
    // bytes that are not UTF-8 and whose trimming would cut line ends.
    return std::move(output->stdout_bytes);
}

const std::vector<std::string> kPatchArguments{"--patch", "--no-color", "--no-ext-diff", "--no-textconv"};

}  // namespace

std::vector<std::string> commit_diff_arguments(const domain::Commit& commit, const std::vector<std::string>& extra,
                                               const std::vector<std::string>& paths) {
    return diff_arguments("--literal-pathspecs", commit, extra, paths);
}

Result<std::string> run_commit_diff(const std::filesystem::path& repository, const domain::Commit& commit,
                                    const std::vector<std::string>& extra, const std::vector<std::string>& paths) {
    return run_diff(repository, commit_diff_arguments(commit, extra, paths));
}

// A rename from "a" to "b" gives four patterns: b without b/, then a without a/. The old path is
// needed because Git limits the diff to the patterns before it pairs renames; with "b" alone the
// file would show as newly added.
std::vector<std::string> own_file_pathspecs(const domain::ChangedFile& file) {
    std::vector<std::string> specs;
    const auto add = [&specs](const std::string& path) {
        specs.push_back(":(literal)" + path);
        specs.push_back(":(exclude,literal)" + path + "/");
    };
    add(file.git_path());
    if (const auto old_path = file.git_old_path()) add(*old_path);
    return specs;
}

std::vector<std::string> file_patch_arguments(const domain::Commit& commit, const domain::ChangedFile& file) {
    // Magic is switched on for these patterns only, whatever the environment says, and every
    // pattern is marked literal itself.
    return diff_arguments("--no-literal-pathspecs", commit, kPatchArguments, own_file_pathspecs(file));
}

Result<std::string> run_file_patch(const std::filesystem::path& repository, const domain::Commit& commit,
                                   const domain::ChangedFile& file) {
    return run_diff(repository, file_patch_arguments(commit, file));
}

// The message comes through run_git, so it is decoded and loses its trailing line ends, while the
// listing is parsed from raw bytes. The two git runs follow each other, and nothing partial is
// returned when one fails.
Result<domain::CommitDetails> read_commit_details(const std::filesystem::path& repository,
                                                  const domain::Commit& commit) {
    // 1. The full message.
    auto message = run_git(repository, {"show", "-s", "--no-show-signature", "--format=%B", commit.id, "--"});
    if (!message) return fail(message.error());
    // 2. The changed files against the first parent (a root commit: all its files).
    auto listing = run_commit_diff(repository, commit, {"--name-status", "-z"}, {});
    if (!listing) return fail(listing.error());
    // 3. to 5. Parsed into kinds and paths.
    auto files = parse_name_status(*listing);
    if (!files) return fail(files.error());
    // 6. By path, in byte order.
    sort_changed_files(*files);
    // 7. Message and files together.
    return domain::CommitDetails{std::move(*message), std::move(*files)};
}

Result<std::vector<domain::DiffLine>> read_file_patch(const std::filesystem::path& repository,
                                                      const domain::Commit& commit,
                                                      const domain::ChangedFile& file) {
    // 1. The file's patch.
    auto patch = run_file_patch(repository, commit, file);
    if (!patch) return fail(patch.error());
    // 2. to 4. Decoded, split and classified in one pass.
    return domain::parse_patch_lines(*patch);
}

}  // namespace tesk::infrastructure::git_cli
