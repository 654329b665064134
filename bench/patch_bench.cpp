/*
 * Measures the path of a large patch from git to the models the diff panes use. Two benchmarks
 * work in memory on one generated text, first parsing it into lines and then pairing those lines
 * into split rows, and they report heap growth next to speed. The other two read a patch of the
 * same shape from a temporary repository, with and without parsing, so their difference is the
 * cost of the parser. Text and repository are function-local statics, built on first use and
 * shared by the benchmarks that need them.
 */
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <string>

#include "domain/diff/diff_line_classifier.hpp"
#include "domain/split_diff/split_diff.hpp"
#include "infrastructure/git_cli/commit_details_reader.hpp"
#include "patch_fixture.hpp"
#include "support/git_repo.hpp"

namespace {

using namespace tesk;

// Bytes the heap hands out right now, small blocks and mapped ones.
std::size_t heap_in_use() {
    // A block large enough to get its own mapping is counted in hblkhd and not in uordblks, so the
    // big line and row arrays would be missed without the sum.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

const std::string& patch_text() {
    static const std::string text = bench::generated_patch();
    return text;
}

std::size_t count_changed(const std::vector<domain::DiffLine>& lines) {
    std::size_t changed = 0;
    for (const auto& line : lines) {
        // The conditional binds more loosely than ||, so the whole kind test picks 1 or 0.
        changed += line.kind == domain::DiffLineKind::Added || line.kind == domain::DiffLineKind::Removed ? 1 : 0;
    }
    return changed;
}

// Splitting a decoded patch into lines and classifying them (the DiffLine list is the model the
// unified pane keeps).
void BM_ClassifyPatch(benchmark::State& state) {
    // Fetched before the heap baseline is taken: the first call allocates the whole text, which
    // would otherwise be counted as part of the model.
    const std::string& text = patch_text();
    const std::size_t before = heap_in_use();
    std::size_t changed = 0;
    std::size_t model = 0;
    {
        const auto lines = domain::parse_patch_lines(text);
        // Read while the lines are still alive, so spare vector capacity counts too. The enclosing
        // block then frees them before the timed loop starts.
        model = heap_in_use() - before;
        changed = count_changed(lines);
    }
    for (auto _ : state) {
        auto lines = domain::parse_patch_lines(text);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["model_bytes_per_patch_byte"] = static_cast<double>(model) / static_cast<double>(text.size());
    state.counters["changed_lines"] = static_cast<double>(changed);
    state.counters["patch_mb"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ClassifyPatch)->Unit(benchmark::kMillisecond);

// The side-by-side rows over the classified lines; the model counter covers the lines and the
// rows together, since the rows refer into the lines.
void BM_BuildSplitDiff(benchmark::State& state) {
    const std::string& text = patch_text();
    const std::size_t before = heap_in_use();
    const auto lines = domain::parse_patch_lines(text);
    // Splits the heap growth in two: what came before this point belongs to the lines, what comes
    // after it to the rows.
    const std::size_t after_lines = heap_in_use();
    std::size_t rows_bytes = 0;
    {
        const auto split = domain::build_split_rows(lines);
        rows_bytes = heap_in_use() - after_lines;
        benchmark::DoNotOptimize(split.rows.data());
    }
    for (auto _ : state) {
        auto split = domain::build_split_rows(lines);
        benchmark::DoNotOptimize(split.rows.data());
    }
    // The input here is the line list, yet the rate is given per byte of patch text, which makes
    // it comparable with BM_ClassifyPatch.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    const double patch_bytes = static_cast<double>(text.size());
    // With a 40 MB patch, 80 MB of lines and 20 MB of rows, this counter would be 2.5 and the
    // rows-only counter 0.5.
    state.counters["model_bytes_per_patch_byte"] = static_cast<double>(after_lines - before + rows_bytes) / patch_bytes;
    state.counters["rows_bytes_per_patch_byte"] = static_cast<double>(rows_bytes) / patch_bytes;
}
BENCHMARK(BM_BuildSplitDiff)->Unit(benchmark::kMillisecond);

// A repository whose last commit rewrites one large file into that patch shape; made once per
// process in a temporary folder.
struct PatchRepository {
    testing::GitRepo repo;
    domain::Commit commit;
    // The path has to match the one that both commits in the constructor write.
    domain::ChangedFile file{"big.cpp", std::nullopt, domain::ChangeKind::Modified};

    PatchRepository() {
        repo.commit("Old", {{"big.cpp", bench::patch_file_version(false)}});
        // Taken before the second commit moves the head, since the new commit needs the old one as
        // its parent.
        const std::string parent = repo.head();
        commit.id = repo.commit("New", {{"big.cpp", bench::patch_file_version(true)}});
        commit.parents = {parent};
    }
};

// The callers fetch the fixture ahead of their timed loops, so creating the two commits is not
// measured.
const PatchRepository& patch_repository() {
    static const PatchRepository fixture;
    return fixture;
}

void BM_ReadFilePatch(benchmark::State& state) {
    const PatchRepository& fixture = patch_repository();
    std::size_t lines = 0;
    for (auto _ : state) {
        auto patch = infrastructure::git_cli::read_file_patch(fixture.repo.root(), fixture.commit, fixture.file);
        if (!patch) {
            state.SkipWithError(patch.error().c_str());
            return;
        }
        lines = patch->size();
        benchmark::DoNotOptimize(patch->data());
    }
    state.counters["lines"] = static_cast<double>(lines);
}
// Wall time is used because the work of the git process does not show up in this process's own CPU
// time.
BENCHMARK(BM_ReadFilePatch)->Unit(benchmark::kMillisecond)->UseRealTime();

// The identical git command with its output dropped: what reading costs before any parsing.
void BM_ReadFilePatch_GitOnly(benchmark::State& state) {
    const PatchRepository& fixture = patch_repository();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto raw = infrastructure::git_cli::run_file_patch(fixture.repo.root(), fixture.commit, fixture.file);
        if (!raw) {
            state.SkipWithError(raw.error().c_str());
            return;
        }
        bytes = raw->size();
        benchmark::DoNotOptimize(raw->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["patch_mb"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_ReadFilePatch_GitOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
