/*
 * Checks how text becomes positioned glyphs, how composed lines are kept in a bounded atlas, and
 * how wrapped or cut layouts come out. The fixture gives its tests a new text system, whose shaped
 * lines carry the face, glyph id, advance and byte offset that the assertions read. The atlas test
 * feeds such lines into a small atlas of its own until it is full. The layout test runs the cached
 * layouter against a plain reference on the same text system and expects equal results.
 */
#include <gtest/gtest.h>

#include "platform/text/font_text_system.hpp"
#include "support/ui/text_layout_reference.hpp"
#include "ui/text_layout.hpp"

namespace tesk::platform::text {
namespace {

class TextSystemTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use m_text without
    // checking it.
    void SetUp() override {
        auto text = FontTextSystem::create();
        ASSERT_TRUE(text) << text.error();
        m_text = std::move(*text);
    }
    std::unique_ptr<FontTextSystem> m_text;
};

TEST_F(TextSystemTest, InterfaceFamiliesResolveToTheInstalledSansAndMonospace) {
    struct Case {
        const char* family;
        bool monospace;
    };
    for (const auto& c : {Case{"Segoe UI", false}, Case{"Consolas", true}}) {
        auto& fonts = m_text->fonts();
        const auto file = fonts.face_file(fonts.primary_face(FontKey{c.family}));
        // Both sides are booleans, so this works in both directions: Consolas must resolve to a
        // file with "Mono" in its name, and Segoe UI must not.
        EXPECT_EQ(file.find("Mono") != std::string::npos, c.monospace) << c.family << " → " << file;
        EXPECT_FALSE(file.empty()) << c.family;
    }
    // Monospace: every character advances alike.
    const auto line = m_text->shape_line("iiWW", {"Consolas", 13, ui::FontWeight::Normal});
    ASSERT_EQ(line.glyphs.size(), 4u);
    EXPECT_FLOAT_EQ(line.glyphs[0].advance, line.glyphs[3].advance);
    const auto sans = m_text->shape_line("iiWW", {"Segoe UI", 13, ui::FontWeight::Normal});
    // The same text in a proportional face has a narrow i and a wide W, which shows that the
    // equality above comes from the face and not from the shaping.
    EXPECT_LT(sans.glyphs[0].advance, sans.glyphs[3].advance);
}

TEST_F(TextSystemTest, CharactersMissingFromTheFamilyFallBackPerCharacter) {
    const auto line = m_text->shape_line("a✓б", {"Segoe UI", 16, ui::FontWeight::Normal});
    ASSERT_EQ(line.glyphs.size(), 3u);
    // The check mark comes from another face than the Latin and Cyrillic letters.
    EXPECT_EQ(line.glyphs[0].font_index, line.glyphs[2].font_index);
    EXPECT_NE(line.glyphs[1].font_index, line.glyphs[0].font_index);
    for (const auto& glyph : line.glyphs) EXPECT_NE(glyph.glyph_id, 0u) << "no missing-glyph boxes";
    // Clusters are byte offsets of the original text.
    EXPECT_EQ(line.glyphs[1].byte_index, 1u);
    // The letter a takes one byte and the check mark three in UTF-8, so the last letter starts at
    // byte 1 + 3 = 4, although it is the third character.
    EXPECT_EQ(line.glyphs[2].byte_index, 4u);
}

TEST_F(TextSystemTest, CaptionGlyphsBecomeVectorIconsOfOneEm) {
    const auto line = m_text->shape_line("\uE921\uE922\uE923\uE8BB", {"Segoe MDL2 Assets", 10, ui::FontWeight::Normal});
    ASSERT_EQ(line.glyphs.size(), 4u);
    const std::uint32_t code_points[] = {0xE921, 0xE922, 0xE923, 0xE8BB};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(line.glyphs[i].font_index, kIconFontIndex);
        // For icons the glyph id is the code point itself, not an index into a font file. At size
        // 10 the four icons start at 0, 10, 20 and 30, and the line is 40 wide.
        EXPECT_EQ(line.glyphs[i].glyph_id, code_points[i]);
        EXPECT_FLOAT_EQ(line.glyphs[i].advance, 10);
        EXPECT_FLOAT_EQ(line.glyphs[i].x, 10.0f * static_cast<float>(i));
    }
    EXPECT_FLOAT_EQ(line.width, 40);
}

