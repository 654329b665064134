#pragma once
// What both generated benchmark repositories share: running git with the generator's failure
// rule, and making a repository from a fast-import stream.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tesk::bench {

// Ends the process with "<what>: <message>" on standard error (exit code 2).
[[noreturn]] void die_generating(std::string_view what, const std::string& message);

// Runs git in `dir`; a failure ends the process.
void run_git_or_die(std::string_view what, const std::vector<std::string>& args, const std::filesystem::path& dir);

// Creates `parent/repo` with main as its initial branch and imports `stream` into it. Returns the
// repository's folder.
std::filesystem::path import_repository(std::string_view what, const std::filesystem::path& parent,
                                        const std::string& stream);

}  // namespace tesk::bench
