/*
 * Checks the conversions between UTF-16, UTF-8 and file system paths: the lossy form puts a
 * replacement character where a surrogate has no partner, and the strict form reports failure
 * instead.
 */
#include "domain/text/path_text.hpp"

#include <gtest/gtest.h>

#include <array>

namespace tesk::domain {
namespace {

// A Windows name is UTF-16: what each form of the conversion makes of its code units.
TEST(Utf16ToUtf8, PairsSurrogatesAndReplacesOrRefusesUnpairedOnes) {
    struct Case {
        const char* name;
        std::u16string units;
        std::string lossy;
        // Tells whether the strict conversion succeeds; the lossy one must succeed for the row
        // either way.
        bool has_text;
    };
    const std::array cases{
        Case{"Ascii", u"repo", "repo", true},
        Case{"TwoAndThreeBytes", u"caf\u00e9\u20ac", "caf\xC3\xA9\xE2\x82\xAC", true},
        Case{"Pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80", true},
        Case{"LoneLeading", u"a\xD83D", "a\xEF\xBF\xBD", false},
        Case{"LoneTrailing", u"\xDE00z", "\xEF\xBF\xBDz", false},
        Case{"LeadingBeforeText", u"\xD83Dx", "\xEF\xBF\xBDx", false},
        Case{"TwoLeading", u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80", false},
        Case{"Empty", u"", "", true},
    };
    // In the Pair row D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes in
    // UTF-8. In TwoLeading the first D83D is replaced alone, and the second still pairs with DE00.
    for (const Case& c : cases) {
        std::string lossy;
        EXPECT_TRUE(utf16_to_utf8(c.units, lossy, false)) << c.name;
        EXPECT_EQ(lossy, c.lossy) << c.name;
        std::string strict;
        EXPECT_EQ(utf16_to_utf8(c.units, strict, true), c.has_text) << c.name;
        // After a refusal the test makes no claim about what strict holds.
        if (c.has_text) {
            EXPECT_EQ(strict, c.lossy) << c.name;
        }
    }
}

TEST(PathToUtf8, RoundTripsTheTextOfAPath) {
    const std::string text = "/projects/caf\xC3\xA9/\xF0\x9F\x98\x80";
    EXPECT_EQ(path_to_utf8(path_from_utf8(text)), text);
    EXPECT_EQ(path_to_utf8_checked(path_from_utf8(text)), text);
}

#ifdef _WIN32
TEST(PathToUtf8, AnUnpairedSurrogateIsAnErrorNotAnException) {
    const std::filesystem::path name(std::wstring(L"a") + wchar_t(0xD800));
    EXPECT_EQ(path_to_utf8(name), "a\xEF\xBF\xBD");
    const auto checked = path_to_utf8_checked(name);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), "path contains invalid UTF-8 characters");
}
#endif

}  // namespace
}  // namespace tesk::domain
