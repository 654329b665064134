/*
 * Times a headless open of the generated repository in the main view. Each iteration builds a
 * fresh platform, app and window around one shared GitCli, runs the app until it parks, and then
 * reads the history page to prove that the load worked and to report its commit count.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "infrastructure/git_cli/git_cli.hpp"
#include "presentation/app/tesk.hpp"
#include "support/fake_updater.hpp"
#include "support/generated_repo.hpp"
#include "ui/headless/headless_platform.hpp"

namespace {

using tesk::presentation::app::Tesk;

// Opening a repository in the main view: from the view's creation with a repository argument to
// the moment its first page, snapshot and graph are applied on the UI thread.
void BM_OpenRepositoryToFirstPage(benchmark::State& state) {
    const auto& repo = tesk::bench::bench_repository();
    auto git = std::make_shared<tesk::infrastructure::git_cli::GitCli>();
    std::size_t commits = 0;
    for (auto _ : state) {
        // Platform, app and window are made and destroyed inside the loop with no timing pause, so
        // their setup and teardown are part of the result.
        auto platform = std::make_shared<tesk::ui::headless::HeadlessPlatform>();
        tesk::ui::App app(platform);
        tesk::presentation::app::TeskArgs args;
        args.repository_arg = repo;
        args.reader = git;
        args.runner = git;
        args.updater = std::make_shared<tesk::testing::FakeUpdater>();
        auto opened = app.open_window<Tesk>(tesk::ui::WindowOptions{}, [&](tesk::ui::Window& window,
                                                                           tesk::ui::App& a) {
            return Tesk::create(std::move(args), window, a);
        });
        // The page is looked at only after this call has run the app's pending work.
        app.run_until_parked();
        const auto view = opened ? opened->root.upgrade() : std::nullopt;
        if (!view || !(*view)->history_page) {
            state.SkipWithError("the repository did not load");
            return;
        }
        commits = (**(*view)->history_page).commits.size();
    }
    state.counters["commits"] = static_cast<double>(commits);
}
BENCHMARK(BM_OpenRepositoryToFirstPage)->Unit(benchmark::kMillisecond);

}  // namespace
