#include "presentation/paging/paging.hpp"

#include <fmt/format.h>

#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>

#include "domain/history/history_filter_validation.hpp"
#include "infrastructure/history_service/history_service.hpp"
#include "platform/memory/free_memory.hpp"
#include "presentation/app/tesk.hpp"

namespace tesk::presentation::paging {

namespace history_service = infrastructure::history_service;

Result<OlderCommitsResult> read_older_commits(const domain::RepositorySnapshot& snapshot,
                                              const domain::HistoryFilter& filter,
                                              const infrastructure::git_cli::RepositoryReader& reader,
                                              const domain::LoadedCommits& loaded, std::uint64_t lane_count,
                                              std::shared_ptr<domain::GraphTail> tail, std::uint64_t skip,
                                              infrastructure::git_cli::HistoryStream* rest) {
    // Lanes depend on every row above, so the graph goes on from where the last build stopped;
    // the rows it gives are those of a build over the whole list. It is built while the snapshot
    // after the page is read, and dropped with a page that does not stand.
    if (!tail) tail = std::make_shared<domain::GraphTail>();
    std::optional<Result<domain::GraphExtension>> graph;
    const bool text_active = domain::filter_text_active(filter);
    auto next = history_service::load_next_page(reader, snapshot, skip, filter, rest, [&](const domain::HistoryPage& read) {
        graph = domain::extend_commit_graph(loaded.commits, lane_count, *tail, read.commits, snapshot, text_active);
    });
    if (!next) return fail(std::move(next.error()));
    auto* page = std::get_if<history_service::Page>(&*next);
    if (page == nullptr) return OlderCommitsResult{RepositoryChanged{}};
    if (!graph) {
        graph = domain::extend_commit_graph(loaded.commits, lane_count, *tail, page->page.commits, snapshot, text_active);
    }
    if (!*graph) return fail(std::move(graph->error()));

    // The shown list may be drawn from while this runs, so the new one is a list of its own that
    // shares the shown list's pages.
    OlderCommits older;
    older.graph = std::move(**graph);
    older.tail = std::move(tail);
    older.history.commits = loaded.commits.appended(std::move(page->page.commits));
    older.history.has_more = page->page.has_more;
    return OlderCommitsResult{std::move(older)};
}

}  // namespace tesk::presentation::paging

namespace tesk::presentation::app {

void Tesk::on_history_end_reached(ui::App& app, std::uint64_t count) { load_older_commits(app, count); }

bool Tesk::older_page_wanted(std::uint64_t count) const {
    if (busy || older_page_loading || error_banner || split_diff) return false;
    return history_page && *history_page && (*history_page)->has_more && (*history_page)->commits.size() == count;
}

void Tesk::load_older_commits(ui::App& app, std::uint64_t count) {
    if (!older_page_wanted(count) || !snapshot) return;

    // 1. What the request was made for; the job gets shared or copied values only.
    const std::uint64_t stamp = load_generation;
    std::shared_ptr<const domain::LoadedCommits> captured = *history_page;
    // Two references, made before the call: the job's and the apply step's.
    std::shared_ptr<const domain::LoadedCommits> loaded = captured;
    // Where the graph of this list stopped, when it was extended before. The job brings it on, so
    // it is handed over: a page that is not applied leaves the next one to build the whole graph.
    std::shared_ptr<domain::GraphTail> tail = m_graph_tail.page.lock() == captured ? std::move(m_graph_tail.tail) : nullptr;
    m_graph_tail = {};
    const std::uint64_t lane_count = graph.lane_count;
    // The walk goes with the job; a load meanwhile replaces the view's and ends this one after the job.
    std::shared_ptr<infrastructure::git_cli::HistoryStream> rest = m_history_rest;
    // 2. One page at a time.
    older_page_loading = true;
    notify();
    // 3. The page is read and the graph extended off the UI thread.
    app.spawn_for(
        m_self,
        [reader = reader, snapshot = *snapshot, filter = applied_filter, loaded = std::move(loaded), lane_count,
         tail = std::move(tail), count, rest = std::move(rest)]() mutable {
            return paging::read_older_commits(snapshot, filter, *reader, *loaded, lane_count, std::move(tail), count,
                                              rest.get());
        },
        [stamp, captured = std::move(captured), count](Tesk& view, Result<paging::OlderCommitsResult> result,
                                                       ui::App& a) mutable {
            view.apply_older_commits(a, std::move(result), stamp, std::move(captured), count);
        });
}

void Tesk::apply_older_commits(ui::App& app, Result<paging::OlderCommitsResult> result, std::uint64_t stamp,
                               std::shared_ptr<const domain::LoadedCommits> captured, std::uint64_t count) {
    // 1. The page is no longer loading, whatever came of it.
    older_page_loading = false;
    notify();
    // 2. A reload or another page replaced the history meanwhile.
    if (stamp != load_generation || !history_page || *history_page != captured) return;
    captured.reset();
    // 3. A failed page stops paging with the banner.
    if (!result) {
        error_banner = fmt::format(fmt::runtime(paging::kOlderCommitsFailed), result.error());
        notify();
        return;
    }
    // 4. The repository changed around the page: the whole list is read again.
    if (std::holds_alternative<paging::RepositoryChanged>(*result)) {
        refresh_repository(app);
        return;
    }
    // 5. Selection and scroll position stay as they are.
    auto& older = std::get<paging::OlderCommits>(*result);
    history_limit = count + kHistoryPageLimit;
    // The replaced list shares its pages with the new one: dropping it frees only its page table.
    history_page = std::make_shared<const domain::LoadedCommits>(std::move(older.history));
    // The last page ended the walk.
    if (!(*history_page)->has_more) m_history_rest.reset();
    // The graph over the captured list is this view's own and is drawn from only on this thread:
    // the new rows are appended to it, unless the whole graph was built again. Reading the page
    // left its buffers free; those and, after a rebuild, the replaced rows (a hundred thousand
    // rows take a while to free) are given back to the system off this thread.
    auto replaced = std::make_shared<domain::CommitGraph>();
    if (older.graph.rebuilt) {
        *replaced = std::move(graph);
        graph = std::move(older.graph.rows);
    } else {
        graph.append(std::move(older.graph.rows));
    }
    app.background().spawn([replaced = std::move(replaced)]() mutable {
        replaced.reset();
        platform::return_free_memory_to_system();
    });
    m_graph_tail = {*history_page, std::move(older.tail)};
    notify();
}

}  // namespace tesk::presentation::app
