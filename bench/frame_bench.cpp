#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "domain/graph/lane.hpp"
#include "infrastructure/git_cli/git_cli.hpp"
#include "presentation/app/actions.hpp"
#include "presentation/app/tesk.hpp"
#include "support/fake_updater.hpp"
#include "support/generated_history.hpp"
#include "ui/headless/headless_platform.hpp"

namespace {

using tesk::presentation::app::Tesk;
namespace domain = tesk::domain;

// A window tall enough for 40 history rows of 26 px below the title bar, the header and above the
// status bar.
constexpr float kWindowWidth = 1400;
constexpr float kWindowHeight = 1150;
constexpr std::size_t kVisibleRows = 40;

// A generated history whose first screenful spans 12 lanes, with its graph and snapshot; made once
// per size.
struct LoadedHistory {
    std::shared_ptr<const domain::LoadedCommits> page;
    domain::CommitGraph graph;
    domain::RepositorySnapshot snapshot;
};

// The highest lane any of the first `rows` rows draws in, plus one.
std::uint64_t lanes_in_view(const domain::CommitGraph& graph, std::size_t rows) {
    std::uint64_t lanes = 0;
    for (std::size_t i = 0; i < rows && i < graph.size(); ++i) {
        lanes = std::max<std::uint64_t>(lanes, graph.lane(i) + 1);
        for (const auto& segment : graph.segments(i)) lanes = std::max({lanes, segment.from_lane() + 1, segment.to_lane() + 1});
    }
    return lanes;
}

const LoadedHistory& loaded_history(std::size_t commits) {
    static std::map<std::size_t, LoadedHistory> cache;
    auto found = cache.find(commits);
    if (found != cache.end()) return found->second;
    // The first seed whose graph has 12 lanes, all of them in the first screenful.
    LoadedHistory loaded;
    for (std::uint64_t seed = 1; seed < 100; ++seed) {
        auto generated = tesk::testing::generate_history({.commits = commits, .max_branches = 12, .seed = seed});
        loaded.snapshot = tesk::testing::generated_snapshot(generated, 200, seed);
        loaded.snapshot.root = "/bench/history";
        auto graph = domain::build_commit_graph(generated, loaded.snapshot, false);
        if (!graph || graph->lane_count != 12 || lanes_in_view(*graph, kVisibleRows) != 12) continue;
        loaded.graph = std::move(*graph);
        // In pages of 1000, as paging loads them.
        domain::CommitList list;
        for (std::size_t start = 0; start < generated.size(); start += 1000) {
            const auto from = generated.begin() + static_cast<std::ptrdiff_t>(start);
            list = list.appended(std::vector<domain::Commit>(
                from, from + static_cast<std::ptrdiff_t>(std::min<std::size_t>(1000, generated.size() - start))));
        }
        loaded.page = std::make_shared<const domain::LoadedCommits>(domain::LoadedCommits{std::move(list), true});
        break;
    }
    return cache.emplace(commits, std::move(loaded)).first->second;
}

// One frame of the main window (render, layout, paint) with the File menu open and the history
// pane showing 40 rows of a 12-lane graph out of `range(0)` loaded commits: what every redraw of
// the window costs. The frame must not grow with the number of loaded commits.
void BM_FrameMainWindow(benchmark::State& state) {
    const LoadedHistory& history = loaded_history(static_cast<std::size_t>(state.range(0)));
    if (!history.page) {
        state.SkipWithError("no generated history with 12 lanes");
        return;
    }
    tesk::ui::headless::HeadlessOptions headless;
    headless.window_size = {kWindowWidth, kWindowHeight};
    auto platform = std::make_shared<tesk::ui::headless::HeadlessPlatform>(headless);
    tesk::ui::App app(platform);
    tesk::presentation::app::register_actions(app.action_registry());
    app.bind_keys(tesk::presentation::app::key_bindings());
    auto git = std::make_shared<tesk::infrastructure::git_cli::GitCli>();
    tesk::presentation::app::TeskArgs args;
    // No task of a normal run: the poll would find no repository at the made-up root.
    args.open_last = false;
    args.reader = git;
    args.runner = git;
    args.updater = std::make_shared<tesk::testing::FakeUpdater>();
    tesk::ui::WindowOptions options;
    options.system_title_bar = false;
    tesk::ui::Window* window = nullptr;
    auto opened = app.open_window<Tesk>(options, [&](tesk::ui::Window& w, tesk::ui::App& a) {
        window = &w;
        return Tesk::create(std::move(args), w, a);
    });
    const auto view = opened ? opened->root.upgrade() : std::nullopt;
    if (!view) {
        state.SkipWithError("no window");
        return;
    }
    Tesk& tesk = view->get();
    tesk.open_last = true;  // the layout draws the bare root element otherwise
    tesk.snapshot = history.snapshot;
    tesk.history_page = history.page;
    tesk.graph = history.graph;
    tesk.notify();
    app.run_until_parked();
    tesk.toggle_menu(tesk::presentation::app::TitleMenuKind::File);
    app.run_until_parked();

    // Rows wholly inside the list's viewport.
    std::size_t rows = 0;
    const auto list = window->bounds_of(tesk::ui::ElementId("commit-history"));
    for (const auto& commit : history.page->commits) {
        const auto row = window->bounds_of(tesk::ui::ElementId(commit.id));
        if (!row || !list || row->bottom() > list->bottom()) break;
        ++rows;
    }
    if (rows != kVisibleRows) {
        state.SkipWithError(("only " + std::to_string(rows) + " history rows in view").c_str());
        return;
    }
    for (auto _ : state) {
        window->draw();
        benchmark::DoNotOptimize(window->scene().primitive_count());
    }
    state.counters["primitives"] = static_cast<double>(window->scene().primitive_count());
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["lanes"] = static_cast<double>(lanes_in_view(history.graph, rows));
}
BENCHMARK(BM_FrameMainWindow)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
