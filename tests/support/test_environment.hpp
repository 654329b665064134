#pragma once
// The process-wide environment every test and benchmark runs in: its own HOME with a fixed global
// Git configuration, no system configuration, UTC and the C locale, so fixtures are deterministic.

#include <filesystem>

namespace tesk::testing {

// Sets up the environment once; call before any thread starts. Returns the private HOME.
const std::filesystem::path& install_test_environment();

}  // namespace tesk::testing
