#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "infrastructure/git_cli/git_runner.hpp"
#include "infrastructure/git_cli/snapshot_reader.hpp"
#include "support/generated_repo.hpp"
#include "support/git_repo.hpp"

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

// A clone of the benchmark repository (its origin tracks main, the current branch) with
// `remotes` - 1 further remotes as `git remote add` writes them (a URL and a refspec): the
// snapshot's own cost should not grow with the number of remotes. Made once per count and removed
// at exit.
const std::filesystem::path& repository_with_remotes(int remotes) {
    static std::map<int, tesk::testing::GitRepo> made;
    auto found = made.find(remotes);
    if (found == made.end()) {
        auto clone = tesk::testing::GitRepo::clone(tesk::bench::bench_repository().string(), {"--shared"});
        std::string config;
        for (int i = 1; i < remotes; ++i) {
            config += fmt::format("[remote \"mirror-{0}\"]\n\turl = https://example.invalid/mirror-{0}.git\n"
                                  "\tfetch = +refs/heads/*:refs/remotes/mirror-{0}/*\n",
                                  i);
        }
        std::ofstream(clone.root() / ".git" / "config", std::ios::app) << config;
        found = made.emplace(remotes, std::move(clone)).first;
    }
    return found->second.root();
}

void BM_ReadRepositoryWithRemotes(benchmark::State& state, int remotes) {
    const auto& repo = repository_with_remotes(remotes);
    std::size_t read = 0;
    bool upstream = false;
    for (auto _ : state) {
        auto snapshot = git_cli::read_repository(repo);
        if (!snapshot) {
            state.SkipWithError(snapshot.error().c_str());
            return;
        }
        read = snapshot->remotes.size();
        upstream = snapshot->upstream.has_value();
        benchmark::DoNotOptimize(snapshot);
    }
    state.counters["remotes"] = static_cast<double>(read);
    state.counters["upstream"] = upstream ? 1 : 0;
}

[[maybe_unused]] const bool kRemoteCounts = [] {
    for (const int remotes : {1, 1000}) {
        benchmark::RegisterBenchmark(fmt::format("BM_ReadRepository/remotes:{}", remotes).c_str(),
                                     [remotes](benchmark::State& state) { BM_ReadRepositoryWithRemotes(state, remotes); })
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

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
