// Writes the seed corpus of every fuzz target from real git output (the generated benchmark
// repository, and a small repository made here with the shapes the large one lacks: renames,
// copies, binary files, a missing final newline, CR LF lines, tags of tags and trees, a conflict and
// a stopped cherry-pick series, SHA-256 ids), from the program's own session and usage writers, and
// release metadata signed with a key that exists only for fuzzing.
// Usage: tesk-fuzz-corpus <corpus folder> [target...]; each target's seeds go to
// <corpus folder>/<target>/. Named targets: only the seeds of those (a new target's seeds are made
// without rewriting every other one's).

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "domain/session/session_state.hpp"
#include "domain/text/lines.hpp"
#include "infrastructure/git_cli/reference_lines.hpp"
#include "infrastructure/session_store/session_json.hpp"
#include "infrastructure/usage_store/usage_json.hpp"
#include "support/generated_repo.hpp"
#include "support/git_repo.hpp"
#include "support/release_key.hpp"

namespace {

namespace fs = std::filesystem;
using tesk::testing::GitRepo;

// Each commit gives six fields split by NUL, and with the -z passed in log_args_output the record
// itself ends in NUL too, so no newline separates commits. A root commit has no parents, yet its
// empty %P keeps its NUL and the field count stays at six; a merge has its parent ids there, split
// by spaces.
constexpr std::string_view kLogFormat = "--format=%H%x00%P%x00%an%x00%ae%x00%aI%x00%s";

// Set from the command line in main before the first save; the folders below it are made as seeds
// arrive.
fs::path g_out;
std::vector<std::string> g_only;  // empty: every target

// The target filter sits here, so a seed function does its git work even when what it makes is
// then dropped. Writing an existing target and name again replaces the file, which lets the tool
// run over an older corpus.
void save(const std::string& target, const std::string& name, std::string_view bytes) {
    if (!g_only.empty() && std::find(g_only.begin(), g_only.end(), target) == g_only.end()) return;
    const fs::path dir = g_out / target;
    fs::create_directories(dir);
    std::ofstream file(dir / name, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened leaves the stream in its failed state and the write changes
    // nothing about that, so this one check covers the open as well. The exception ends the run in
    // main.
    if (!file) throw std::runtime_error("cannot write " + (dir / name).string());
}

// Raw standard output of git in a repository (any exit code; the output is what counts).
std::string raw(const fs::path& root, const std::vector<std::string>& args) {
    return tesk::testing::run_git_raw(args, root).out;
}

// The --no-* options and the fixed encoding override user configuration that could otherwise put
// signatures, notes, colours or another charset between the fields. The caller's limits and
// revisions come last, after the options.
std::string log_args_output(const fs::path& root, std::vector<std::string> extra) {
    std::vector<std::string> args{"log", "--topo-order", "--no-show-signature", "--no-notes", "--no-decorate",
                                  "--no-color", "--encoding=UTF-8", "-z", std::string(kLogFormat)};
    args.insert(args.end(), extra.begin(), extra.end());
    return raw(root, args);
}

std::string first_lines(std::string_view text, std::size_t count) {
    std::string out;
    for (const auto line : tesk::domain::text::split_lines(text)) {
        if (count-- == 0) break;
        out += line;
        out += '\n';
    }
    return out;
}

// The shapes the generated history lacks.
GitRepo small_repository() {
    GitRepo repo;
    repo.commit("Root commit", {{"a.txt", "one\ntwo\nthree\n"}, {"crlf.txt", "first\r\nsecond\r\n"}});
    // The binary content starts with a NUL, so its length is given: four control bytes plus the
    // six letters of "binary" make 10. Built from the bare literal, the string would be empty. The
    // NUL is also what makes git treat the file as binary.
    repo.commit("Edit without a final newline and a binary file",
                {{"a.txt", "one\n2\nthree"}, {"bin.dat", std::string("\0\1\2\3binary", 10)},
                 {"crlf.txt", "first\r\nchanged\r\n"}});
    repo.git({"mv", "a.txt", "renamed.txt"});
    repo.commit_staged("Rename a file");
    // The same bytes that renamed.txt already holds. That file does not change in the next commit,
    // so git finds the copy only when told to look at unchanged files as well, as diff_seeds does.
    repo.write("copy.txt", "one\n2\nthree");
    repo.commit("Copy and tabs", {{"tabs.txt", "\tindented\t\tline\n"}, {"ünï cödé.txt", "Grüße\n"}});
    repo.git({"tag", "-a", "-m", "Annotated", "v1"});
    // Points at the tag object of v1 and not at a commit, so two steps are needed to reach the
    // commit. tree-tag below leads to no commit at all, and light names its commit directly with
    // no tag object.
    repo.git({"tag", "-a", "-m", "Tag of a tag", "v1-outer", "v1"});
    repo.git({"tag", "tree-tag", "HEAD^{tree}"});
    repo.git({"tag", "light"});
    // The branch has to start here, before either side adds conflict.txt or pick.txt. Both sides
    // then add the same names with different content, and a merge or pick cannot settle them.
    repo.git({"branch", "side"});
    repo.commit("Main side of a conflict", {{"conflict.txt", "main\n"}, {"pick.txt", "main\n"}});
    repo.git({"checkout", "-q", "side"});
    repo.commit("Side of a conflict", {{"conflict.txt", "side\n"}});
    repo.commit("Side pick one", {{"pick.txt", "side one\n"}});
    repo.commit("Side pick two", {{"pick.txt", "side two\n"}});
    // The seed functions that merge or cherry-pick side do so onto the checked-out branch, so main
    // must be current when the repository is handed over.
    repo.git({"checkout", "-q", "main"});
    return repo;
}

void log_seeds(const fs::path& big, const GitRepo& small) {
    save("log_output", "first-commit", log_args_output(big, {"--max-count=1", "main"}));
    save("log_output", "page-of-12", log_args_output(big, {"--max-count=12", "--all"}));
    const std::string merge = raw(big, {"rev-list", "--merges", "--max-count=1", "main"});
    // rev-list ends the id with a newline; the first 40 characters are the bare SHA-1 id. In
    // topological order the log starts at the merge itself and goes on into its ancestors.
    save("log_output", "around-a-merge", log_args_output(big, {"--max-count=8", merge.substr(0, 40)}));
    save("log_output", "small-repository", log_args_output(small.root(), {"--all"}));
    // Ids here are 64 hex digits long instead of 40, in the commit field and in the parent field
    // of the second commit.
    GitRepo sha256({.object_format = "sha256"});
    sha256.commit("First", {{"f.txt", "1\n"}});
    sha256.commit("Second", {{"f.txt", "2\n"}}, {.name = "Zoë Çelik", .email = "zoe@example.com"});
    save("log_output", "sha256-ids", log_args_output(sha256.root(), {"--all"}));
    save("text_helpers", "log-fields", log_args_output(big, {"--max-count=3", "main"}));
}

void reference_seeds(const fs::path& big, const GitRepo& small) {
    const std::vector<std::string> args{"for-each-ref", "--sort=refname",
                                        std::string(tesk::infrastructure::git_cli::kReferenceFormat)};
    save("reference_lines", "small-repository", raw(small.root(), args));
    // One line of each kind from the large repository: branches, tags both ways, the remote and
    // its symbolic HEAD.
    std::string picked;
    for (const auto line : tesk::domain::text::split_lines(raw(big, args))) {
        // The tab closing each prefix makes the match exact: "refs/heads/side/1" followed by a tab
        // does not match side/10. A ref name cannot contain a tab, so the first one ends the name.
        for (const std::string_view kind : {"refs/heads/main\t", "refs/heads/side/1\t", "refs/heads/topic/000\t",
                                            "refs/remotes/origin/HEAD\t", "refs/remotes/origin/main\t",
                                            "refs/tags/v1.0.0\t", "refs/tags/build-001\t"}) {
            if (line.starts_with(kind)) {
                picked += line;
                picked += '\n';
            }
        }
    }
    save("reference_lines", "generated-kinds", picked);
    save("reference_lines", "symbolic-ref-head", raw(big, {"symbolic-ref", "--quiet", "HEAD"}));
}

void diff_seeds(const fs::path& big, const GitRepo& small) {
    // --literal-pathspecs is an option of git itself and must stand before the subcommand. The
    // closing "--" tells git that the two names before it are revisions, even if a file has the
    // same name.
    const auto diff = [](const fs::path& root, const std::string& from, const std::string& to,
                         std::vector<std::string> extra) {
        std::vector<std::string> args{"--literal-pathspecs", "diff", "-M", "--no-ext-diff", "--no-textconv"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {from, to, "--"});
        return raw(root, args);
    };
    const std::vector<std::string> name_status{"--name-status", "-z"};
    const std::vector<std::string> patch{"--patch", "--no-color", "--no-ext-diff", "--no-textconv"};
    // The small repository's main has five commits, so main~4 is its root and 4 is the last step
    // with a parent to compare. Step 1 adds the conflict files, 2 is the copy and the tabs, 3 the
    // rename, 4 the edit with the binary file and the lost final newline. One more commit on main
    // would shift all of these.
    for (int i = 1; i <= 4; ++i) {
        const std::string to = fmt::format("main~{}", i - 1);
        const std::string from = fmt::format("main~{}", i);
        // --find-copies-harder also considers files the commit left alone, which copy.txt needs in
        // step 2. The patch below goes without it and shows copy.txt as a new file.
        save("name_status", fmt::format("generated-{}", i), diff(small.root(), from, to, {"-C", "--find-copies-harder", "--name-status", "-z"}));
        const std::string p = diff(small.root(), from, to, patch);
        save("patch_lines", fmt::format("small-{}", i), p);
        save("split_diff", fmt::format("small-{}", i), p);
        for (const auto line : tesk::domain::text::split_lines(p)) {
            if (line.starts_with("@@")) save("hunk_header", fmt::format("small-{}", i), line);
        }
    }
    save("name_status", "merge-first-parent", diff(big, "main~1", "main", name_status));
    // A root commit has no parent to diff against, so --root compares it with the empty tree.
    // --no-commit-id drops the id that diff-tree would print first, leaving just the NUL-separated
    // status and path fields.
    save("name_status", "root-commit",
         raw(small.root(), {"--literal-pathspecs", "diff-tree", "--root", "--no-commit-id", "-r", "-M", "--name-status",
                            "-z", raw(small.root(), {"rev-list", "--max-parents=0", "HEAD"}).substr(0, 40), "--"}));
    const std::string generated = diff(big, "main~3", "main", patch);
    save("patch_lines", "generated", generated);
    save("split_diff", "generated", generated);
    // Both files differ by one line: conflict.txt goes from "main" to "side", and pick.txt from
    // "main" to "side two".
    save("split_diff", "side-vs-main", diff(small.root(), "main", "side", patch));
    save("text_helpers", "patch", generated.substr(0, 600));
}

// Takes the repository through two stopped operations in turn. Each state must be read before its
// abort, and the abort must come before the next operation, since git will not start one over
// unmerged entries. try_git is used where a conflict makes git exit with a failure.
void operation_seeds(GitRepo& small) {
    // A conflicted merge: its unmerged entries and the marker paths.
    small.try_git({"merge", "-q", "side"});
    // conflict.txt and pick.txt were added on both sides, so each has a stage 2 and a stage 3
    // entry and no stage 1: four entries in all.
    save("unmerged_paths", "merge-conflict", raw(small.root(), {"ls-files", "--unmerged", "-z"}));
    // --path-format affects just the options after it, so it comes first. git prints one path for
    // each marker whether or not that file exists, which gives seven lines.
    std::vector<std::string> args{"rev-parse", "--path-format=absolute"};
    for (const std::string marker :
         {"rebase-merge", "rebase-apply", "REBASE_HEAD", "MERGE_HEAD", "REVERT_HEAD", "CHERRY_PICK_HEAD", "sequencer"}) {
        args.insert(args.end(), {"--git-path", marker});
    }
    save("operation_state", "marker-paths", raw(small.root(), args));
    small.git({"merge", "--abort"});
    // A cherry-pick series stopped by a conflict leaves its todo list.
    small.try_git({"cherry-pick", "side~2..side"});
    const fs::path todo = small.root() / ".git" / "sequencer" / "todo";
    std::ifstream in(todo, std::ios::binary);
    save("operation_state", "sequencer-todo", std::string(std::istreambuf_iterator<char>(in), {}));
    // Only pick.txt is unmerged this time, with stages 2 and 3; the commit that touches
    // conflict.txt is outside the range.
    save("unmerged_paths", "cherry-pick-conflict", raw(small.root(), {"ls-files", "--unmerged", "-z"}));
    small.try_git({"cherry-pick", "--abort"});
    // The message is on standard error, which raw drops, so git is run directly. It relies on the
    // temporary folder not lying inside a repository.
    save("text_helpers", "git-error",
         tesk::testing::run_git_raw({"rev-parse", "--show-toplevel"}, fs::temp_directory_path()).err);
}

void count_seeds(const fs::path& big) {
    save("rev_list_counts", "ahead-behind",
         raw(big, {"rev-list", "--left-right", "--count", "main...origin/main", "--"}));
    // The left number is 2^64 - 1, the largest a 64-bit unsigned count can hold; the right one has
    // a plus sign, which git does not write.
    save("rev_list_counts", "large", "18446744073709551615\t+0\n");
}

void session_seeds() {
    namespace store = tesk::infrastructure::session_store;
    using tesk::domain::SessionState;
    // A state the writer refuses raises an exception, so the run stops instead of saving a seed
    // for it.
    const auto write = [](const std::string& name, const SessionState& state) {
        const auto text = store::write_session_json(state);
        if (!text) throw std::runtime_error(text.error());
        save("session_file", name, *text);
    };
    write("default", SessionState{});
    SessionState full;
    full.highest_version = "0.2.13";
    full.repository = fs::path("/home/zoë/src/tesk");
    // The second path holds quotes and a backslash, which JSON text must escape.
    full.recent_projects = {fs::path("/home/zoë/src/tesk"), fs::path("/srv/git/\"quoted\"\\name")};
    full.filter.reference = "refs/heads/main";
    full.filter.query = "hash:1a2B3c";
    full.filter.author = "Дмитрий";
    full.filter.since = "2024-02-29";
    full.filter.until = "2024-03-01";
    full.filter.path = "src/ä\tb.txt";
    full.selected_commit = std::string(40, 'e');
    full.light_theme = true;
    full.theme = "Solarized Light";
    full.sidebar_visible = false;
    full.filters_visible = true;
    // A negative position, fractions and a value small enough to be commonly printed with an
    // exponent exercise the number forms.
    full.window = tesk::domain::WindowPlacement{-1920.5f, 0.25f, 1200.0f, 1e-7f, tesk::domain::WindowMode::Maximized};
    write("full", full);
    SessionState control = full;
    // The text has 12 bytes: four letters, a newline, five letters and two control bytes. Length
    // 13 takes in the literal's closing NUL as well, so the query ends in a zero byte.
    control.filter.query = std::string("line\nbreak\x01\x1f", 13);
    // The window is present because this state is a copy of the full one; the default state could
    // not be relied on for that.
    control.window->mode = tesk::domain::WindowMode::Fullscreen;
    // The largest finite float.
    control.window->x = 3.4028235e38f;
    write("control-characters", control);
    // A real leap day, a date in year zero, and a 29 February that 2023 does not have.
    for (const std::string_view date : {"2024-02-29", "0000-01-01", "2023-02-29"}) {
        save("history_filter", fmt::format("date-{}", date), fmt::format("\x01\x03{}\x02 hash:abcd", date));
    }
}

// Release metadata as the update service sends it, signed with the fuzzing key: newer, equal and
// older versions, the array form, and manifests on their own.
void release_seeds() {
    const std::string digest(64, 'a');
    // Doubled braces come out of fmt as single ones. The digest is 64 equal letters, the right
    // length for SHA-256 in hex but not computed from any installer.
    const auto manifest = [&](std::string_view version, std::uint64_t size) {
        return fmt::format(R"({{"schema":1,"product":"tesk","platform":"windows-x64","version":"{}","size":{},"sha256":"{}"}})",
                           version, size, digest);
    };
    save("release_metadata", "manifest-newer", manifest("0.3.0", 1048576));
    // The same fields by position instead of by name. Compared as numbers 0.10.0 is newer than
    // 0.2.13, but compared as text it would be older; the digest is in upper case.
    save("release_metadata", "manifest-array",
         fmt::format(R"([1,"tesk","windows-x64","0.10.0",268435456,"{}"])", std::string(64, 'F')));
    save("release_metadata", "manifest-pre-release", manifest("0.3.0-beta.1", 1));
    save("release_metadata", "envelope-newer", tesk::fuzz::fuzz_envelope(manifest("1.0.0", 4096)));
    save("release_metadata", "envelope-same", tesk::fuzz::fuzz_envelope(manifest("0.2.13", 4096), true));
    save("release_metadata", "envelope-older", tesk::fuzz::fuzz_envelope(manifest("0.2.12", 4096)));
}

// usage.json as the usage store writes it.
void usage_seeds() {
    namespace store = tesk::infrastructure::usage_store;
    using tesk::domain::Preference;
    save("usage_file", "undecided", store::write_preference_json(Preference::undecided()));
    save("usage_file", "disabled", store::write_preference_json(Preference::disabled()));
    save("usage_file", "enabled-new", store::write_preference_json(Preference::enabled("3f2a9c1e-0b7d-4e55-9a61-2c8d4b7e10aa")));
    // The quotes inside the id have to be escaped by the writer.
    save("usage_file", "enabled-reported",
         store::write_preference_json(Preference::enabled("\"quoted\" id", 20813, "0.2.13")));
}

// Command lines: a flag byte (bit 0: TESK_DISABLE_SESSION is set), then NUL-separated arguments.
void command_line_seeds() {
    using namespace std::string_view_literals;
    // The sv suffix takes the length from the literal itself, so the leading flag byte of zero and
    // the NULs between arguments survive. As a plain C string this seed would be empty.
    save("command_line", "repository", "\0/home/zoë/src/tesk"sv);
    save("command_line", "after-update", "\0--after-update=+0042"sv);
    // 2^32, one more than an unsigned 32-bit number can hold. The seed before it has a plus sign
    // and leading zeros instead.
    save("command_line", "after-update-overflow", "\1--after-update=4294967296"sv);
    save("command_line", "no-session-then-empty", "\0--no-session\0--empty\0ignored"sv);
    save("command_line", "no-session-twice", "\1--no-session\0--no-session"sv);
    save("command_line", "startup-check", "\0--startup-check\0more"sv);
}


// The snapshot's one rev-parse run (its exit status as the first byte), on a branch with commits,
// during a conflicted merge and on an unborn branch.
std::string rev_parse_run(const fs::path& root) {
    std::vector<std::string> args{"rev-parse", "--show-toplevel"};
    for (const std::string marker :
         {"rebase-merge", "rebase-apply", "REBASE_HEAD", "MERGE_HEAD", "REVERT_HEAD", "CHERRY_PICK_HEAD", "sequencer"}) {
        args.insert(args.end(), {"--git-path", marker});
    }
    // HEAD goes last, so the paths are already printed when it fails to resolve. On an unborn
    // branch --quiet then leaves no message, just the missing id and a nonzero status.
    args.insert(args.end(), {"--verify", "--quiet", "HEAD"});
    const auto run = tesk::testing::run_git_raw(args, root);
    // An exit status lies between 0 and 255 and fits the single byte; 128, for example, becomes
    // 0x80.
    return std::string(1, static_cast<char>(run.status)) + run.out;
}

// Expects no operation in progress on entry, or the "branch" seed would show one, and aborts its
// merge so that the next function finds the repository as it was.
void snapshot_seeds(GitRepo& small) {
    save("rev_parse_answers", "branch", rev_parse_run(small.root()));
    small.try_git({"merge", "-q", "side"});
    save("rev_parse_answers", "merging", rev_parse_run(small.root()));
    small.git({"merge", "--abort"});
    const GitRepo unborn;
    save("rev_parse_answers", "unborn", rev_parse_run(unborn.root()));
}

// The configuration listing with remotes, push URLs, rewrites and upstream settings.
void remote_seeds(const GitRepo& small) {
    // The settings go into a clone, so the shared repository keeps its own configuration.
    const GitRepo repo = GitRepo::clone(small.root().string());
    repo.git({"remote", "add", "fork", "git@example.com:me/tesk.git"});
    repo.git({"remote", "set-url", "--add", "--push", "fork", "ssh://push.example.com/me/tesk.git"});
    repo.git({"config", "url.https://mirror.example.com/.insteadOf", "git@example.com:"});
    // This rule starts from the address the previous rule produces, so a reader that applies
    // rewrites one after another gets a different result from one that matches the address as
    // configured.
    repo.git({"config", "url.ssh://push.example.com/.pushInsteadOf", "https://mirror.example.com/"});
    repo.git({"config", "branch.main.merge", "refs/heads/main"});
    repo.git({"config", "--add", "branch.side.remote", "fork"});
    // The remote's name contains a dot and capitals, so the key must be split at its first and
    // last dot to get "Odd.Name". Its value is present but empty.
    repo.git({"config", "--add", "remote.Odd.Name.url", ""});
    const std::vector<std::string> listing{"config", "--list", "-z", "--show-scope"};
    save("remote_config", "remotes-and-rewrites", raw(repo.root(), listing));
    // A key written without "=" (git config cannot write one).
    std::ofstream(repo.root() / ".git" / "config", std::ios::app) << "[url \"base\"]\n\tinsteadOf\n[branch \"side\"]\n\tmerge\n";
    // With -z a newline stands between key and value. The empty URL above therefore lists as its
    // key plus a newline, while the two keys just appended list with no newline at all. The
    // appending stream is a temporary, closed at the end of its statement, so git sees the new
    // lines.
    save("remote_config", "unset-rewrite", raw(repo.root(), listing));
}

// Operations: a command byte, the id asked for, NUL, then git's output.
void precondition_seeds(GitRepo& small) {
    const std::string head = small.git({"rev-parse", "HEAD"});
    // The NUL is added as a character; as the string "\0" it would add nothing, and the id asked
    // for would run into git's answer.
    save("operation_preconditions", "commit-id", std::string(1, '\0') + head.substr(0, 40) + '\0' + head);
    small.write("untracked.txt", "new\n");
    small.write("renamed.txt", "changed\n");
    save("operation_preconditions", "dirty-status",
         std::string(1, '\1') + '\0' +
             raw(small.root(), {"status", "--porcelain=v1", "--untracked-files=normal", "--ignore-submodules=none"}));
    // Restores the tracked file; the untracked one is beyond checkout's reach and is removed
    // separately. The merge that follows then starts from an unchanged tree.
    small.git({"checkout", "-q", "--", "."});
    small.remove("untracked.txt");
    small.try_git({"merge", "-q", "side"});
    // The place of the id holds a line of merge output here, followed by the four unmerged
    // entries.
    save("operation_preconditions", "conflict",
         std::string(1, '\0') + "CONFLICT (content): Merge conflict in conflict.txt" + '\0' +
             raw(small.root(), {"ls-files", "--unmerged", "-z"}));
    small.git({"merge", "--abort"});
}

void commit_message_seeds(const GitRepo& small) {
    // The extra commits are made in a clone, so main in the shared repository keeps its length.
    GitRepo repo = GitRepo::clone(small.root().string());
    repo.commit("Subject line\n\nBody with ünïcödé\r\nand a CR LF line\n\n\n", {{"m.txt", "m\n"}});
    // Without verbatim cleanup git would trim the trailing blanks and empty lines this seed is
    // about. The commit changes no file, hence --allow-empty.
    repo.git({"commit", "--allow-empty", "--cleanup=verbatim", "-q", "-m", "  spaced\t\n\n"});
    // HEAD~1 is the multi-line commit and HEAD the verbatim one, so another commit added above
    // would shift both. v1 is an annotated tag, for which git show prints the tag's own text
    // before the commit's message.
    for (const auto& [name, rev] : std::vector<std::pair<std::string, std::string>>{
             {"multi-line", "HEAD~1"}, {"verbatim", "HEAD"}, {"tag-commit", "v1"}}) {
        save("commit_message", name, raw(repo.root(), {"show", "-s", "--no-show-signature", "--format=%B", rev, "--"}));
    }
}

// The download: status, announced length, size and digest settings, then the body.
void release_download_seeds() {
    using namespace std::string_view_literals;
    save("release_download", "whole", "\0\1\0\0MZ\x90\0\3\0\0\0\4\0\0\0\xff\xff\0\0"sv);
    save("release_download", "no-length", "\0\0\0\0installer bytes"sv);
    save("release_download", "short-body", "\0\0\x83\0installer"sv);
    // A hex escape takes in every hex digit after it. This one stops at the "i", so the fourth
    // byte is 0x0b and the body is "installer".
    save("release_download", "digest-off", "\0\1\0\x0binstaller"sv);
    save("release_download", "not-found", "\x95\1\0\0"sv);
}

// The installation record: folder and variable settings, file settings, then the values.
void installation_seeds() {
    using namespace std::string_view_literals;
    // An octal escape has at most three digits, so \000 is the NUL and the next 0 starts the
    // version "0.2.13". Written as \0 directly before the version, it would swallow that digit.
    save("installation_record", "both-values", "\x0b\x09/home/zoë/.local/share/Tesk\0000.2.13\0/home/zoë/.config\0/home/zoë"sv);
    // The literal is split because the C of the drive would otherwise be read as another digit of
    // the hex escape.
    save("installation_record", "home-only", "\x3d\x11" "C:\\Users\\x\\AppData\\Local\\Programs\\Tesk\0001.0.0\0relative\0/root"sv);
    save("installation_record", "too-long", "\x01\x1b/opt/tesk\0000.2.13-beta.1"sv);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tesk-fuzz-corpus <corpus folder> [target...]\n");
        return 2;
    }
    try {
        g_out = argv[1];
        // With no target named this range is empty, which save takes as every target.
        g_only.assign(argv + 2, argv + argc);
        GitRepo small = small_repository();
        // The generated repository takes a while; only the seeds that read it need it.
        if (g_only.empty()) {
            const fs::path& big = tesk::bench::bench_repository();
            log_seeds(big, small);
            reference_seeds(big, small);
            diff_seeds(big, small);
            operation_seeds(small);
            count_seeds(big);
            session_seeds();
            release_seeds();
            usage_seeds();
            command_line_seeds();
        }
        // These run one after another on the same repository. Each one that starts a merge aborts
        // it, so the next finds main checked out with no conflict left; a new seed function has to
        // do the same.
        snapshot_seeds(small);
        remote_seeds(small);
        precondition_seeds(small);
        commit_message_seeds(small);
        release_download_seeds();
        installation_seeds();
    } catch (const std::exception& e) {
        // Seeds written before the failure stay on disk. Exit status 1 means a failed run, and 2
        // above means wrong usage.
        std::fprintf(stderr, "tesk-fuzz-corpus: %s\n", e.what());
        return 1;
    }
    return 0;
}
