/*
 * Checks that taking the character type from the environment leaves number formatting alone. One
 * session state is written to JSON before and after the switch, and the two texts must match byte
 * for byte. The locale and LC_ALL belong to the whole process, so the test captures its results
 * first, puts both back, and only then makes the assertions about the switched state.
 */
#include "main/character_locale.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "infrastructure/session_store/session_json.hpp"
#include "support/decimal_comma_locale.hpp"

namespace tesk::main {
namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

// With a German locale in the environment, only the character type follows it: numbers keep the
// decimal point, and the session text is the one written in the C locale.
TEST(AdoptCharacterLocale, TakesOnlyTheCharacterTypeFromTheEnvironment) {
    std::string why;
    const auto german = testing::decimal_comma_locale(&why);
    if (!german) GTEST_SKIP() << why;
    domain::SessionState state;
    // The fractions in -0.5 and 2.5e-7 are what would expose a decimal comma in the written text.
    state.window = domain::WindowPlacement{-0.5f, 1200.0f, 100000.0f, 2.5e-7f, domain::WindowMode::Maximized};
    const auto in_c = infrastructure::session_store::write_session_json(state);
    ASSERT_TRUE(in_c) << in_c.error();

    const auto old_all = variable("LC_ALL");
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ::setenv("LC_ALL", german->c_str(), 1);
    adopt_character_locale();
    const std::string ctype = std::setlocale(LC_CTYPE, nullptr);
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
    const std::string point = std::localeconv()->decimal_point;
    const auto in_german = infrastructure::session_store::write_session_json(state);
    std::setlocale(LC_ALL, before.c_str());
    restore("LC_ALL", old_all);

    EXPECT_EQ(ctype, *german);
    EXPECT_EQ(numeric, "C");
    EXPECT_EQ(point, ".");
    ASSERT_TRUE(in_german) << in_german.error();
    EXPECT_EQ(*in_german, *in_c);
}

}  // namespace
}  // namespace tesk::main
