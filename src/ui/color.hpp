/*
 * A colour value type and constexpr builders that scale hex bytes to floats; nothing clamps a
 * channel set directly.
 */
#pragma once
// Colours as straight (not premultiplied) RGBA, each channel 0..1.

#include <cstdint>

namespace tesk::ui {

struct Rgba {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;
    // Compares channels exactly, so two fully transparent colours with different r, g or b are
    // unequal.
    friend bool operator==(const Rgba&, const Rgba&) = default;

    Rgba with_alpha(float alpha) const { return {r, g, b, alpha}; }
    bool transparent() const { return a <= 0; }
};

// 0xRRGGBB, fully opaque.
constexpr Rgba rgb(std::uint32_t hex) {
    // Bits above the low 24 are dropped: rgb(0x80FF0000) is still opaque red.
    return {static_cast<float>((hex >> 16) & 0xff) / 255.0f, static_cast<float>((hex >> 8) & 0xff) / 255.0f,
            static_cast<float>(hex & 0xff) / 255.0f, 1.0f};
}

// 0xRRGGBBAA.
constexpr Rgba rgba(std::uint32_t hex) {
    // Alpha is the lowest byte, so 0xFF000080 is red at 128/255.
    return {static_cast<float>((hex >> 24) & 0xff) / 255.0f, static_cast<float>((hex >> 16) & 0xff) / 255.0f,
            static_cast<float>((hex >> 8) & 0xff) / 255.0f, static_cast<float>(hex & 0xff) / 255.0f};
}

constexpr Rgba black() { return {0, 0, 0, 1}; }
constexpr Rgba white() { return {1, 1, 1, 1}; }
constexpr Rgba transparent_black() { return {0, 0, 0, 0}; }

}  // namespace tesk::ui
