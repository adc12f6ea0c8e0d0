// A film 3D LUT as its text file holds it: "GRID n", then n^3 RGB lines, red fastest; trilinear between nodes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vemu {

class FilmLut {
public:
    using Colour = std::array<double, 3>;

    static constexpr int kMinGrid = 2;
    static constexpr int kMaxGrid = 65;

    // Reads the text; `verdict` is LIBVEMU_FILMLUT_OK or why it is not a film LUT.
    FilmLut(const char* text, std::size_t length, int8_t* verdict);

    int grid() const { return grid_; }
    // The look at an RGB (0..1 each).
    Colour map(const Colour& rgb) const;

private:
    const Colour& node(int r, int g, int b) const
    {
        return nodes_[static_cast<std::size_t>((b * grid_ + g) * grid_ + r)];
    }

    int grid_ = 0;
    std::vector<Colour> nodes_;
};

} // namespace vemu
