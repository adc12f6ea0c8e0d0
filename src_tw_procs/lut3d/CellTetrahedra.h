// The five tetrahedra the look-ups split a cell into, and the faces of a tetrahedron as the inside test forms them.
#pragma once

namespace lut3d {

// Corner offsets xyz (R, G, B) of each tetrahedron in the scan's order, vertices in weight order.
inline constexpr int kTetrahedra[5][4] = {
    {0b000, 0b001, 0b010, 0b100}, {0b001, 0b010, 0b011, 0b111}, {0b001, 0b010, 0b100, 0b111},
    {0b001, 0b100, 0b101, 0b111}, {0b010, 0b100, 0b110, 0b111},
};

// Face n: its three vertices, then the reference vertex it is oriented towards (vertex n, whose weight it gives).
inline constexpr int kFaces[4][4] = {{1, 2, 3, 0}, {2, 3, 0, 1}, {3, 0, 1, 2}, {0, 1, 2, 3}};

} // namespace lut3d
