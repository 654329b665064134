#pragma once
// The style of a div: layout (flex box, sizes, spacing, position) and look (background, borders,
// corner radii, shadows, text, cursor). Text properties cascade to the subtree; the others do not.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/color.hpp"
#include "ui/geometry.hpp"
#include "ui/text_layout.hpp"
#include "ui/text_system.hpp"

namespace tesk::ui {

// One rem, the root length unit; the program never changes it.
inline constexpr float kRemSize = 16.0f;

struct Length {
    enum class Unit : std::uint8_t { Auto, Px, Rem, Percent };
    Unit unit = Unit::Auto;
    float value = 0;
    friend bool operator==(const Length&, const Length&) = default;
    bool is_auto() const { return unit == Unit::Auto; }
    // Pixels for a parent size (percentages); nullopt for auto or a percentage of an unknown size.
    std::optional<float> resolve(std::optional<float> parent, float rem = kRemSize) const {
        switch (unit) {
            case Unit::Px:
                return value;
            case Unit::Rem:
                return value * rem;
            case Unit::Percent:
                if (!parent) return std::nullopt;
                return *parent * value / 100.0f;
            case Unit::Auto:
                break;
        }
        return std::nullopt;
    }
};

constexpr Length px(float v) { return {Length::Unit::Px, v}; }
constexpr Length rems(float v) { return {Length::Unit::Rem, v}; }
constexpr Length percent(float v) { return {Length::Unit::Percent, v}; }
constexpr Length full() { return {Length::Unit::Percent, 100}; }
constexpr Length auto_length() { return {}; }

enum class FlexDirection : std::uint8_t { Row = 0, Column = 1 };
enum class Align : std::uint8_t { Start = 0, Center = 1, End = 2, Stretch = 3 };
enum class Justify : std::uint8_t { Start = 0, Center = 1, End = 2, SpaceBetween = 3 };
enum class Position : std::uint8_t { Relative = 0, Absolute = 1 };
enum class Overflow : std::uint8_t { Visible = 0, Hidden = 1, Scroll = 2 };
enum class BoxDisplay : std::uint8_t { Flex = 0, None = 1 };

enum class CursorStyle : std::uint8_t {
    Arrow = 0,
    PointingHand,
    IBeam,
    ResizeUpDown,
    ResizeLeftRight,
    ResizeUpLeftDownRight,
    ResizeUpRightDownLeft,
    Move,
    NotAllowed,
};

struct BoxShadow {
    Rgba color;
    Point offset;
    float blur_radius = 0;
    float spread_radius = 0;
    friend bool operator==(const BoxShadow&, const BoxShadow&) = default;
};

// The cascading text properties; unset fields inherit from the parent.
struct TextStyleRefinement {
    std::optional<std::string> family;
    std::optional<float> size;
    std::optional<FontWeight> weight;
    std::optional<Rgba> color;
    std::optional<bool> underline;
    std::optional<Length> line_height;  // px or rem; a percentage is of the font size
    std::optional<WhiteSpace> white_space;
    std::optional<bool> truncate;  // one line cut with "…"
    std::optional<TextAlign> align;
};

// The resolved text style of a node.
struct TextStyle {
    std::string family = "Segoe UI";
    float size = 16;
    FontWeight weight = FontWeight::Normal;
    Rgba color = black();
    bool underline = false;
    std::optional<Length> line_height;
    WhiteSpace white_space = WhiteSpace::Normal;
    bool truncate = false;
    TextAlign align = TextAlign::Left;

    void refine(const TextStyleRefinement& r);
    Font font() const { return {family, size, weight}; }
    float resolved_line_height(float font_line_height) const;
};

struct Style {
    BoxDisplay display = BoxDisplay::Flex;
    FlexDirection flex_direction = FlexDirection::Row;
    float flex_grow = 0;
    float flex_shrink = 1;
    Length flex_basis;  // auto: the item's size or content
    Length width, height;
    Length min_width, min_height;  // auto: CSS's automatic minimum for flex items
    Length max_width, max_height;  // auto: none
    Edges<Length> padding{px(0), px(0), px(0), px(0)};
    Edges<Length> margin{px(0), px(0), px(0), px(0)};
    Length column_gap = px(0);  // between items of a row
    Length row_gap = px(0);     // between items of a column
    Align align_items = Align::Stretch;
    std::optional<Align> align_self;
    Justify justify_content = Justify::Start;
    Position position = Position::Relative;
    Edges<Length> inset;  // auto: not set
    Overflow overflow_x = Overflow::Visible;
    Overflow overflow_y = Overflow::Visible;
    Edges<float> border_widths;
    Rgba border_color;
    Corners corner_radii;
    std::vector<BoxShadow> box_shadows;
    std::optional<Rgba> background;
    TextStyleRefinement text;
    std::optional<CursorStyle> cursor;
    bool occlude_mouse = false;
};

// What a hover style may change.
struct HoverStyle {
    std::optional<Rgba> background;
    std::optional<Rgba> border_color;
    std::optional<Rgba> text_color;
    std::optional<bool> underline;
    std::optional<CursorStyle> cursor;
};

}  // namespace tesk::ui
