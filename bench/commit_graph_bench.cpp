#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "domain/graph/lane.hpp"
#include "heap_peak.hpp"
#include "infrastructure/git_cli/history_reader.hpp"
#include "infrastructure/git_cli/snapshot_reader.hpp"
#include "support/generated_history.hpp"
#include "support/generated_repo.hpp"

namespace {

using tesk::domain::CommitGraph;

struct Fixture {
    std::vector<tesk::domain::Commit> commits;
    tesk::domain::RepositorySnapshot snapshot;
};

const Fixture& fixture(std::size_t commits, std::size_t branches) {
    static std::map<std::pair<std::size_t, std::size_t>, std::unique_ptr<Fixture>> cache;
    auto& entry = cache[{commits, branches}];
    if (!entry) {
        entry = std::make_unique<Fixture>();
        entry->commits = tesk::testing::generate_history({.commits = commits, .max_branches = branches, .seed = 42});
        entry->snapshot = tesk::testing::generated_snapshot(entry->commits, 500, 42);
    }
    return *entry;
}

// Builds the graph over `commits` once per iteration. The graph is freed outside the timing; the
// counters describe the last graph, its bytes as the allocator counts them: what the build leaves
// allocated once its working state is gone.
void measure_graph(benchmark::State& state, const std::vector<tesk::domain::Commit>& commits,
                   const tesk::domain::RepositorySnapshot& snapshot) {
    std::int64_t bytes = 0;
    std::uint64_t lanes = 0;
    std::size_t segments = 0;
    for (auto _ : state) {
        const tesk::bench::HeapPeak heap;
        auto graph = tesk::domain::build_commit_graph(commits, snapshot, false);
        if (!graph) {
            state.SkipWithError(graph.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(graph->size());
        state.PauseTiming();
        bytes = heap.live_bytes();
        lanes = graph->lane_count;
        segments = 0;
        std::vector<tesk::domain::GraphSegment> pieces;
        for (std::size_t r = 0; r < graph->size(); ++r) {
            graph->segments(r, pieces);
            segments += pieces.size();
        }
        { auto discard = std::move(graph); }
        state.ResumeTiming();
    }
    const auto rows = static_cast<double>(std::max<std::size_t>(commits.size(), 1));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(commits.size()));
    state.counters["bytes_per_commit"] = static_cast<double>(bytes) / rows;
    state.counters["lanes"] = static_cast<double>(lanes);
    state.counters["segments_per_commit"] = static_cast<double>(segments) / rows;
}

// The graph is rebuilt over every loaded commit after each page, so this rate bounds how deep a
// user can scroll before paging stalls.
void BM_BuildCommitGraph(benchmark::State& state) {
    const Fixture& data = fixture(static_cast<std::size_t>(state.range(0)), 25);
    measure_graph(state, data.commits, data.snapshot);
}
BENCHMARK(BM_BuildCommitGraph)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Hundreds of long-lived branches that fork and merge now and then: nearly every lane passes
// nearly every row straight down, and the graph's memory must not grow with their number.
void BM_BuildCommitGraph_ManyLanes(benchmark::State& state) {
    const Fixture& data = fixture(static_cast<std::size_t>(state.range(0)), 300);
    measure_graph(state, data.commits, data.snapshot);
}
BENCHMARK(BM_BuildCommitGraph_ManyLanes)->Arg(200000)->Unit(benchmark::kMillisecond);

// The floor under the assembly: only writing rows of the usual shape (a node piece, an edge, one
// lane ending and one starting), without any lane logic. What is left above it is the assembly's
// own cost.
void BM_BuildCommitGraph_RowsOnly(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    constexpr std::uint32_t kLanes = 25;
    for (auto _ : state) {
        CommitGraph graph;
        graph.reserve(count, 2 * count, count);
        for (std::size_t r = 0; r < count; ++r) {
            const auto lane = static_cast<std::uint32_t>(r % kLanes);
            graph.begin_row(lane, lane);
            graph.add_piece({0, lane, 1, lane, lane});
            graph.end_pass(lane);
            graph.add_piece({1, lane, 2, lane, lane});
            graph.start_pass((lane + 1) % kLanes, lane);
            graph.end_row();
        }
        benchmark::DoNotOptimize(graph.size());
        state.PauseTiming();
        { auto discard = std::move(graph); }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_BuildCommitGraph_RowsOnly)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same over the whole history of a real repository (TESK_BENCH_REPO, or the generated one), in
// the order Git's topological walk gives.
void BM_BuildCommitGraphRepository(benchmark::State& state) {
    namespace git_cli = tesk::infrastructure::git_cli;
    auto snapshot = git_cli::read_repository(tesk::bench::bench_repository());
    if (!snapshot) {
        state.SkipWithError(snapshot.error().c_str());
        return;
    }
    auto page = git_cli::read_history_page(*snapshot, 0, 100'000'000, {});
    if (!page) {
        state.SkipWithError(page.error().c_str());
        return;
    }
    measure_graph(state, page->commits, *snapshot);
    state.counters["commits"] = static_cast<double>(page->commits.size());
}
BENCHMARK(BM_BuildCommitGraphRepository)->Unit(benchmark::kMillisecond);

}  // namespace
