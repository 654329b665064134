/*
 * Turns a fast-import stream into a repository on disk: git init runs first, then the import into
 * the folder it made. A failed git run or an exception from the import goes to die_generating, so
 * a caller never gets the path of a half-made repository.
 */
#include "support/fast_import.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "support/git_repo.hpp"
#include "support/fast_import_stream.hpp"
#include "support/test_environment.hpp"

namespace tesk::bench {

void die_generating(std::string_view what, const std::string& message) {
    // A string_view need not end in a null byte, so its length goes in as the precision, which
    // printf takes as an int.
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(what.size()), what.data(), message.c_str());
    std::exit(2);
}

void run_git_or_die(std::string_view what, const std::vector<std::string>& args, const std::filesystem::path& dir) {
    const auto result = testing::run_git_raw(args, dir);
    // args must not be empty: its first element, the subcommand, names the failed run.
    if (result.status != 0) die_generating(what, fmt::format("git {} failed: {}", args.front(), result.err));
}

std::filesystem::path import_repository(std::string_view what, const std::filesystem::path& parent,
                                        const std::string& stream) {
    testing::install_test_environment();
    const auto root = parent / "repo";
    run_git_or_die(what, {"init", "-q", "--initial-branch=main", root.string()}, parent);
    try {
        testing::import_fast_import_stream(root, stream);
    } catch (const std::exception& error) {
        die_generating(what, error.what());
    }
    return root;
}

}  // namespace tesk::bench
