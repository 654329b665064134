/*
 * Checks DWriteTextSystem from family names through shaped lines to glyph images. Each test gets
 * its own text system from the fixture, shapes short strings and inspects the byte positions,
 * offsets and advances of the glyphs. The last test passes the font index and glyph id of shaped
 * glyphs on to rasterize and to the atlas. The expectations allow for machines with different
 * fonts, by accepting any listed candidate family and by skipping the icon test where the real
 * icon font is present.
 */
#include <gtest/gtest.h>

#include "platform/text/windows/dwrite_text_system.hpp"

namespace tesk::platform::text {
namespace {

class DWriteTextSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto text = DWriteTextSystem::create();
        ASSERT_TRUE(text) << text.error();
        m_text = std::move(*text);
    }
    std::unique_ptr<DWriteTextSystem> m_text;
};

TEST_F(DWriteTextSystemTest, InterfaceFamiliesResolveToInstalledOnes) {
    // Where the interface's own fonts are missing (Wine), one of the stand-ins is installed.
    for (const char* family : {"Segoe UI", "Consolas"}) {
        const auto resolved = m_text->resolved_family(family);
        const auto candidates = family_candidates(family);
        bool listed = false;
        // Building the string from iterators works whatever character type the candidate uses, but
        // wide characters survive the narrowing only in ASCII names.
        for (const auto& candidate : candidates) listed = listed || std::string(candidate.begin(), candidate.end()) == resolved;
        EXPECT_TRUE(listed) << family << " → " << resolved;
    }
    const auto mono = m_text->shape_line("iiWW", {"Consolas", 13, ui::FontWeight::Normal});
    ASSERT_EQ(mono.glyphs.size(), 4u);
    EXPECT_FLOAT_EQ(mono.glyphs[0].advance, mono.glyphs[3].advance);
    const auto sans = m_text->shape_line("iiWW", {"Segoe UI", 13, ui::FontWeight::Normal});
    ASSERT_EQ(sans.glyphs.size(), 4u);
    EXPECT_LT(sans.glyphs[0].advance, sans.glyphs[3].advance);
}

TEST_F(DWriteTextSystemTest, LatinAndCyrillicShapeWithBytePositionsOfTheirCharacters) {
    struct Case {
        const char* text;
        std::vector<std::uint32_t> bytes;  // of each glyph's cluster
    };
    // Cyrillic letters take two bytes in UTF-8. In "a б c" the letter "б" starts at byte 2, so the
    // space after it is at 4 and "c" at 5.
    const Case cases[] = {
        {"abc", {0, 1, 2}},
        {"Привет", {0, 2, 4, 6, 8, 10}},
        {"a б c", {0, 1, 2, 4, 5}},
    };
    for (const auto& c : cases) {
        const auto line = m_text->shape_line(c.text, {"Segoe UI", 16, ui::FontWeight::Normal});
        // One glyph per character is required here, which also keeps c.bytes[i] in range in the
        // loop below.
        ASSERT_EQ(line.glyphs.size(), c.bytes.size()) << c.text;
        // A running pen position: each glyph must start where the advances before it end, and the
        // line width must equal their full sum.
        float x = 0;
        for (std::size_t i = 0; i < line.glyphs.size(); ++i) {
            EXPECT_EQ(line.glyphs[i].byte_index, c.bytes[i]) << c.text << " glyph " << i;
            EXPECT_NE(line.glyphs[i].glyph_id, 0u) << c.text << ": no missing-glyph boxes";
            EXPECT_NEAR(line.glyphs[i].x, x, 0.01f) << c.text;
            x += line.glyphs[i].advance;
        }
        EXPECT_NEAR(line.width, x, 0.01f) << c.text;
        EXPECT_GT(line.width, 0) << c.text;
        // Carets: the start of each character, the width at the end.
        EXPECT_FLOAT_EQ(line.x_for_index(0), 0);
        EXPECT_NEAR(line.x_for_index(line.text.size()), line.width, 0.01f);
    }
}

TEST_F(DWriteTextSystemTest, MetricsScaleWithTheSize) {
    const auto small = m_text->metrics({"Segoe UI", 10, ui::FontWeight::Normal});
    const auto large = m_text->metrics({"Segoe UI", 20, ui::FontWeight::Normal});
    EXPECT_GT(small.ascent, 5);
    EXPECT_GT(small.descent, 0);
    // Metrics grow linearly with the size, without rounding to whole pixels.
    EXPECT_NEAR(large.ascent, 2 * small.ascent, 0.01f);
    EXPECT_NEAR(large.line_height(), 2 * small.line_height(), 0.02f);
}

