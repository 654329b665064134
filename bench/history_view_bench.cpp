#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <malloc.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "domain/history/history_filter.hpp"
#include "infrastructure/git_cli/git_cli.hpp"
#include "infrastructure/git_cli/git_runner.hpp"
#include "infrastructure/git_cli/history_reader.hpp"
#include "infrastructure/git_cli/log_record_parser.hpp"
#include "infrastructure/git_cli/snapshot_reader.hpp"
#include "presentation/app/tesk.hpp"
#include "support/deep_repo.hpp"
#include "support/fake_updater.hpp"
#include "support/generated_repo.hpp"
#include "support/many_lanes_repo.hpp"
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

// The bytes the allocator has handed out and not yet had back, by its own count (its arenas and
// the blocks it maps on their own).
std::size_t heap_in_use() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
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

// Pages in as the history list asks, from the first page until `target` commits are loaded (or
// the whole history when it is 0). False when paging stopped short of the target.
bool page_in(OpenView& open, std::size_t target) {
    while (target == 0 || open.loaded() < target) {
        const std::size_t count = open.loaded();
        Tesk& view = open.view->get();
        if (!view.older_page_wanted(count)) break;
        view.load_older_commits(*open.app, count);
        open.app->run_until_parked();
        if (open.loaded() == count) return false;
    }
    return target == 0 ? !(*open.view->get().history_page)->has_more : open.loaded() >= target;
}

// From the open view to `target` commits (0: the whole history) paged in as the list asks for
// them, each page appended to the list and the graph gone on over it. bytes_per_commit: the heap
// that the pages after the first one added (list and graph, and what the walk holds ahead), per
// commit they brought, measured from the open view so that nothing the first frame sets up once
// is counted.
void page_in_benchmark(benchmark::State& state, const std::filesystem::path& repository, std::size_t target) {
    (void)snapshot_of(repository);
    double bytes_per_commit = 0;
    std::size_t loaded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto open = std::make_unique<OpenView>(repository);
        open->app->run_until_parked();
        const std::size_t first = open->loaded();
        const std::size_t before = heap_in_use();
        state.ResumeTiming();
        const bool reached = page_in(*open, target);
        state.PauseTiming();
        loaded = open->loaded();
        if (!reached || loaded <= first) {
            state.SkipWithError("paging stopped before the target");
            return;
        }
        const std::size_t after = heap_in_use();
        bytes_per_commit =
            after > before ? static_cast<double>(after - before) / static_cast<double>(loaded - first) : 0.0;
        open.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_commit"] = bytes_per_commit;
    state.counters["commits"] = static_cast<double>(loaded);
}

void BM_PageIn(benchmark::State& state) { page_in_benchmark(state, tesk::bench::deep_bench_repository(), kPageTarget); }
BENCHMARK(BM_PageIn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The whole history of a repository with hundreds of lanes, from the open view to its root commit.
void BM_PageInWholeHistory(benchmark::State& state) {
    page_in_benchmark(state, tesk::bench::many_lanes_bench_repository(), 0);
}
BENCHMARK(BM_PageInWholeHistory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The floor under paging: the one git log run of the list's walk through the same runner, read
// until `records` commits have come (all of them when 0) and discarded.
void git_walk_floor(benchmark::State& state, const std::filesystem::path& repository, std::size_t records) {
    const auto& snapshot = snapshot_of(repository);
    const auto query = git_cli::build_log_stream_query(snapshot, tesk::domain::HistoryFilter{});
    if (!query || !*query) {
        state.SkipWithError("no log query");
        return;
    }
    const std::size_t wanted_nul = records * git_cli::kLogFieldCount;
    for (auto _ : state) {
        auto git = git_cli::start_git_stream(snapshot.root, (*query)->arguments);
        if (!git) {
            state.SkipWithError(git.error().c_str());
            return;
        }
        std::size_t nul = 0;
        while (records == 0 || nul < wanted_nul) {
            auto bytes = (*git)->read();
            if (!bytes || bytes->empty()) break;
            nul += static_cast<std::size_t>(std::count(bytes->begin(), bytes->end(), '\0'));
        }
        if (records == 0) benchmark::DoNotOptimize((*git)->finish());
    }
}

// The first page and the pages up to 100,000 commits come from one walk; one record more tells
// whether more follow.
void BM_PageIn_GitOnly(benchmark::State& state) {
    git_walk_floor(state, tesk::bench::deep_bench_repository(), kPageTarget + 1);
}
BENCHMARK(BM_PageIn_GitOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_PageInWholeHistory_GitOnly(benchmark::State& state) {
    git_walk_floor(state, tesk::bench::many_lanes_bench_repository(), 0);
}
BENCHMARK(BM_PageInWholeHistory_GitOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
