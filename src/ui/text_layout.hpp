#pragma once
// Text measurement, wrapping and truncation over a backend's TextSystem, with caches of shaped
// lines and of whole layouts: every frame rebuilds the element tree and asks again for the same
// texts, and a long commit message must not be laid out anew on each of them.
//
// Display rules, the same everywhere:
// - "\n" (and "\r\n") break lines; a lone "\r" is a control character.
// - A tab advances to the next multiple of 4 space widths from the line start.
// - Other C0 control characters and DEL are shown as their Unicode control pictures
//   (U+2400 + code, U+2421 for DEL), so they are visible and take the width of a glyph.
// - Byte offsets given by callers (highlights) always refer to the original text.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/color.hpp"
#include "ui/geometry.hpp"
#include "ui/text_system.hpp"

namespace tesk::ui {

inline constexpr std::string_view kEllipsis = "…";

enum class WhiteSpace : std::uint8_t { Normal = 0, NoWrap = 1 };
enum class TextAlign : std::uint8_t { Left = 0, Center = 1, Right = 2 };

struct TextWrapOptions {
    std::optional<float> wrap_width;  // wrap when set and white space is Normal
    bool truncate = false;            // single line, cut with "…" to fit wrap_width
    float line_height = 0;            // 0: the font's own line height
};

// A background run behind a byte range of the text (search matches and the like).
struct TextHighlight {
    std::size_t start = 0;
    std::size_t end = 0;
    Rgba background;
};

// One visual line of laid-out text.
struct TextLine {
    std::shared_ptr<const ShapedLine> shaped;
    std::size_t source_start = 0;  // byte offset of this line in the original text
    std::vector<std::size_t> source_of;  // per byte of shaped->text + 1: the original offset
    float y = 0;                         // top of the line box from the top of the text
    float width = 0;
};

struct TextLayout {
    std::vector<TextLine> lines;
    float line_height = 0;
    float ascent = 0;  // of the first line's font, to place baselines
    Size size;
    bool truncated = false;
};

class TextLayouter {
public:
    explicit TextLayouter(TextSystem& system) : m_system(&system) {}

    TextSystem& system() { return *m_system; }
    // Shapes through the cache; entries not used during the last two frames are dropped by end_frame.
    std::shared_ptr<const ShapedLine> shape(std::string_view display_text, const Font& font);
    float line_height(const Font& font, float requested = 0);

    // The text's lines after the display rules, wrapping and truncation.
    TextLayout layout(std::string_view text, const Font& font, const TextWrapOptions& options);
    // The same layout shared from the cache: computed once per text, font and options while a
    // frame keeps asking for it.
    std::shared_ptr<const TextLayout> layout_shared(std::string_view text, const Font& font,
                                                    const TextWrapOptions& options);
    // Width and height of the text laid out with the options.
    Size measure(std::string_view text, const Font& font, const TextWrapOptions& options);
    // The widest unbreakable piece (a word, or the whole text without wrapping): the min-content width.
    float min_content_width(std::string_view text, const Font& font, bool wraps);
    // The narrowest width wrapping text can take when a word may break anywhere: its widest
    // character. What a wrapping text shrinks to inside a box its parent sizes.
    float widest_character(std::string_view text, const Font& font);
    // `text` cut at a character boundary with "…" appended so that it fits max_width; unchanged when it fits.
    std::string truncate(std::string_view text, const Font& font, float max_width);

    void end_frame();
    std::size_t cache_size() const { return m_cache.size() + m_layouts.size() + m_widths.size(); }

private:
    struct Key {
        std::string text;
        std::string family;
        float size;
        int weight;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        std::shared_ptr<const ShapedLine> line;
        std::uint64_t frame = 0;
    };
    struct LayoutEntry {
        std::shared_ptr<const TextLayout> layout;
        std::uint64_t frame = 0;
    };
    struct WidthEntry {
        float width = 0;
        std::uint64_t frame = 0;
    };
    TextLayout compute_layout(std::string_view text, const Font& font, const TextWrapOptions& options);
    float compute_min_content_width(std::string_view text, const Font& font);
    float compute_widest_character(std::string_view text, const Font& font);
    // A width computed once per text and font while frames keep asking for it.
    float cached_width(char kind, std::string_view text, const Font& font,
                       float (TextLayouter::*compute)(std::string_view, const Font&));

    TextSystem* m_system;
    std::unordered_map<Key, Entry, KeyHash> m_cache;
    // Keyed by the options, the font and the text (see layout_key in the source).
    std::unordered_map<std::string, LayoutEntry> m_layouts;
    std::unordered_map<std::string, WidthEntry> m_widths;
    std::uint64_t m_frame = 1;
};

// The display form of one source line (no "\n"): tabs expanded, control characters replaced.
// `source_of` receives, for every byte of the result and one past its end, the source offset.
std::string display_text(std::string_view line, std::vector<std::size_t>* source_of = nullptr);

}  // namespace tesk::ui
