#include "infrastructure/git_cli/snapshot_reader.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <system_error>

#include "domain/history/commit_hash.hpp"
#include "infrastructure/git_cli/concurrent_run.hpp"
#include "infrastructure/git_cli/git_runner.hpp"
#include "infrastructure/git_cli/index_entries.hpp"
#include "infrastructure/git_cli/operation_markers.hpp"
#include "infrastructure/git_cli/reference_lines.hpp"
#include "infrastructure/git_cli/remotes/remote_config.hpp"
#include "infrastructure/git_cli/remotes/remote_status.hpp"
#include "infrastructure/git_cli/rev_parse_answers.hpp"
#include "infrastructure/git_cli/tag_peeling.hpp"
#include "platform/files/bounded_read.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

using domain::Reference;
using domain::RepositorySnapshot;

// Whether a marker path exists. A path that exists counts even when it cannot be opened; only "not
// found" means absent.
Result<bool> marker_exists(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    if (error) {
        if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) return false;
        return fail(fmt::format("Cannot check Git state: {}", error.message()));
    }
    return status.type() != std::filesystem::file_type::not_found;
}

// The todo file of the sequencer; a file that is missing or unreadable (a directory, say) reads as
// empty. C stdio, because a stream would throw on a read error.
std::string read_todo(const std::filesystem::path& sequencer) {
    std::FILE* file = platform::open_for_reading(sequencer / "todo");
    if (file == nullptr) return {};
    std::string contents;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? std::string() : contents;
}

// The operation in progress from the markers' paths, one per marker in their order.
Result<std::optional<std::string>> operation_kind_at(const std::vector<std::string>& paths) {
    for (std::size_t i = 0; i < kOperationMarkers.size(); ++i) {
        auto exists = marker_exists(paths[i]);
        if (!exists) return fail(std::move(exists.error()));
        if (!*exists) continue;
        const std::string_view kind = kOperationMarkers[i].kind;
        if (!kind.empty()) return std::optional<std::string>(kind);
        return std::optional<std::string>(sequencer_kind(read_todo(paths[i])));
    }
    return std::optional<std::string>();
}

// None when the run fails or its output is not the plain form (a line break or a CR in the root,
// say): then each is asked on its own, which gives each its own value or error.
std::optional<RevParseAnswers> read_rev_parse_answers(const std::filesystem::path& directory) {
    std::vector<std::string> args{"rev-parse", "--show-toplevel"};
    const auto markers = operation_marker_arguments();
    args.insert(args.end(), markers.begin() + 1, markers.end());
    // Checked last, so that an unborn branch (exit 1, no line) still prints every path before.
    args.insert(args.end(), {"--verify", "--quiet", "HEAD"});
    auto output = git_command(directory, args);
    if (!output) return std::nullopt;
    return parse_rev_parse_answers(output->stdout_bytes, output->status);
}

Result<void> add_references(RepositorySnapshot& snapshot, std::string_view listing) {
    auto lines = parse_reference_lines(listing);
    if (!lines) return fail(std::move(lines.error()));

    // Tags of tags are peeled by git, all of them together.
    std::vector<std::string> tags_of_tags;
    for (const auto& line : *lines) {
        if (peel_rule(line) == PeelRule::AskGit) tags_of_tags.push_back(line.name);
    }
    std::vector<std::optional<std::string>> peeled;
    if (!tags_of_tags.empty()) {
        auto commits = peel_tags_to_commits(snapshot.root, tags_of_tags);
        if (!commits) return fail(std::move(commits.error()));
        peeled = std::move(*commits);
    }

    snapshot.references.reserve(lines->size());
    std::size_t next_peeled = 0;
    for (auto& line : *lines) {
        std::optional<std::string> commit;
        switch (peel_rule(line)) {
            case PeelRule::Object:
                commit = line.object;
                break;
            case PeelRule::PeeledObject:
                commit = line.peeled_object;
                break;
            case PeelRule::AskGit:
                commit = std::move(peeled[next_peeled++]);
                break;
            case PeelRule::None:
                break;
        }
        const ReferenceClass group = classify_reference(line.name, !line.symref.empty());
        switch (group.group) {
            case ReferenceGroup::LocalBranch:
                snapshot.local_branches.emplace_back(group.short_name);
                break;
            case ReferenceGroup::RemoteBranch:
                snapshot.remote_branches.emplace_back(group.short_name);
                break;
            case ReferenceGroup::Tag:
                snapshot.tags.emplace_back(group.short_name);
                break;
            case ReferenceGroup::Other:
                break;
        }
        snapshot.references.push_back(
            Reference{std::move(line.name), std::move(line.object), std::move(line.symref), std::move(commit)});
    }
    return {};
}

}  // namespace

Result<domain::RepositorySnapshot> read_repository(const std::filesystem::path& directory) {
    return read_repository(directory, {});
}

