// The shape of one value family as a monitor model has it: its range, size and indices.
#pragma once

#include <cstddef>

namespace twqz::dxc {

struct ValueShape {
    double min = 0;
    double max = 0;
    // Numbers (or bytes) per value; 0 = any length up to maxCount.
    std::size_t count = 1;
    std::size_t maxCount = 0;
    bool integral = true;
    // Indexed families accept indexMin..indexMax; 0..0 = not indexed.
    long indexMin = 0;
    long indexMax = 0;
};

} // namespace twqz::dxc
