#pragma once
// Filling a test repository from a git fast-import stream, the fast way to make long histories.

#include <filesystem>
#include <string>

namespace tesk::testing {

// Feeds `stream` to `git fast-import` in the repository at `root`; throws std::runtime_error with
// git's message when it fails.
void import_fast_import_stream(const std::filesystem::path& root, const std::string& stream);

}  // namespace tesk::testing
