#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "domain/history/history_filter.hpp"
#include "infrastructure/git_cli/git_cli.hpp"
#include "infrastructure/git_cli/git_runner.hpp"
#include "infrastructure/git_cli/history_reader.hpp"
#include "infrastructure/git_cli/snapshot_reader.hpp"
#include "presentation/app/tesk.hpp"
#include "support/deep_repo.hpp"
#include "support/fake_updater.hpp"
#include "support/generated_repo.hpp"
#include "ui/headless/headless_platform.hpp"
#include "ui/window.hpp"

namespace {

namespace git_cli = tesk::infrastructure::git_cli;
namespace ui = tesk::ui;
using tesk::presentation::app::Tesk;

constexpr std::uint64_t kFirstPage = 1000;
constexpr std::uint64_t kPageTarget = 100'000;

// The main view opened headless on a repository, as the program opens it.
struct OpenView {
    std::shared_ptr<ui::headless::HeadlessPlatform> platform = std::make_shared<ui::headless::HeadlessPlatform>();
    std::unique_ptr<ui::App> app = std::make_unique<ui::App>(platform);
    ui::Window* window = nullptr;
    std::optional<ui::Entity<Tesk>> view;

    explicit OpenView(const std::filesystem::path& repository) {
        auto git = std::make_shared<git_cli::GitCli>();
        tesk::presentation::app::TeskArgs args;
        args.repository_arg = repository;
        args.reader = git;
        args.runner = git;
        args.updater = std::make_shared<tesk::testing::FakeUpdater>();
        auto opened = app->open_window<Tesk>(ui::WindowOptions{}, [&](ui::Window& w, ui::App& a) {
            window = &w;
            return Tesk::create(std::move(args), w, a);
        });
        if (opened) view = opened->root.upgrade();
    }

    [[nodiscard]] std::size_t loaded() const {
        if (!view) return 0;
        const auto& page = view->get().history_page;
        return page && *page ? (*page)->commits.size() : 0;
    }
    // The last frame drew the row of the first loaded commit.
    [[nodiscard]] bool rows_drawn() const {
        if (!view || loaded() == 0) return false;
        return window->bounds_of(ui::ElementId((*view->get().history_page)->commits.front().id)).has_value();
    }
};

std::size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

const tesk::domain::RepositorySnapshot& snapshot_of(const std::filesystem::path& repository) {
    static std::map<std::filesystem::path, tesk::domain::RepositorySnapshot> cache;
    auto found = cache.find(repository);
    if (found == cache.end()) {
        auto read = git_cli::read_repository(repository);
        if (!read) {
            fmt::print(stderr, "cannot read the benchmark repository: {}\n", read.error());
            std::exit(1);
        }
        found = cache.emplace(repository, std::move(*read)).first;
    }
    return found->second;
}

// From constructing the view on the repository to the end of the first frame that shows rows.
void BM_OpenToFirstRows(benchmark::State& state) {
    const auto& repository = tesk::bench::bench_repository();
    std::size_t rows = 0;
    for (auto _ : state) {
        OpenView open(repository);
        open.app->run_until_parked();
        if (!open.rows_drawn()) {
            state.SkipWithError("the history list shows no rows");
            return;
        }
        rows = open.loaded();
        state.PauseTiming();
        open.view.reset();
        state.ResumeTiming();
    }
    state.counters["commits"] = static_cast<double>(rows);
}
BENCHMARK(BM_OpenToFirstRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the first page's git log command alone, through the same runner.
void BM_OpenToFirstRows_GitOnly(benchmark::State& state) {
    const auto& snapshot = snapshot_of(tesk::bench::bench_repository());
    const auto query = git_cli::build_log_query(snapshot, 0, kFirstPage, tesk::domain::HistoryFilter{});
    if (!query || !*query) {
        state.SkipWithError("no log query");
        return;
    }
    for (auto _ : state) {
        auto output = git_cli::git_command(snapshot.root, (*query)->arguments);
        benchmark::DoNotOptimize(output);
    }
}
BENCHMARK(BM_OpenToFirstRows_GitOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// Paging from the first page to 100,000 commits as the list asks for it, each page appended to a
// copy of the list and the graph rebuilt over all of it. bytes_per_commit: the process's resident
// memory grown since before the view was made, per loaded commit (graph included).
void BM_PageIn(benchmark::State& state) {
    const auto& repository = tesk::bench::deep_bench_repository();
    (void)snapshot_of(repository);
    double bytes_per_commit = 0;
    std::size_t loaded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t before = resident_bytes();
        auto open = std::make_unique<OpenView>(repository);
        open->app->run_until_parked();
        state.ResumeTiming();
        while (open->loaded() < kPageTarget) {
            const std::size_t count = open->loaded();
            Tesk& view = open->view->get();
            if (!view.older_page_wanted(count)) break;
            view.load_older_commits(*open->app, count);
            open->app->run_until_parked();
            if (open->loaded() == count) break;
        }
        state.PauseTiming();
        loaded = open->loaded();
        if (loaded < kPageTarget) {
            state.SkipWithError("paging stopped before 100,000 commits");
            return;
        }
        bytes_per_commit = static_cast<double>(resident_bytes() - before) / static_cast<double>(loaded);
        open.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_commit"] = bytes_per_commit;
    state.counters["commits"] = static_cast<double>(loaded);
}
BENCHMARK(BM_PageIn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The floor: the same git log page commands alone.
void BM_PageIn_GitOnly(benchmark::State& state) {
    const auto& snapshot = snapshot_of(tesk::bench::deep_bench_repository());
    for (auto _ : state) {
        for (std::uint64_t skip = 0; skip < kPageTarget; skip += kFirstPage) {
            // The first page asks for one more record to learn whether there are more.
            const auto query = git_cli::build_log_query(snapshot, skip, kFirstPage, tesk::domain::HistoryFilter{});
            if (!query || !*query) {
                state.SkipWithError("no log query");
                return;
            }
            auto output = git_cli::git_command(snapshot.root, (*query)->arguments);
            benchmark::DoNotOptimize(output);
        }
    }
}
BENCHMARK(BM_PageIn_GitOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
