#include "presentation/paging/paging.hpp"

#include <fmt/format.h>

#include <iterator>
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
                                              const domain::HistoryPage& loaded, std::uint64_t skip) {
    auto next = history_service::load_next_page(reader, snapshot, skip, filter);
    if (!next) return fail(std::move(next.error()));
    auto* page = std::get_if<history_service::Page>(&*next);
    if (page == nullptr) return OlderCommitsResult{RepositoryChanged{}};

    // The shown list may be drawn from while this runs, so the new one is a copy.
    OlderCommits older;
    older.history.commits.reserve(loaded.commits.size() + page->page.commits.size());
    older.history.commits.insert(older.history.commits.end(), loaded.commits.begin(), loaded.commits.end());
    older.history.commits.insert(older.history.commits.end(), std::make_move_iterator(page->page.commits.begin()),
                                 std::make_move_iterator(page->page.commits.end()));
    older.history.has_more = page->page.has_more;
    auto graph = domain::build_commit_graph(older.history.commits, snapshot, domain::filter_text_active(filter));
    if (!graph) return fail(std::move(graph.error()));
    older.graph = std::move(*graph);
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
    std::shared_ptr<const domain::HistoryPage> captured = *history_page;
    // Two references, made before the call: the job's and the apply step's.
    std::shared_ptr<const domain::HistoryPage> loaded = captured;
    // 2.
    older_page_loading = true;
    notify();
    // 3.
    app.spawn_for(
        m_self,
        [reader = reader, snapshot = *snapshot, filter = applied_filter, loaded = std::move(loaded), count]() {
            return paging::read_older_commits(snapshot, filter, *reader, *loaded, count);
        },
        [stamp, captured = std::move(captured), count](Tesk& view, Result<paging::OlderCommitsResult> result,
                                                       ui::App& a) mutable {
            view.apply_older_commits(a, std::move(result), stamp, std::move(captured), count);
        });
}

void Tesk::apply_older_commits(ui::App& app, Result<paging::OlderCommitsResult> result, std::uint64_t stamp,
                               std::shared_ptr<const domain::HistoryPage> captured, std::uint64_t count) {
    // 1.
    older_page_loading = false;
    notify();
    // 2. A reload or another page replaced the history meanwhile.
    if (stamp != load_generation || !history_page || *history_page != captured) return;
    captured.reset();
    // 3.
    if (!result) {
        error_banner = fmt::format(fmt::runtime(paging::kOlderCommitsFailed), result.error());
        notify();
        return;
    }
    // 4.
    if (std::holds_alternative<paging::RepositoryChanged>(*result)) {
        refresh_repository(app);
        return;
    }
    // 5. Selection and scroll position stay as they are.
    auto& older = std::get<paging::OlderCommits>(*result);
    history_limit = count + kHistoryPageLimit;
    // The replaced list and graph are freed off this thread: a hundred thousand commits take a
    // while to free, and their pages go back to the system only when asked.
    std::shared_ptr<const domain::HistoryPage> replaced = std::move(*history_page);
    domain::CommitGraph replaced_graph = std::move(graph);
    history_page = std::make_shared<const domain::HistoryPage>(std::move(older.history));
    graph = std::move(older.graph);
    app.background().spawn(
        [list = std::move(replaced), rows = std::make_shared<domain::CommitGraph>(std::move(replaced_graph))]() mutable {
            list.reset();
            rows.reset();
            platform::return_free_memory_to_system();
        });
    notify();
}

}  // namespace tesk::presentation::app
