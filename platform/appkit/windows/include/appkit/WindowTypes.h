// Plain values of the window layer: rectangles, colours, images, font metrics and read-back pixels.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twqz::appkit {

// A rectangle in the window system's space: origin at the bottom-left corner of the main screen, y upwards.
struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
};

// Device RGB, 0..1 (no colour matching anywhere in this layer).
using RGB = std::array<double, 3>;

// A bitmap, rows from the top, as a loaded image resource.
struct Image {
    int width = 0, height = 0;
    std::vector<RGB> pixels; // width * height, row-major from the top row
};

struct FontMetrics {
    double ascender = 0, xHeight = 0, descender = 0; // descender is negative
};

// What a display shows, in its own pixels: origin top-left, rows downwards.
struct DisplayPixels {
    long width = 0, height = 0;
    std::vector<RGB> pixels;
    const RGB& at(long x, long y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// A text a view drew, as the window keeps it (text is not put into the display's pixels).
struct DrawnText {
    std::string text;
    Rect rect;
    double fontSize = 0;
    RGB colour{0, 0, 0};
};

// One screen of the window system: its display id ("NSScreenNumber") and frame.
struct Screen {
    std::uint32_t number = 0;
    Rect frame;
};

} // namespace twqz::appkit
