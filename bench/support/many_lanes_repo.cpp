/*
 * Settles on one repository path at the first call and returns that same path from then on,
 * generating a repository only when the environment names none.
 */
#include "support/many_lanes_repo.hpp"

#include <cstdlib>
#include <string_view>

#include "support/fast_import.hpp"
#include "support/many_lanes_history.hpp"
#include "support/temp_dir.hpp"

namespace tesk::bench {
namespace {

constexpr std::string_view kWhat = "many-lane bench repository";

std::filesystem::path generate(const std::filesystem::path& parent) {
    const auto root = import_repository(
        kWhat, parent, testing::many_lanes_fast_import({.commits = 200'000, .branches = 300, .merge_percent = 3, .seed = 1}));
    // The import fills the object store and the refs but no work tree; the reset writes main's
    // files.
    run_git_or_die(kWhat, {"reset", "-q", "--hard", "main"}, root);
    run_git_or_die(kWhat, {"gc", "-q"}, root);
    return root;
}

}  // namespace

const std::filesystem::path& many_lanes_bench_repository() {
    static const std::filesystem::path path = [] {
        // An empty value counts as unset.
        if (const char* named = std::getenv("TESK_BENCH_REPO"); named != nullptr && *named != '\0') {
            return std::filesystem::path(named);
        }
        // Static, so the folder outlives this lambda; a plain local would be destroyed on return,
        // with the path still in use.
        static testing::TempDir dir("many-lanes-bench");
        return generate(dir.path());
    }();
    return path;
}

}  // namespace tesk::bench
