#pragma once
// The colour type of the palette: the UI framework's RGBA colour.

namespace tesk::presentation::theme {

struct ThemeColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    friend bool operator==(const ThemeColor&, const ThemeColor&) = default;
};

}  // namespace tesk::presentation::theme