TEST_F(DWriteTextSystemTest, CaptionGlyphsWithoutTheIconFontBecomeVectorIcons) {
    const auto line = m_text->shape_line("\uE921\uE922\uE923\uE8BB", {"Segoe MDL2 Assets", 10, ui::FontWeight::Normal});
    ASSERT_EQ(line.glyphs.size(), 4u);
    // With the real icon font installed the glyphs come from that font, so the fixed advance of
    // one em and the code points as glyph ids need not hold. The skip also leaves out the mixed
    // text below.
    if (line.glyphs[0].font_index != kIconFontIndex) GTEST_SKIP() << "the system has the icon font";
    const std::uint32_t code_points[] = {0xE921, 0xE922, 0xE923, 0xE8BB};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(line.glyphs[i].font_index, kIconFontIndex);
        EXPECT_EQ(line.glyphs[i].glyph_id, code_points[i]);
        // Each of these code points takes three bytes in UTF-8, so the clusters start at 0, 3, 6
        // and 9.
        EXPECT_EQ(line.glyphs[i].byte_index, 3 * i);
        EXPECT_FLOAT_EQ(line.glyphs[i].x, 10.0f * static_cast<float>(i));
    }
    EXPECT_FLOAT_EQ(line.width, 40);
    // Text around an icon keeps its place beside it.
    const auto mixed = m_text->shape_line("a\uE8BBb", {"Segoe MDL2 Assets", 10, ui::FontWeight::Normal});
    ASSERT_EQ(mixed.glyphs.size(), 3u);
    EXPECT_EQ(mixed.glyphs[1].font_index, kIconFontIndex);
    EXPECT_FLOAT_EQ(mixed.glyphs[1].x, mixed.glyphs[0].advance);
    // The icon is one em wide, 10 at this size, so "b" follows at the advance of "a" plus 10. Its
    // byte index is 1 + 3 = 4.
    EXPECT_FLOAT_EQ(mixed.glyphs[2].x, mixed.glyphs[0].advance + 10);
    EXPECT_EQ(mixed.glyphs[2].byte_index, 4u);
}

TEST_F(DWriteTextSystemTest, GlyphsAreDrawnIntoCoverageImagesAtTheirPhase) {
    const auto line = m_text->shape_line("g ", {"Segoe UI", 20, ui::FontWeight::Normal});
    ASSERT_EQ(line.glyphs.size(), 2u);
    const auto g = m_text->rasterize(line.glyphs[0].font_index, line.glyphs[0].glyph_id, 20, 0);
    ASSERT_TRUE(g);
    EXPECT_GT(g->width, 3);
    EXPECT_GT(g->height, 8);
    // A descender: the image reaches below the baseline, and starts above it.
    EXPECT_GT(g->top, 0);
    // The top is measured upwards from the baseline, so top minus height is the lower edge. With a
    // top of 11 and a height of 15, say, that edge lies at -4, below the baseline.
    EXPECT_LT(g->top - g->height, 0);
    // There is one coverage value per pixel and no padding at the end of a row.
    EXPECT_EQ(g->coverage.size(), static_cast<std::size_t>(g->width * g->height));
    int solid = 0;
    // Only nearly opaque pixels count, so an image made of faint edges alone would not pass.
    for (auto c : g->coverage) solid += c > 200 ? 1 : 0;
    EXPECT_GT(solid, 5);
    const auto space = m_text->rasterize(line.glyphs[1].font_index, line.glyphs[1].glyph_id, 20, 0);
    // A glyph without ink is a successful result with an empty image, not a failure.
    ASSERT_TRUE(space);
    EXPECT_EQ(space->width, 0);
    // The atlas keeps a glyph once per phase and draws it once.
    auto& atlas = m_text->atlas();
    // The same font, glyph, size and phase are asked for twice; equal coordinates mean that the
    // second call found the first entry.
    const auto first = atlas.glyph(line.glyphs[0].font_index, line.glyphs[0].glyph_id, 20, 2);
    const auto again = atlas.glyph(line.glyphs[0].font_index, line.glyphs[0].glyph_id, 20, 2);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->x, again->x);
    EXPECT_EQ(first->y, again->y);
    EXPECT_GT(first->width, 0);
}

}  // namespace
}  // namespace tesk::platform::text
