/*
 * Checks which environment variable decides the local data folder. Each table row supplies a small
 * environment as a map, the test wraps it in a lookup function, and the folder returned is
 * compared with the row's expectation. The rows show the order LOCALAPPDATA, XDG_DATA_HOME, HOME,
 * with empty and relative values passed over.
 */
#include "platform/paths/app_data.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace tesk::platform {
namespace {

struct Case {
    // Becomes the test's name suffix, so it must be unique and use characters that GoogleTest
    // accepts.
    const char* name;
    std::map<std::string, std::string> env;
    std::optional<std::string> expected;
};

class AppDataTest : public ::testing::TestWithParam<Case> {};

TEST_P(AppDataTest, PicksTheFirstAbsoluteFolder) {
    const Case& c = GetParam();
    // A variable set to an empty string is returned as such, distinct from an unset one.
    const auto lookup = [&](std::string_view name) -> std::optional<std::string> {
        const auto found = c.env.find(std::string(name));
        if (found == c.env.end()) return std::nullopt;
        return found->second;
    };
    const auto folder = local_app_data_folder(lookup);
    if (c.expected) {
        ASSERT_TRUE(folder.has_value());
        EXPECT_EQ(folder->string(), *c.expected);
    } else {
        EXPECT_FALSE(folder.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Environment, AppDataTest,
    ::testing::Values(
        Case{"localappdata", {{"LOCALAPPDATA", "/l"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/l"},
        Case{"xdg_when_localappdata_empty", {{"LOCALAPPDATA", ""}, {"XDG_DATA_HOME", "/x"}}, "/x"},
        Case{"xdg_when_localappdata_relative", {{"LOCALAPPDATA", "rel"}, {"XDG_DATA_HOME", "/x"}}, "/x"},
        Case{"home_when_xdg_relative", {{"XDG_DATA_HOME", "data"}, {"HOME", "/h"}}, "/h/.local/share"},
        Case{"home_only", {{"HOME", "/h"}}, "/h/.local/share"},
        Case{"relative_home", {{"HOME", "h"}}, std::nullopt},
        Case{"nothing", {}, std::nullopt}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tesk::platform
