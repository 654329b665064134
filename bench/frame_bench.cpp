#include <benchmark/benchmark.h>

#include <memory>

#include "infrastructure/git_cli/git_cli.hpp"
#include "presentation/app/actions.hpp"
#include "presentation/app/tesk.hpp"
#include "support/fake_updater.hpp"
#include "support/generated_repo.hpp"
#include "ui/headless/headless_platform.hpp"

namespace {

using tesk::presentation::app::Tesk;

// One frame of the main window (render, layout, paint) with the benchmark repository loaded and
// the File menu open: what every redraw of the window costs.
void BM_FrameMainWindow(benchmark::State& state) {
    auto platform = std::make_shared<tesk::ui::headless::HeadlessPlatform>();
    tesk::ui::App app(platform);
    tesk::presentation::app::register_actions(app.action_registry());
    app.bind_keys(tesk::presentation::app::key_bindings());
    auto git = std::make_shared<tesk::infrastructure::git_cli::GitCli>();
    tesk::presentation::app::TeskArgs args;
    args.repository_arg = tesk::bench::bench_repository();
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
    app.run_until_parked();
    const auto view = opened ? opened->root.upgrade() : std::nullopt;
    if (!view || !(*view)->history_page) {
        state.SkipWithError("the repository did not load");
        return;
    }
    (*view)->toggle_menu(tesk::presentation::app::TitleMenuKind::File);
    app.run_until_parked();
    for (auto _ : state) {
        window->draw();
        benchmark::DoNotOptimize(window->scene().primitive_count());
    }
    state.counters["primitives"] = static_cast<double>(window->scene().primitive_count());
}
BENCHMARK(BM_FrameMainWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