Result<domain::RepositorySnapshot> read_repository(
    const std::filesystem::path& directory,
    const std::function<void(const domain::RepositorySnapshot&)>& references_read) {
    RepositorySnapshot snapshot;

    // Every git run of steps 1 to 6 and of the remotes reads the same from any folder of the work
    // tree, so all of them start at once, from `directory`; only the conflict listing names its
    // paths from the folder it runs in, so it runs again from the root when `directory` is
    // another folder. Their results are taken in the order of the steps, so the first failing step
    // gives the error.
    ConcurrentRun combined([directory] { return read_rev_parse_answers(directory); });
    ConcurrentRun branch(
        [directory] { return run_git_optional(directory, {"symbolic-ref", "--quiet", "HEAD"}); });
    ConcurrentRun listing([directory] {
        return run_git(directory, {"for-each-ref", "--sort=refname", std::string(kReferenceFormat)});
    });
    ConcurrentRun conflicts([directory] { return read_conflicted_paths(directory); });
    ConcurrentRun remote_names([directory] { return read_remote_names(directory); });
    ConcurrentRun configuration([directory] { return read_remote_configuration(directory); });

    // The root, the markers and HEAD come from one run, or from a run each when it cannot answer.
    std::optional<RevParseAnswers> answers = combined.get();
    std::optional<ConcurrentRun<Result<std::string>>> root_run;
    std::optional<ConcurrentRun<Result<std::optional<std::string>>>> head;
    std::optional<ConcurrentRun<Result<std::optional<std::string>>>> kind;
    if (!answers) {
        root_run.emplace([directory] { return run_git_path_text(directory, {"rev-parse", "--show-toplevel"}); });
        head.emplace([directory] { return run_git_optional(directory, {"rev-parse", "--verify", "--quiet", "HEAD"}); });
        kind.emplace([directory] { return read_operation_state(directory); });
    }

    // 1. The root.
    if (answers) {
        snapshot.root = std::move(answers->root);
    } else {
        auto root_text = root_run->get();
        if (!root_text) return fail(std::move(root_text.error()));
        snapshot.root = std::move(*root_text);
    }
    const std::filesystem::path root = snapshot.root;

    // 2. The current branch; no value means a detached HEAD.
    auto branch_name = branch.get();
    if (!branch_name) return fail(std::move(branch_name.error()));
    if (*branch_name) snapshot.branch = branch_short_name(**branch_name);

    // The remotes' URLs and the current branch's upstream settings come from the one
    // configuration listing; what it cannot settle is read remote by remote in step 8.
    const std::optional<RemoteConfig> config = configuration.get();
    std::optional<UpstreamConfig> settled_upstream;
    if (config && snapshot.branch) settled_upstream = config->upstream_config(*snapshot.branch);

    // 3. The HEAD commit; no value means an unborn branch.
    if (answers) {
        snapshot.head = std::move(answers->head);
    } else {
        auto head_id = head->get();
        if (!head_id) return fail(std::move(head_id.error()));
        snapshot.head = std::move(*head_id);
    }

    // 4. Every reference; parsed after the index and operation reads, whose errors come first.
    auto references = listing.get();
    if (!references) return fail(std::move(references.error()));

    // 5. Conflicted paths, as the root names them.
    auto conflicted = conflicts.get();
    if (std::error_code error; !std::filesystem::equivalent(directory, root, error)) {
        conflicted = read_conflicted_paths(root);
    }
    if (!conflicted) return fail(std::move(conflicted.error()));

    // 6. The operation in progress; conflicts without one are a conflicted index.
    auto operation = answers ? operation_kind_at(answers->marker_paths) : kind->get();
    if (!operation) return fail(std::move(operation.error()));
    if (*operation) {
        snapshot.operation = domain::OperationState{std::move(**operation), std::move(*conflicted)};
    } else if (!conflicted->empty()) {
        snapshot.operation = domain::OperationState{"index", std::move(*conflicted)};
    }

    // 7. References, each with the commit it resolves to.
    if (auto added = add_references(snapshot, *references); !added) return fail(std::move(added.error()));
    if (references_read) references_read(snapshot);

    // The upstream's counts are read beside the remotes: whether its remote is listed is only
    // known from them, and the counts are kept only when it is.
    std::optional<UpstreamTarget> target;
    std::optional<ConcurrentRun<Result<std::string>>> counts;
    if (settled_upstream) target = upstream_target(snapshot, *settled_upstream);
    if (target) counts.emplace([root, head = *snapshot.head, t = *target] { return read_upstream_counts(root, head, t); });

    // 8. Remotes and upstream; problems there leave them empty and never fail the read.
    RemoteReads remote_reads(root, remote_names.get(), config ? &*config : nullptr);
    RemoteList found = remote_reads.get();
    snapshot.remote_names = std::move(found.names);
    snapshot.remotes = std::move(found.remotes);
    if (settled_upstream) {
        if (target && !snapshot.remote_names.empty()) {
            snapshot.upstream = upstream_with_counts(snapshot.remote_names, *target, counts->get());
        }
    } else if (!snapshot.remote_names.empty() && snapshot.branch) {
        snapshot.upstream = read_upstream(snapshot, read_upstream_config(root, *snapshot.branch));
    }
    return snapshot;
}

Result<std::vector<std::string>> read_conflicted_paths(const std::filesystem::path& directory) {
    auto output = git_command(directory, {"ls-files", "--unmerged", "-z"});
    if (!output) return fail(std::move(output.error()));
    if (output->status != 0) return fail(git_error_text(*output));
    return parse_unmerged_paths(output->stdout_bytes);
}

Result<std::optional<std::string>> read_operation_state(const std::filesystem::path& directory) {
    auto text = run_git_path_text(directory, operation_marker_arguments());
    if (!text) return fail(std::move(text.error()));
    auto paths = parse_marker_paths(*text);
    if (!paths) return fail(std::move(paths.error()));
    return operation_kind_at(*paths);
}

}  // namespace tesk::infrastructure::git_cli
