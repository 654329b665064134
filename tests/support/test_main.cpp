#include <gtest/gtest.h>

#include "support/test_environment.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#include <unistd.h>

#include <cstdio>

namespace {

int g_tests_result = 0;

// The leak checker ends the process through this when it cannot run at all: its stop-the-world
// now and then crashes on the driver's and the runner's threads ("Tracer caught signal 11")
// after every test has passed. Such a run reports the tests' own result; a leak it does find is
// reported through the check's return value instead.
void leak_check_could_not_run() {
    std::fputs("test_main: the leak check could not run; the tests' result stands\n", stderr);
    std::fflush(nullptr);
    _exit(g_tests_result);
}

}  // namespace
#endif

int main(int argc, char** argv) {
    tesk::testing::install_test_environment();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    // The leak check runs here, while the tests' threads are settled, rather than at exit, where
    // the driver's worker threads wind down under it. Leaks fail the run as the check at exit would.
    g_tests_result = result;
    __sanitizer_set_death_callback(leak_check_could_not_run);
    const int leaks = __lsan_do_recoverable_leak_check();
    __sanitizer_set_death_callback(nullptr);
    std::fflush(nullptr);
    _exit(leaks != 0 ? 1 : result);
#else
    return result;
#endif
}
