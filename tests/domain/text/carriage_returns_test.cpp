/*
 * Runs overwritten_lines over a table of texts and checks that only what follows the last
 * overwriting carriage return of a line is kept.
 */
#include "domain/text/carriage_returns.hpp"

#include <gtest/gtest.h>

namespace tesk::domain::text {
namespace {

TEST(CarriageReturns, EachLineShowsWhatFollowsItsLastCarriageReturn) {
    struct Case {
        const char* name;
        std::string_view text;
        std::string_view shown;
    };
    // Carriage returns at the very end of a line overwrite nothing: "done\r\r" stays "done". Text
    // before an earlier one is dropped whole, not covered letter by letter, so "Counting
    // 100%\rdone." leaves no "ing 100%" behind.
    const Case cases[] = {
        {"progress then an error", "Rebasing (1/2)\rRebasing (2/2)\rerror: could not apply", "error: could not apply"},
        {"progress ending its line", "Rebasing (1/2)\rRebasing (2/2)\r\nerror: x", "Rebasing (2/2)\nerror: x"},
        {"crlf endings keep their lines", "one\r\ntwo\r\n", "one\ntwo\n"},
        {"carriage returns ending the text", "done\r\r", "done"},
        {"a later line is shorter", "Counting 100%\rdone.\n", "done.\n"},
        {"a line of carriage returns alone", "a\n\r\r\nb", "a\n\nb"},
        {"empty lines stay", "\n\n", "\n\n"},
        {"no carriage return", "plain\ntext", "plain\ntext"},
        {"empty", "", ""},
        {"text outside ASCII", "Zo\xC3\xAB 1\rZo\xC3\xAB 2", "Zo\xC3\xAB 2"},
    };
    for (const auto& c : cases) EXPECT_EQ(overwritten_lines(c.text), c.shown) << c.name;
}

}  // namespace
}  // namespace tesk::domain::text
