/*
 * Compares a full repository snapshot read with the bare cost of the git commands behind it. The
 * second benchmark observes one real read to record its commands and then replays them, so its
 * list follows whatever read_repository runs. The gap between the two results is the work done
 * around git.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "infrastructure/git_cli/git_runner.hpp"
#include "infrastructure/git_cli/snapshot_reader.hpp"
#include "support/generated_repo.hpp"

namespace {

namespace git_cli = tesk::infrastructure::git_cli;

// The whole snapshot read: every git run, the parsing and the marker checks.
void BM_ReadRepository(benchmark::State& state) {
    const auto& repo = tesk::bench::bench_repository();
    std::size_t references = 0;
    for (auto _ : state) {
        auto snapshot = git_cli::read_repository(repo);
        if (!snapshot) {
            state.SkipWithError(snapshot.error().c_str());
            return;
        }
        references = snapshot->references.size();
        benchmark::DoNotOptimize(snapshot);
    }
    state.counters["references"] = static_cast<double>(references);
}
BENCHMARK(BM_ReadRepository)->Unit(benchmark::kMillisecond);

// The floor under the read: the same git command lines through the same runner, output discarded.
void BM_ReadRepository_GitOnly(benchmark::State& state) {
    const auto& repo = tesk::bench::bench_repository();
    std::vector<std::pair<std::filesystem::path, std::vector<std::string>>> commands;
    // Copies the directory and arguments, since the replay uses them long after the observed call
    // has returned.
    const git_cli::GitCommandObserver record = [&](const std::filesystem::path& dir,
                                                   const std::vector<std::string>& args) {
        commands.emplace_back(dir, args);
    };
    git_cli::observe_git_commands(&record);
    auto snapshot = git_cli::read_repository(repo);
    // Must be cleared before the replay: the observer would append to commands while the loop
    // walks over it. It is also registered by address, and record ends with this function.
    git_cli::observe_git_commands(nullptr);
    if (!snapshot) {
        state.SkipWithError(snapshot.error().c_str());
        return;
    }
    for (auto _ : state) {
        for (const auto& [dir, args] : commands) {
            auto output = git_cli::git_command(dir, args);
            benchmark::DoNotOptimize(output);
        }
    }
    // Counts the commands of one snapshot read, not those of all iterations.
    state.counters["git_runs"] = static_cast<double>(commands.size());
}
BENCHMARK(BM_ReadRepository_GitOnly)->Unit(benchmark::kMillisecond);

}  // namespace
