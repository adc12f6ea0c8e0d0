// The bytes of a three-channel LUT tag with 16-bit curves and grid, laid out as the engine writes such a tag, so
// that it can be stored raw: the engine then copies it in one write where it would write each value twice.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vemu {

class LutTagBytes {
public:
    // One 16-bit table per channel; one table may stand for all three.
    using Curves = std::array<const std::vector<uint16_t>*, 3>;

    // lut16Type (version 2): matrix (row by row; none for the identity), input curves, grid of points per axis with
    // three outputs a node, output curves. The input curves share one length, as do the output curves.
    static std::vector<uint8_t> lut16(const double* matrix, const Curves& input, int points,
                                      const std::vector<uint16_t>& grid, const Curves& output);
    // lutAtoBType (version 4): A curves, grid, B curves.
    static std::vector<uint8_t> lutAtoB(const Curves& a, int points, const std::vector<uint16_t>& grid,
                                        const Curves& b);
    // lutBtoAType (version 4): B curves, matrix (row by row, no offsets), M curves, grid, A curves.
    static std::vector<uint8_t> lutBtoA(const Curves& b, const double matrix[9], const Curves& m, int points,
                                        const std::vector<uint16_t>& grid, const Curves& a);
};

} // namespace vemu
