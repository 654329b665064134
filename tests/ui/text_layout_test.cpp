/*
 * Checks how text is wrapped, cut, measured, mapped back to its source and cached. The headless
 * text system has fixed metrics, so expected sizes follow from counting characters, and it counts
 * its shaping calls, which shows whether a TextLayouter answered from its cache. Cached entries
 * live by frames: end_frame() marks the boundary, and what goes unused for long enough is dropped.
 * Besides the hand-worked cases, a wide set of texts and widths is compared with a separate
 * reference layout.
 */
#include "ui/text_layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ui/text_layout_reference.hpp"
#include "ui/headless/headless_text_system.hpp"

namespace tesk::ui {
namespace {

// Headless metrics: 16 px text advances 8 px per character, lines are 16 px high.
const Font kFont{"Segoe UI", 16, FontWeight::Normal};

// Returns the text as shaped for display, so tabs are already expanded, blanks at breaks are gone
// and an ellipsis is included.
std::vector<std::string> lines_of(const TextLayout& l) {
    std::vector<std::string> out;
    for (const auto& line : l.lines) out.push_back(line.shaped->text);
    return out;
}

// An empty width means no limit, so that only explicit line breaks split the text.
struct WrapCase {
    std::string name;
    std::string text;
    std::optional<float> width;
    bool truncate;
    std::vector<std::string> lines;
};

class Wrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(Wrap, BreaksAndCutsLines) {
    const auto& c = GetParam();
    headless::HeadlessTextSystem system;
    TextLayouter t(system);
    TextWrapOptions o;
    o.wrap_width = c.width;
    o.truncate = c.truncate;
    EXPECT_EQ(lines_of(t.layout(c.text, kFont, o)), c.lines);
}

// At 60 px seven characters of 8 px fit. "hello world" breaks after the blank, which is dropped
// from the line; when cut, the blank before the ellipsis goes too, giving "hello…" although one
// more character would fit. A text exactly as wide as the limit, such as five characters in 40 px,
// is left whole. The ellipsis stays even where its own 8 px exceed the width.
INSTANTIATE_TEST_SUITE_P(
    Text, Wrap,
    ::testing::Values(WrapCase{"fits", "hello world", 200, false, {"hello world"}},
                      WrapCase{"breaks_after_blank", "hello world", 60, false, {"hello", "world"}},
                      WrapCase{"long_word_breaks_inside", "abcdefghij", 40, false, {"abcde", "fghij"}},
                      WrapCase{"explicit_breaks", "one\ntwo\r\nthree", std::nullopt, false, {"one", "two", "three"}},
                      WrapCase{"empty_line_kept", "a\n\nb", std::nullopt, false, {"a", "", "b"}},
                      WrapCase{"truncates_with_ellipsis", "hello world", 60, true, {"hello…"}},
                      WrapCase{"truncate_fits_unchanged", "hello", 40, true, {"hello"}},
                      WrapCase{"truncate_to_ellipsis_only", "hello", 5, true, {"…"}}),
    [](const ::testing::TestParamInfo<WrapCase>& p) { return p.param.name; });

TEST(Text, TabsAdvanceToTheNextStopAndControlsBecomeVisible) {
    std::vector<std::size_t> map;
    EXPECT_EQ(display_text("a\tb", &map), "a   b");
    // One entry for each displayed byte and one for the end: the three blanks all point to the tab
    // at byte 1, "b" to byte 2, and the end to 3.
    EXPECT_EQ(map, (std::vector<std::size_t>{0, 1, 1, 1, 2, 3}));
    EXPECT_EQ(display_text("\tx"), "    x");
    // A tab standing on a stop, here column 4, moves a full four columns on to the next.
    EXPECT_EQ(display_text("abcd\tx"), "abcd    x");
    // The literal is split because a hex escape takes in all hex digits that follow, and "b" is
    // one.
    EXPECT_EQ(display_text("a\x01" "b\x7f"), "a\u2401b\u2421");
    // A carriage return with no line feed after it is shown as a symbol instead of breaking the
    // line.
    EXPECT_EQ(display_text("x\ry"), "x\u240dy");
}

TEST(Text, MeasureAndMinContent) {
    headless::HeadlessTextSystem system;
    TextLayouter t(system);
    EXPECT_EQ(t.measure("hello", kFont, {}), (Size{40, 16}));
    TextWrapOptions o;
    o.wrap_width = 60;
    EXPECT_EQ(t.measure("hello world", kFont, o), (Size{40, 32}));
    o.line_height = 20;
    EXPECT_EQ(t.measure("hello world", kFont, o), (Size{40, 40}));
    // When wrapping is allowed the widest word decides, "bcd" at 3 * 8; otherwise the whole line
    // does, 8 * 8.
    EXPECT_FLOAT_EQ(t.min_content_width("a bcd ef", kFont, true), 24);
    EXPECT_FLOAT_EQ(t.min_content_width("a bcd ef", kFont, false), 64);
}

TEST(Text, ShapingIsCachedAcrossFramesAndDroppedWhenUnused) {
    headless::HeadlessTextSystem system;
    TextLayouter t(system);
    for (int frame = 0; frame < 3; ++frame) {
        t.measure("same text", kFont, {});
        t.end_frame();
    }
    // The later frames reuse the first one's shaping, as the text was used in each of them.
    EXPECT_EQ(system.shape_calls(), 1u);
    t.measure("other", {"Consolas", 11, FontWeight::Normal}, {});
    EXPECT_EQ(system.shape_calls(), 2u);
    t.end_frame();
    t.end_frame();
    t.end_frame();
    EXPECT_EQ(t.cache_size(), 0u);
}

TEST(Text, TruncatedLineMapsBackToTheSource) {
    headless::HeadlessTextSystem system;
    TextLayouter t(system);
    TextWrapOptions o;
    o.wrap_width = 60;
    o.truncate = true;
    auto l = t.layout("ab\tcdefgh", kFont, o);
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_TRUE(l.truncated);
    // The tab fills columns 2 and 3, making ten characters or 80 px. Six of them and the ellipsis
    // take 56 of the 60 px.
    EXPECT_EQ(l.lines[0].shaped->text, "ab  cd…");
    EXPECT_EQ(l.lines[0].source_of[2], 2u);  // the tab's blanks came from byte 2
    EXPECT_EQ(l.lines[0].source_of[4], 3u);  // "c" came from byte 3
}

// Texts of every shape the views show: blanks and long words, breaks, tabs and control
// characters, multi-byte characters, and long ones (a message pasted from a log).
std::vector<std::pair<std::string, std::string>> layout_texts() {
    // Words repeat after 97, and every thirteenth is followed by two blanks, so breaks meet both
    // single and double ones.
    std::string paragraph;
    for (int i = 0; paragraph.size() < 12000; ++i) paragraph += "word" + std::to_string(i % 97) + (i % 13 ? " " : "  ");
    std::string lines;
    for (int i = 0; lines.size() < 12000; ++i) lines += "line " + std::to_string(i) + "\twith a tab\r\n";
    return {{"empty", ""},
            {"short", "hello world"},
            {"blanks_at_breaks", "  lead and   many   blanks   trail  "},
            {"long_word", std::string(300, 'x') + " tail"},
            {"breaks_and_tabs", "one\ttwo\nthree\r\n\nfour\x01five\x7f"},
            {"multibyte", "Ärger über Öl — ünïcödé ✓ 日本語のテキスト and more words"},
            {"long_paragraph", paragraph},
            {"long_lines", lines},
            {"long_unbroken", std::string(12000, 'y')}};
}

TEST(Text, LayoutMatchesTheStraightforwardLayoutOnEveryTextAndWidth) {
    struct Options {
        const char* name;
        TextWrapOptions options;
    };
    // The widths 3 and 5 are narrower than a single 8 px character, the case where not even one
    // character or the ellipsis fits.
    const std::vector<Options> options{{"no_wrap", {}},
                                       {"wrap_240", {240.0f, false, 0}},
                                       {"wrap_60_line_20", {60.0f, false, 20}},
                                       {"wrap_3", {3.0f, false, 0}},
                                       {"truncate_240", {240.0f, true, 0}},
                                       {"truncate_5", {5.0f, true, 0}}};
    for (const auto& [name, text] : layout_texts()) {
        for (const auto& o : options) {
            // Fresh for each text and option, so the first round cannot be answered from another
            // combination's cache. The reference has its own layouter and fills nothing in the one
            // under test.
            headless::HeadlessTextSystem system;
            TextLayouter cached(system);
            TextLayouter reference(system);
            const auto want = testing::reference_layout(reference, text, kFont, o.options);
            // Asked twice, as a frame does: the second answer comes from the cache.
            for (int round = 0; round < 2; ++round) {
                const auto difference = testing::first_layout_difference(cached.layout(text, kFont, o.options), want);
                // The streamed message is evaluated only on failure, so an empty `difference` is
                // not dereferenced.
                EXPECT_FALSE(difference) << name << " / " << o.name << ": " << *difference;
            }
            if (o.options.wrap_width) {
                EXPECT_EQ(cached.truncate(text, kFont, *o.options.wrap_width),
                          testing::reference_truncate(reference, text, kFont, *o.options.wrap_width))
                    << name << " / " << o.name;
            }
        }
    }
}

TEST(Text, LayoutIsComputedOncePerTextFontAndWidthWhileFramesUseIt) {
    headless::HeadlessTextSystem system;
    TextLayouter t(system);
    const std::string text = "a message long enough to wrap into several lines of text";
    TextWrapOptions narrow;
    narrow.wrap_width = 80;
    const auto first = t.layout_shared(text, kFont, narrow);
    // Wrapping may shape more than once, so the count after the first layout serves as the
    // baseline.
    const auto shaped = system.shape_calls();
    for (int frame = 0; frame < 3; ++frame) {
        // Compares the handles, not the contents: the same layout object has to come back, not an
        // equal one.
        EXPECT_EQ(t.layout_shared(text, kFont, narrow), first);
        EXPECT_EQ(t.measure(text, kFont, narrow), first->size);
        t.end_frame();
    }
    EXPECT_EQ(system.shape_calls(), shaped);
    TextWrapOptions wide;
    wide.wrap_width = 400;
    // 80 px hold ten characters a line and give seven lines; 400 px hold fifty and give two for
    // the 56 characters.
    EXPECT_NE(t.layout_shared(text, kFont, wide)->lines.size(), first->lines.size());
    // Only the font size differs here, and that alone must lead to a separate layout.
    EXPECT_NE(t.layout_shared(text, {"Segoe UI", 20, FontWeight::Normal}, narrow), first);
    // Unused for two frames, the layouts are dropped with the shaped lines.
    t.end_frame();
    t.end_frame();
    t.end_frame();
    EXPECT_EQ(t.cache_size(), 0u);
}

}  // namespace
}  // namespace tesk::ui
