#pragma once
// Compares a rendered image with a stored one under tests/data/, within a small tolerance. With
// TESK_UPDATE_REFERENCE_IMAGES set the stored image is written instead (and the test skips).

#include <optional>
#include <string>

#include "platform/gl/image_file.hpp"

namespace tesk::testing {

struct PixelTolerance {
    int channel = 8;          // a pixel differs when a channel is further off than this
    double fraction = 0.002;  // the share of differing pixels that still matches
    int largest = 255;        // no channel of any pixel may be further off than this
};

// The tolerance of an image drawn from fixed primitives: antialiasing may move a shade at a few
// edges, but no pixel may change colour.
inline constexpr PixelTolerance kExactDrawing{2, 0.002, 64};

// The image's rows from `top` on, `height` of them.
platform::gl::RgbaImage crop_rows(const platform::gl::RgbaImage& image, int top, int height);
// The rectangle of the image at (x, y) with that size (cut to the image).
platform::gl::RgbaImage crop(const platform::gl::RgbaImage& image, int x, int y, int width, int height);

// Empty when the image matches `name`; otherwise what differs (the actual image is written to the
// temporary folder for a look). "written" when the reference was (re)written.
std::optional<std::string> compare_with_reference(const platform::gl::RgbaImage& image, const std::string& name,
                                                  PixelTolerance tolerance = {});

}  // namespace tesk::testing
