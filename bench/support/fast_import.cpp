/*
 * Turns a fast-import stream held in memory into a git repository on disk, and ends the process
 * when a git command fails. import_repository sets up the test environment, runs init, writes the
 * stream to a file beside the new folder and lets git read it through a shell. Callers can
 * therefore use the returned path without checking for an error.
 */
#include "support/fast_import.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/process/process.hpp"
#include "support/git_repo.hpp"
#include "support/test_environment.hpp"

namespace tesk::bench {

void die_generating(std::string_view what, const std::string& message) {
    // A string_view need not end in a null byte, so the precision passes its length.
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(what.size()), what.data(), message.c_str());
    std::exit(2);
}

void run_git_or_die(std::string_view what, const std::vector<std::string>& args, const std::filesystem::path& dir) {
    const auto result = testing::run_git_raw(args, dir);
    if (result.status != 0) die_generating(what, fmt::format("git {} failed: {}", args.front(), result.err));
}

std::filesystem::path import_repository(std::string_view what, const std::filesystem::path& parent,
                                        const std::string& stream) {
    testing::install_test_environment();
    const auto root = parent / "repo";
    run_git_or_die(what, {"init", "-q", "--initial-branch=main", root.string()}, parent);
    const auto stream_path = parent / "stream.fi";
    {
        std::ofstream out(stream_path, std::ios::binary);
        out << stream;
        if (!out) die_generating(what, "cannot write the fast-import stream");
    }
    // fast-import reads only standard input, which the process runner keeps on the null device; a
    // fixed shell line feeds the file (its path is an argument, never part of the script).
    platform::ProcessRequest request;
    request.program = "sh";
    // After the script, sh -c takes the first argument as $0 and the next as $1, so the extra "sh"
    // is there to put the path in $1.
    request.arguments = {"-c", "exec git fast-import --quiet < \"$1\"", "sh", stream_path.string()};
    request.environment = platform::Environment::inherit();
    request.working_directory = root;
    const auto imported = platform::run_process(request);
    if (!imported) die_generating(what, "cannot start git fast-import: " + imported.error());
    if (imported->status != 0) die_generating(what, "git fast-import failed: " + imported->stderr_bytes);
    std::filesystem::remove(stream_path);
    return root;
}

}  // namespace tesk::bench