TEST_F(TextSystemTest, WidthsAddUpAndScaleWithTheSize) {
    const ui::Font small{"Segoe UI", 10, ui::FontWeight::Normal};
    const ui::Font large{"Segoe UI", 20, ui::FontWeight::Normal};
    const auto a = m_text->shape_line("Hello, ", small);
    const auto b = m_text->shape_line("world", small);
    const auto ab = m_text->shape_line("Hello, world", small);
    EXPECT_NEAR(ab.width, a.width + b.width, 0.5f);  // kerning across the join at most
    // The tolerance of a thousandth leaves no room for advances rounded to whole pixels at each
    // size.
    EXPECT_NEAR(m_text->shape_line("Hello, world", large).width, 2 * ab.width, 1e-3f);
    const auto metrics = m_text->metrics(small);
    EXPECT_GT(metrics.ascent, 7);
    EXPECT_GT(metrics.descent, 1);
    EXPECT_EQ(m_text->shape_line("", small).width, 0);
    // Bold is a different face with wider letters.
    EXPECT_GT(m_text->shape_line("Hello, world", {"Segoe UI", 10, ui::FontWeight::Bold}).width, ab.width);
}

}  // namespace
}  // namespace tesk::platform::text

namespace tesk::platform::text {
namespace {

TEST(GlyphAtlasLines, AFullAtlasStartsAfreshAtTheNextFrame) {
    auto text = FontTextSystem::create();
    ASSERT_TRUE(text);
    // An atlas apart from the text system's own, starting at 128 and limited to 256, so that a
    // short loop of small lines can fill it.
    GlyphAtlas atlas((*text)->fonts(), 128, 256);
    const ui::Font font{"Segoe UI", 13, ui::FontWeight::Normal};
    auto shaped = [&](const std::string& s) { return (*text)->shape_line(s, font); };

    const auto first = atlas.line(shaped("commit 0"), 13, 0);
    ASSERT_TRUE(first);
    EXPECT_GT(first->width, 30);
    EXPECT_EQ(atlas.line(shaped("commit 0"), 13, 0)->x, first->x) << "a line is composed once";
    const auto generation = atlas.generation();
    // Counting starts at 1 because "commit 0" is already placed. A new number makes a new text, so
    // the loop cannot be kept going by lines found in the atlas, and it ends at the first refusal.
    int placed = 1;
    while (atlas.line(shaped("commit " + std::to_string(placed)), 13, 0)) ++placed;
    EXPECT_GT(placed, 20) << "it grew to its largest size first";
    EXPECT_EQ(atlas.size(), 256);
    // Room comes back with the new frame: the generation has passed the one noted earlier, and the
    // first text can be placed again.
    atlas.begin_frame();
    EXPECT_GT(atlas.generation(), generation);
    EXPECT_TRUE(atlas.line(shaped("commit 0"), 13, 0));

    // A line wider than the largest atlas is refused without emptying it.
    const auto before = atlas.generation();
    // Two hundred wide letters at size 13 are far wider than 256 pixels, so emptying the atlas
    // could not help. The unchanged generation after the next begin_frame shows that this refusal
    // does not cause a fresh start.
    EXPECT_FALSE(atlas.line(shaped(std::string(200, 'W')), 13, 0));
    atlas.begin_frame();
    EXPECT_EQ(atlas.generation(), before);
}

// Real shaping merges characters into clusters and runs right to left; the cached, linear
// layout must break and cut such lines exactly where the straightforward one does.
TEST_F(TextSystemTest, LayoutOfShapedScriptsMatchesTheStraightforwardLayout) {
    // A letter followed by a combining accent is two code points but one visible character, so a
    // break must not fall between them. The other texts add changes of direction, ligatures, and
    // an emoji with a skin tone modifier.
    const std::vector<std::string> texts{
        "Cafe\u0301 na\u0308ive re\u0301sume\u0301 with combining marks and more words to wrap",
        "English then \u0627\u0644\u0639\u0631\u0628\u064a\u0629 \u0645\u0639 \u0643\u0644\u0645\u0627\u062a then English again",
        "fi fl ffi ligatures, emoji \U0001F600\U0001F44D\U0001F3FD and \u05e2\u05d1\u05e8\u05d9\u05ea \u05d2\u05dd",
    };
    const ui::Font font{"Segoe UI", 13, ui::FontWeight::Normal};
    for (const auto& text : texts) {
        for (float width : {40.0f, 90.0f, 200.0f}) {
            for (bool truncate : {false, true}) {
                // New layouters for each of the 18 combinations of text, width and truncation, so
                // no result can come from a cache filled by an earlier one.
                ui::TextLayouter cached(*m_text);
                ui::TextLayouter reference(*m_text);
                ui::TextWrapOptions options;
                options.wrap_width = width;
                options.truncate = truncate;
                const auto difference = ui::testing::first_layout_difference(
                    cached.layout(text, font, options), ui::testing::reference_layout(reference, text, font, options));
                EXPECT_FALSE(difference) << text << " at " << width << (truncate ? " cut" : "") << ": " << *difference;
                // Uses the layouter that has just laid out the same text, so cutting is also
                // checked after earlier work has been cached.
                EXPECT_EQ(cached.truncate(text, font, width), ui::testing::reference_truncate(reference, text, font, width));
            }
        }
    }
}

}  // namespace
}  // namespace tesk::platform::text
