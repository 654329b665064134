/*
 * Runs a table of command lines through the option parser and compares every resulting field with
 * the expected one. Each row holds the arguments, whether the environment disables the session,
 * and the values the parser must return. Together the rows fix which single argument is examined:
 * the first one, or the one after a leading "--no-session".
 */
#include "main/launch_options.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tesk::main {
namespace {

// One table row. The name becomes part of the test's name, so it must be unique and use only
// letters, digits and underscores.
struct Case {
    const char* name;
    std::vector<std::string> arguments;
    // Passed as the parser's second argument. When true, no_session is expected to be true even
    // without the flag.
    bool session_env;
    // Takes the examined argument as written unless it parsed as an update number, so "--empty"
    // and "--startup-check" are expected here too.
    std::optional<std::string> repository_arg;
    std::optional<std::uint32_t> after_update;
    // False only in rows whose examined argument is exactly "--empty" or "--startup-check".
    bool open_last;
    bool no_session;
    bool startup_check;
};

class LaunchOptionsTest : public ::testing::TestWithParam<Case> {};

TEST_P(LaunchOptionsTest, ParsesTheExaminedArgument) {
    const Case& c = GetParam();
    const LaunchOptions options = parse_launch_options(c.arguments, c.session_env);
    EXPECT_EQ(options.repository_arg, c.repository_arg);
    EXPECT_EQ(options.after_update, c.after_update);
    EXPECT_EQ(options.open_last, c.open_last);
    EXPECT_EQ(options.no_session, c.no_session);
    EXPECT_EQ(options.startup_check, c.startup_check);
    // Checked with ASSERT because the next line dereferences it. The flag must exist and start out
    // false, since parsing alone starts nothing.
    ASSERT_NE(options.started, nullptr);
    EXPECT_FALSE(*options.started);
}

// A std::string, so that kAfter + "42" joins the texts; two literals cannot be added.
const std::string kAfter = "--after-update=";

// The number must fit 32 bits: 4294967295 is accepted, while 4294967296 falls back to
// repository_arg with its whole text. One plus sign and leading zeros are allowed, so "+42" gives
// 42 and "007" gives 7, but a sign alone, a minus or trailing letters make the argument plain
// text. After "--no-session" the update form is not recognised, so "--after-update=42" stays text
// there. Flags match exactly: other case or a trailing blank makes them ordinary text.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, LaunchOptionsTest,
    ::testing::Values(
        Case{"no_arguments", {}, false, std::nullopt, std::nullopt, true, false, false},
        Case{"no_arguments_session_disabled", {}, true, std::nullopt, std::nullopt, true, true, false},
        Case{"repository_path", {"/src/repo"}, false, "/src/repo", std::nullopt, true, false, false},
        Case{"after_update", {kAfter + "42"}, false, std::nullopt, 42u, true, false, false},
        Case{"after_update_session_from_env", {kAfter + "42"}, true, std::nullopt, 42u, true, true, false},
        Case{"after_update_plus", {kAfter + "+42"}, false, std::nullopt, 42u, true, false, false},
        Case{"after_update_leading_zeros", {kAfter + "007"}, false, std::nullopt, 7u, true, false, false},
        Case{"after_update_max", {kAfter + "4294967295"}, false, std::nullopt, 4294967295u, true, false, false},
        Case{"after_update_alone", {kAfter}, false, kAfter, std::nullopt, true, false, false},
        Case{"after_update_lone_plus", {kAfter + "+"}, false, kAfter + "+", std::nullopt, true, false, false},
        Case{"after_update_lone_minus", {kAfter + "-"}, false, kAfter + "-", std::nullopt, true, false, false},
        Case{"after_update_negative", {kAfter + "-1"}, false, kAfter + "-1", std::nullopt, true, false, false},
        Case{"after_update_double_plus", {kAfter + "++1"}, false, kAfter + "++1", std::nullopt, true, false, false},
        Case{"after_update_overflow", {kAfter + "4294967296"}, false, kAfter + "4294967296", std::nullopt, true,
             false, false},
        Case{"after_update_trailing_letter", {kAfter + "12a"}, false, kAfter + "12a", std::nullopt, true, false,
             false},
        Case{"after_update_later_arguments_ignored", {kAfter + "5", "--empty"}, false, std::nullopt, 5u, true,
             false, false},
        Case{"no_session_alone", {"--no-session"}, false, std::nullopt, std::nullopt, true, true, false},
        Case{"no_session_then_path", {"--no-session", "/src/repo"}, false, "/src/repo", std::nullopt, true, true,
             false},
        Case{"no_session_then_after_update", {"--no-session", kAfter + "42"}, false, kAfter + "42", std::nullopt,
             true, true, false},
        Case{"no_session_twice", {"--no-session", "--no-session"}, false, "--no-session", std::nullopt, true, true,
             false},
        Case{"no_session_then_empty", {"--no-session", "--empty"}, false, "--empty", std::nullopt, false, true,
             false},
        Case{"no_session_then_startup_check", {"--no-session", "--startup-check"}, false, "--startup-check",
             std::nullopt, false, true, true},
        Case{"no_session_third_argument_ignored", {"--no-session", "/a", "/b"}, false, "/a", std::nullopt, true,
             true, false},
        Case{"empty", {"--empty", "/src/repo"}, false, "--empty", std::nullopt, false, false, false},
        Case{"startup_check", {"--startup-check", "--empty"}, false, "--startup-check", std::nullopt, false, false,
             true},
        Case{"empty_other_case", {"--EMPTY"}, false, "--EMPTY", std::nullopt, true, false, false},
        Case{"startup_check_trailing_blank", {"--startup-check "}, false, "--startup-check ", std::nullopt, true,
             false, false},
        Case{"no_session_other_case", {"--No-Session"}, true, "--No-Session", std::nullopt, true, true, false},
        Case{"path_after_path_ignored", {"/a", "--no-session"}, false, "/a", std::nullopt, true, false, false}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tesk::main
