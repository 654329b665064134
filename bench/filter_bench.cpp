#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <memory>
#include <optional>

#include "infrastructure/git_cli/git_cli.hpp"
#include "infrastructure/git_cli/git_runner.hpp"
#include "infrastructure/git_cli/history_reader.hpp"
#include "infrastructure/git_cli/snapshot_reader.hpp"
#include "presentation/app/tesk.hpp"
#include "support/fake_updater.hpp"
#include "support/generated_repo.hpp"
#include "ui/headless/headless_platform.hpp"

namespace {

namespace app = tesk::presentation::app;
namespace domain = tesk::domain;
namespace git_cli = tesk::infrastructure::git_cli;
namespace ui = tesk::ui;

// A message text and an author, as a user types them into the filters panel.
domain::HistoryFilter message_and_author() {
    domain::HistoryFilter filter;
    filter.query = "tweak";
    filter.author = "Müller";
    return filter;
}

// The main view in a headless window with the benchmark repository open.
struct OpenView {
    std::shared_ptr<ui::headless::HeadlessPlatform> platform = std::make_shared<ui::headless::HeadlessPlatform>();
    ui::App app{platform};
    std::optional<ui::Entity<app::Tesk>> view;

    explicit OpenView(std::optional<std::filesystem::path> repository) {
        app::TeskArgs args;
        auto git = std::make_shared<git_cli::GitCli>();
        args.reader = git;
        args.runner = git;
        args.updater = std::make_shared<tesk::testing::FakeUpdater>();
        args.repository_arg = std::move(repository);
        auto opened = app.open_window<app::Tesk>(ui::WindowOptions{}, [&](ui::Window& window, ui::App& a) {
            return app::Tesk::create(std::move(args), window, a);
        });
        app.run_until_parked();
        if (opened) view = opened->root.upgrade();
    }
};

// Applying a filter from the panel: from `apply_filters` (validation, the background load of the
// snapshot and the filtered first page, the graph) to the page applied on the UI thread.
void BM_ApplyFilter(benchmark::State& state) {
    OpenView open(tesk::bench::bench_repository());
    if (!open.view || !open.view->get().snapshot) {
        state.SkipWithError("the repository did not load");
        return;
    }
    app::Tesk& view = open.view->get();
    std::size_t commits = 0;
    bool filtered = false;
    for (auto _ : state) {
        // Every round applies a filter other than the shown one, as a user's edit does.
        view.filter_input = filtered ? domain::HistoryFilter{} : message_and_author();
        view.apply_filters(open.app);
        open.app.run_until_parked();
        if (view.applied_filter != view.filter_input || !view.history_page) {
            state.SkipWithError("the filter was not applied");
            return;
        }
        filtered = !filtered;
        if (filtered) commits = (*view.history_page)->commits.size();
    }
    state.counters["commits"] = static_cast<double>(commits);
}
BENCHMARK(BM_ApplyFilter)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same filtered `git log` command line alone, through the same runner.
void BM_ApplyFilter_GitOnly(benchmark::State& state) {
    auto snapshot = git_cli::read_repository(tesk::bench::bench_repository());
    if (!snapshot) {
        state.SkipWithError(snapshot.error().c_str());
        return;
    }
    const auto filtered = git_cli::build_log_query(*snapshot, 0, app::kHistoryPageLimit, message_and_author());
    const auto unfiltered = git_cli::build_log_query(*snapshot, 0, app::kHistoryPageLimit, domain::HistoryFilter{});
    if (!filtered || !*filtered || !unfiltered || !*unfiltered) {
        state.SkipWithError("no log query");
        return;
    }
    bool use_filter = true;
    for (auto _ : state) {
        const auto& query = use_filter ? **filtered : **unfiltered;
        auto output = git_cli::git_command(snapshot->root, query.arguments);
        benchmark::DoNotOptimize(output);
        use_filter = !use_filter;
    }
}
BENCHMARK(BM_ApplyFilter_GitOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The main window's frame with 10,000 references in the three expanded sidebar sections: the
// frame is rebuilt, laid out and painted whole, but only a screenful of rows is in view.
void BM_FrameMainWindowRefs(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    OpenView open(std::nullopt);
    if (!open.view) {
        state.SkipWithError("no window");
        return;
    }
    app::Tesk& view = open.view->get();
    domain::RepositorySnapshot snapshot;
    snapshot.root = "/bench/refs";
    snapshot.branch = "branch-00000";
    snapshot.head = std::string(40, 'a');
    snapshot.remote_names = {"origin"};
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = fmt::format("feature/branch-{:05}", i);
        switch (i % 3) {
            case 0: snapshot.local_branches.push_back(name); break;
            case 1: snapshot.remote_branches.push_back("origin/" + name); break;
            default: snapshot.tags.push_back(fmt::format("v{}.{}", i / 100, i % 100)); break;
        }
    }
    view.snapshot = std::move(snapshot);
    view.expanded_sections = {true, true, true};
    view.notify();
    open.app.run_until_parked();
    ui::Window* window = open.app.windows().empty() ? nullptr : open.app.windows().front();
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state) {
        view.notify();
        open.app.run_until_parked();
    }
    state.counters["refs"] = static_cast<double>(count);
}
BENCHMARK(BM_FrameMainWindowRefs)->Name("BM_FrameMainWindow")->ArgName("refs")->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
