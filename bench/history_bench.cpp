#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <string>

#include "domain/history/history_filter.hpp"
#include "infrastructure/git_cli/git_cli.hpp"
#include "infrastructure/git_cli/git_runner.hpp"
#include "infrastructure/git_cli/history_reader.hpp"
#include "infrastructure/git_cli/log_record_parser.hpp"
#include "heap_peak.hpp"
#include "infrastructure/git_cli/snapshot_reader.hpp"
#include "infrastructure/history_service/history_service.hpp"
#include "support/generated_repo.hpp"
#include "support/many_lanes_repo.hpp"

namespace {

namespace git_cli = tesk::infrastructure::git_cli;
namespace domain = tesk::domain;
namespace history_service = tesk::infrastructure::history_service;

constexpr std::uint64_t kPage = 1000;

const domain::RepositorySnapshot& bench_snapshot() {
    static const domain::RepositorySnapshot snapshot = [] {
        auto read = git_cli::read_repository(tesk::bench::bench_repository());
        if (!read) {
            fmt::print(stderr, "cannot read the benchmark repository: {}\n", read.error());
            std::exit(1);
        }
        return *read;
    }();
    return snapshot;
}

// The first page as the program opens a repository: one git run, parsed.
void BM_ReadFirstPage(benchmark::State& state) {
    const auto& snapshot = bench_snapshot();
    std::size_t commits = 0;
    for (auto _ : state) {
        auto page = git_cli::read_first_page(snapshot, kPage);
        if (!page) {
            state.SkipWithError(page.error().c_str());
            return;
        }
        commits = page->commits.size();
        benchmark::DoNotOptimize(page);
    }
    state.counters["commits"] = static_cast<double>(commits);
}
BENCHMARK(BM_ReadFirstPage)->Unit(benchmark::kMillisecond);

// The floor under the page: the identical git command line through the same runner, output
// discarded.
void BM_ReadFirstPage_GitOnly(benchmark::State& state) {
    const auto& snapshot = bench_snapshot();
    const auto query = git_cli::build_log_query(snapshot, 0, kPage, domain::HistoryFilter{});
    if (!query || !*query) {
        state.SkipWithError("no log query");
        return;
    }
    for (auto _ : state) {
        auto output = git_cli::git_command(snapshot.root, (*query)->arguments);
        benchmark::DoNotOptimize(output);
    }
}
BENCHMARK(BM_ReadFirstPage_GitOnly)->Unit(benchmark::kMillisecond);

// 100,000 records shaped like real ones: merges now and then, a few non-ASCII names and subjects.
std::string synthetic_log_output() {
    std::string bytes;
    bytes.reserve(100'000 * 220);
    const char* const names[] = {"Alice Example", "Zoë Ångström", "Иван Петров", "Bob Stone"};
    const char* const subjects[] = {"Fix an off-by-one error in the lane assignment",
                                    "Исправить разбор даты в истории", "Add café support to the menu",
                                    "Merge branch 'topic' into main"};
    for (std::size_t i = 0; i < 100'000; ++i) {
        bytes += fmt::format("{:040x}", i * 2654435761u);
        bytes.push_back('\0');
        bytes += fmt::format("{:040x}", (i + 1) * 2654435761u);
        if (i % 10 == 0) bytes += fmt::format(" {:040x}", (i + 7) * 2654435761u);
        bytes.push_back('\0');
        bytes += names[i % 4];
        bytes.push_back('\0');
        bytes += fmt::format("dev{}@example.com", i % 97);
        bytes.push_back('\0');
        bytes += "2024-05-01T13:45:10+02:00";
        bytes.push_back('\0');
        bytes += subjects[i % 4];
        bytes.push_back('\0');
    }
    return bytes;
}

// As in the program, the page parsed before stays alive while the next one is parsed, and it is
// freed outside the timing: freeing is the caller's cost, and freeing the only live result would
// hand its memory back to the system and make every parse pay for fresh pages.
void BM_ParseLogRecords(benchmark::State& state) {
    const std::string bytes = synthetic_log_output();
    std::vector<domain::Commit> previous;
    for (auto _ : state) {
        auto commits = git_cli::parse_log_output(bytes);
        if (!commits) {
            state.SkipWithError(commits.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(commits);
        state.PauseTiming();
        previous = std::move(*commits);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["records"] = 100'000;
}
BENCHMARK(BM_ParseLogRecords)->Unit(benchmark::kMillisecond);

// The peak of live heap bytes while `work` runs.
template <class Work>
std::int64_t heap_peak_of(Work&& work) {
    const tesk::bench::HeapPeak counter;
    work();
    return counter.peak_bytes();
}

// An id-prefix search lists the whole walk and keeps only the matching commits. Timed, and with
// the peak heap of one read (the records parsed as git's output streams in, the unfinished record
// between chunks and the page) against the size of git's output; beside it, for comparison, the
// peak of one git run that holds its whole output and of building a Commit for every record of it.
void BM_ReadHashQueryPage(benchmark::State& state) {
    const auto& snapshot = bench_snapshot();
    domain::HistoryFilter filter;
    filter.query = "hash:0000";
    const auto query = git_cli::build_log_query(snapshot, 0, kPage, filter);
    if (!query || !*query) {
        state.SkipWithError("no log query");
        return;
    }
    const auto output = git_cli::git_command(snapshot.root, (*query)->arguments);
    if (!output) {
        state.SkipWithError(output.error().c_str());
        return;
    }
    for (auto _ : state) {
        auto page = git_cli::read_filtered_first_page(snapshot, kPage, filter);
        if (!page) {
            state.SkipWithError(page.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(page);
    }
    const auto output_bytes = static_cast<double>(output->stdout_bytes.size());
    const std::int64_t read_peak = heap_peak_of([&] {
        auto page = git_cli::read_filtered_first_page(snapshot, kPage, filter);
        benchmark::DoNotOptimize(page);
    });
    const std::int64_t git_alone_peak = heap_peak_of([&] {
        auto run = git_cli::git_command(snapshot.root, (*query)->arguments);
        benchmark::DoNotOptimize(run);
    });
    const std::int64_t all_commits_peak = heap_peak_of([&] {
        auto copy = output->stdout_bytes;
        auto commits = git_cli::parse_log_output(copy);
        benchmark::DoNotOptimize(commits);
    });
    state.counters["git_output_bytes"] = output_bytes;
    state.counters["peak_over_output"] = static_cast<double>(read_peak) / output_bytes;
    state.counters["git_alone_peak_over_output"] = static_cast<double>(git_alone_peak) / output_bytes;
    state.counters["all_commits_peak_over_output"] = static_cast<double>(all_commits_peak) / output_bytes;
}
BENCHMARK(BM_ReadHashQueryPage)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The whole many-lane history paged in through the history service as the window's jobs would
// call it (the first page with its graph, then every further page with the snapshot reads around
// it), without the graph of the further pages: what the walk and the snapshot checks cost.
void BM_PageInWholeHistory_Service(benchmark::State& state) {
    const auto& repository = tesk::bench::many_lanes_bench_repository();
    const git_cli::GitCli git;
    std::uint64_t loaded = 0;
    for (auto _ : state) {
        auto opened = history_service::open_history(git, repository, kPage, domain::HistoryFilter{});
        if (!opened) {
            state.SkipWithError(opened.error().c_str());
            return;
        }
        loaded = opened->page.commits.size();
        bool more = opened->page.has_more;
        while (more) {
            auto next = history_service::load_next_page(git, opened->snapshot, loaded, domain::HistoryFilter{},
                                                        opened->rest.get());
            const auto* page = next ? std::get_if<history_service::Page>(&*next) : nullptr;
            if (page == nullptr) {
                state.SkipWithError("paging stopped");
                return;
            }
            loaded += page->page.commits.size();
            more = page->page.has_more;
        }
    }
    state.counters["commits"] = static_cast<double>(loaded);
}
BENCHMARK(BM_PageInWholeHistory_Service)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
