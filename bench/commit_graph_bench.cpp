#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "domain/graph/lane.hpp"
#include "infrastructure/git_cli/history_reader.hpp"
#include "infrastructure/git_cli/snapshot_reader.hpp"
#include "support/generated_history.hpp"
#include "support/generated_repo.hpp"

namespace {

using tesk::domain::CommitGraph;

// Heap bytes a string holds beyond its own object (none while it fits the small-string buffer).
std::size_t string_heap(const std::string& text) {
    const std::string empty;
    return text.capacity() > empty.capacity() ? text.capacity() + 1 : 0;
}

// Memory held by the graph: the row array as allocated, every row's segment array (allocated for
// exactly its pieces), the decoration lists of the rows that have labels, and the decoration
// texts' heap storage.
std::size_t graph_bytes(const CommitGraph& graph) {
    std::size_t bytes = sizeof(CommitGraph) + graph.rows.capacity() * sizeof(tesk::domain::GraphRow);
    for (const auto& row : graph.rows) {
        bytes += row.segments.size() * sizeof(tesk::domain::GraphSegment);
        bytes += row.decorations.heap_bytes();
        for (const auto& decoration : row.decorations) bytes += string_heap(decoration.text);
    }
    return bytes;
}

struct Fixture {
    std::vector<tesk::domain::Commit> commits;
    tesk::domain::RepositorySnapshot snapshot;
};

const Fixture& fixture(std::size_t commits) {
    static std::map<std::size_t, std::unique_ptr<Fixture>> cache;
    auto& entry = cache[commits];
    if (!entry) {
        entry = std::make_unique<Fixture>();
        entry->commits = tesk::testing::generate_history({.commits = commits, .max_branches = 25, .seed = 42});
        entry->snapshot = tesk::testing::generated_snapshot(entry->commits, 500, 42);
    }
    return *entry;
}

// Builds the graph over `commits` once per iteration. The graph is freed outside the timing; the
// counters describe the last graph.
void measure_graph(benchmark::State& state, const std::vector<tesk::domain::Commit>& commits,
                   const tesk::domain::RepositorySnapshot& snapshot) {
    std::size_t bytes = 0;
    std::uint64_t lanes = 0;
    std::size_t segments = 0;
    for (auto _ : state) {
        auto graph = tesk::domain::build_commit_graph(commits, snapshot, false);
        if (!graph) {
            state.SkipWithError(graph.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(graph->rows.data());
        state.PauseTiming();
        bytes = graph_bytes(*graph);
        lanes = graph->lane_count;
        segments = 0;
        for (const auto& row : graph->rows) segments += row.segments.size();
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
    const Fixture& data = fixture(static_cast<std::size_t>(state.range(0)));
    measure_graph(state, data.commits, data.snapshot);
}
BENCHMARK(BM_BuildCommitGraph)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The floor under the assembly: only allocating and filling rows of the same shape (25 segments
// each), without any lane logic. What is left above it is the assembly's own cost.
void BM_BuildCommitGraph_RowsOnly(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    constexpr std::uint64_t kLanes = 25;
    for (auto _ : state) {
        CommitGraph graph;
        graph.rows.reserve(count);
        for (std::size_t r = 0; r < count; ++r) {
            tesk::domain::GraphRow row;
            row.segments = tesk::domain::GraphSegments(kLanes);
            for (std::uint64_t lane = 0; lane < kLanes; ++lane) row.segments[lane] = {0, lane, 2, lane, lane};
            row.lane = static_cast<std::uint32_t>(r % kLanes);
            graph.rows.push_back(std::move(row));
        }
        benchmark::DoNotOptimize(graph.rows.data());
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
