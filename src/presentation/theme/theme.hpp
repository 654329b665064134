#pragma once
// The compiled-in colour themes and the palette every view draws with.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/color.hpp"

namespace tesk::presentation::theme {

// One row of the theme table. Colours are 0x00RRGGBB.
struct Theme {
    std::string_view name;  // display name; also the value stored in the session
    std::array<std::uint32_t, 8> accents{};
    std::uint32_t background = 0;
    std::uint32_t panel = 0;
    std::uint32_t title_bar = 0;
    std::uint32_t border = 0;
    std::uint32_t text = 0;
    std::uint32_t muted_text = 0;
    std::uint32_t hover = 0;
    bool is_light = false;

    friend bool operator==(const Theme&, const Theme&) = default;
};

// The runtime palette, always opaque; views apply their own alpha for tints.
struct ThemeColors {
    std::array<ui::Rgba, 8> accents{};
    ui::Rgba background;
    ui::Rgba panel;
    ui::Rgba title_bar;
    ui::Rgba border;
    ui::Rgba text;
    ui::Rgba muted_text;
    ui::Rgba hover;
    ui::Rgba accent;  // a second copy of accent 0
};

// The fallback rows of theme_by_name.
inline constexpr std::uint8_t kDarkFallback = 0;   // "One Dark"
inline constexpr std::uint8_t kLightFallback = 1;  // "One Light"

// The 10 built-in themes in their fixed order (the search palette lists them in this order).
inline constexpr std::array<Theme, 10> BUILTIN_THEMES{{
    {"One Dark",
     {0x74ADE8, 0xD07277, 0xB477CF, 0xA1C181, 0x6EB4BF, 0xBF956A, 0xDEC184, 0x8FA3E8},
     0x282C33, 0x2F343E, 0x3B414D, 0x464B57, 0xDCE0E5, 0xA9AFBC, 0x464B57, false},
    {"One Light",
     {0x3658B8, 0xB33E58, 0x85459A, 0x39783C, 0x23758A, 0xA45C28, 0x8A671A, 0x6269B3},
     0xFAFAFA, 0xEBEBEC, 0xDCDCDD, 0xC9C9CA, 0x242529, 0x58585A, 0xC9C9CA, true},
    {"Catppuccin Mocha",
     {0xCBA6F7, 0xF38BA8, 0x89B4FA, 0xA6E3A1, 0x94E2D5, 0xFAB387, 0xF9E2AF, 0xF5C2E7},
     0x1E1E2E, 0x181825, 0x11111B, 0x313244, 0xCDD6F4, 0xBAC2DE, 0x313244, false},
    {"Catppuccin Latte",
     {0x8839EF, 0xD20F39, 0x1E66F5, 0x40A02B, 0x179299, 0xFE640B, 0xDF8E1D, 0xEA76CB},
     0xEFF1F5, 0xE6E9EF, 0xDCE0E8, 0xCCD0DA, 0x4C4F69, 0x5C5F77, 0xCCD0DA, true},
    {"Tokyo Night",
     {0x7DCFFF, 0xF7768E, 0xBB9AF7, 0x9ECE6A, 0x0DB9D7, 0xFF9E64, 0xE0AF68, 0x7AA2F7},
     0x1A1B26, 0x16161E, 0x16161E, 0x363B54, 0xA9B1D6, 0x9399B6, 0x303650, false},
    {"Tokyo Night Light",
     {0x0F4B6E, 0x8C4351, 0x5A4A78, 0x485E30, 0x166775, 0x965027, 0x8F5E15, 0x34548A},
     0xD5D6DB, 0xCBCCD1, 0xCBCCD1, 0xB4B6C0, 0x343B58, 0x4C505E, 0xB7BAC5, true},
    {"GitHub Dark",
     {0x4493F8, 0xF85149, 0xD2A8FF, 0x3FB950, 0xA5D6FF, 0xFFA657, 0xD29922, 0xFF7B72},
     0x0D1117, 0x010409, 0x010409, 0x3D444D, 0xF0F6FC, 0x9198A1, 0x21262D, false},
    {"GitHub Light",
     {0x0969DA, 0xD1242F, 0x8250DF, 0x1A7F37, 0x0A3069, 0x953800, 0x9A6700, 0x0550AE},
     0xFFFFFF, 0xF6F8FA, 0xF6F8FA, 0xD1D9E0, 0x1F2328, 0x59636E, 0xE7EBEF, true},
    {"Dracula Solid",
     {0xC9A8F9, 0xFF5555, 0xFF79C6, 0x73FB95, 0x8BE9FD, 0xFFB86C, 0xF1FA8C, 0xBD93F9},
     0x282A36, 0x0A080C, 0x141119, 0x3C324B, 0xF8F8F2, 0xB49CD2, 0x40394E, false},
    {"Nord Dark",
     {0x88C0D0, 0xBF616A, 0xB48EAD, 0xA3BE8C, 0x8FBCBB, 0xD08770, 0xEBCB8B, 0x81A1C1},
     0x2E3440, 0x2E3440, 0x2E3440, 0x434C5E, 0xECEFF4, 0xD8DEE9, 0x414D5E, false},
}};


// The row whose name equals `name` byte for byte, else the row at `default_index` (below 10).
Theme theme_by_name(std::optional<std::string_view> name, std::uint8_t default_index);

ThemeColors theme_colors(const Theme& theme);

}  // namespace tesk::presentation::theme
