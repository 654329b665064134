#include "infrastructure/history_service/history_service.hpp"

#include <utility>

#include "domain/history/history_filter_validation.hpp"
#include "domain/repository/snapshot_compare.hpp"
#include "infrastructure/git_cli/concurrent_run.hpp"

namespace tesk::infrastructure::history_service {

namespace {

using domain::HistoryFilter;
using domain::RepositorySnapshot;

bool filter_active(const HistoryFilter& filter) {
    return filter.reference.has_value() || domain::filter_text_active(filter);
}

// The loaded history of a first page read for `snapshot`, with its graph.
Result<LoadedHistory> with_graph(RepositorySnapshot snapshot, domain::HistoryPage page, const HistoryFilter& filter) {
    auto graph = domain::build_commit_graph(page.commits, snapshot, domain::filter_text_active(filter));
    if (!graph) return fail(std::move(graph.error()));
    return LoadedHistory{std::move(snapshot), std::move(page), std::move(*graph), nullptr};
}

// The first page for `snapshot` and its graph; the filtered page reader validates the filter itself.
Result<LoadedHistory> load_first_page(const git_cli::RepositoryReader& reader, RepositorySnapshot snapshot,
                                      std::uint64_t limit, const HistoryFilter& filter) {
    auto started = reader.start_history(snapshot, limit, filter, filter_active(filter));
    if (!started) return fail(std::move(started.error()));
    auto loaded = with_graph(std::move(snapshot), std::move(started->page), filter);
    if (loaded) loaded->rest = std::move(started->rest);
    return loaded;
}

// Whether the walk goes on exactly where the shown list ends: made for the same filter and for
// what a page depends on in the shown snapshot (its root, HEAD and references), and `skip` commits
// in. Anything else (a walk of another list, of an older snapshot, or one whose page was dropped)
// is not read from.
bool walk_continues(const git_cli::HistoryStream& rest, const RepositorySnapshot& shown, std::uint64_t skip,
                    const HistoryFilter& filter) {
    const RepositorySnapshot& made_for = rest.snapshot();
    // Filters that narrow nothing all give the walk of the empty filter.
    const bool same_filter = rest.filter() == filter || (!filter_active(rest.filter()) && !filter_active(filter));
    return rest.position() == skip && same_filter && made_for.root == shown.root &&
           made_for.head == shown.head && made_for.references == shown.references;
}

}  // namespace

Result<LoadedHistory> open_history(const git_cli::RepositoryReader& reader, const std::filesystem::path& repository,
                                   std::uint64_t limit, const HistoryFilter& filter) {
    if (filter_active(filter)) {
        if (auto valid = domain::validate_history_filter(filter); !valid) return fail(std::move(valid.error()));
    }
    auto read = reader.read_repository_with_first_page(repository, limit, filter, filter_active(filter));
    if (!read) return fail(std::move(read.error()));
    auto loaded = with_graph(std::move(read->snapshot), std::move(read->page), filter);
    if (loaded) loaded->rest = std::move(read->rest);
    return loaded;
}

Result<RefreshResult> refresh_history(const git_cli::RepositoryReader& reader, const RepositorySnapshot& shown,
                                      std::uint64_t limit, const HistoryFilter& filter) {
    auto snapshot = reader.read_repository(shown.root);
    if (!snapshot) return fail(std::move(snapshot.error()));
    if (domain::snapshot_equals(*snapshot, shown)) return RefreshResult{Unchanged{}};
    auto loaded = load_first_page(reader, std::move(*snapshot), limit, filter);
    if (!loaded) return fail(std::move(loaded.error()));
    return RefreshResult{Loaded{std::move(*loaded)}};
}

Result<NextPageResult> load_next_page(const git_cli::RepositoryReader& reader, const RepositorySnapshot& shown,
                                      std::uint64_t skip, const HistoryFilter& filter, git_cli::HistoryStream* rest,
                                      const PageWork& while_checking) {
    if (auto valid = domain::validate_history_filter(filter); !valid) return fail(std::move(valid.error()));

    // The page continues the shown history only if the repository is the same before and after
    // it is read; a change in between (another process, or an operation of ours) drops it. Both
    // reads only look, so the page is read while the snapshot before it is; it is used only
    // after that snapshot proved equal, and the results are taken in the order of the steps, so
    // a failed or changed snapshot still decides before the page does.
    git_cli::ConcurrentRun before_run([&reader, &shown] { return reader.read_repository(shown.root); });
    auto page = rest != nullptr && walk_continues(*rest, shown, skip, filter)
                    ? rest->next_page(kNextPageSize)
                    : reader.read_history_page(shown, skip, kNextPageSize, filter);
    // What the snapshots around the page say, in the order of the steps; no value when it stands.
    using Verdict = std::optional<Result<NextPageResult>>;
    const auto verdict = [&]() -> Verdict {
        auto before = before_run.get();
        if (!before) return Result<NextPageResult>(fail(std::move(before.error())));
        if (!domain::snapshot_equals(*before, shown)) return NextPageResult{Changed{}};
        if (!page) return Result<NextPageResult>(fail(page.error()));
        auto after = reader.read_repository(shown.root);
        if (!after) return Result<NextPageResult>(fail(std::move(after.error())));
        if (!domain::snapshot_equals(*after, shown)) return NextPageResult{Changed{}};
        return std::nullopt;
    };
    Verdict outcome;
    if (page && while_checking) {
        // The caller's work on the page goes on while the snapshots are read; a page that does
        // not stand is dropped with it.
        git_cli::ConcurrentRun checks(verdict);
        while_checking(*page);
        outcome = checks.get();
    } else {
        outcome = verdict();
    }
    if (outcome) return std::move(*outcome);
    return NextPageResult{Page{std::move(*page)}};
}

}  // namespace tesk::infrastructure::history_service
