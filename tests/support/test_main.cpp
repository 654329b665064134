#include <gtest/gtest.h>

#include "support/test_environment.hpp"

int main(int argc, char** argv) {
    tesk::testing::install_test_environment();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
