#include <gtest/gtest.h>

#include "support/test_environment.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv) {
    tesk::testing::install_test_environment();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    // The leak check runs here, while every thread of the process is settled, rather than at exit,
    // where the driver's worker threads wind down under the checker's stop-the-world and have
    // crashed it now and then. It ends the process when it finds a leak, as the check at exit would.
    __lsan_do_leak_check();
#endif
    return result;
}
