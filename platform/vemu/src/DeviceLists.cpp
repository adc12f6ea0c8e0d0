/*
 * Builds the fixed patch lists in the order in which measurements on them are later read by index.
 * The order of the push_back calls is therefore part of the contract: it must agree with the enums
 * in the header, and changing one means changing the other.
 */
#include "DeviceLists.h"

#include <cmath>

namespace vemu {

namespace {

RGBColour grey(double v) { return RGBColour{v, v, v}; }

RGBColour channel(int c, double v) { return RGBColour{c == 0 ? v : 0.0, c == 1 ? v : 0.0, c == 2 ? v : 0.0}; }

} // namespace

// Level 1 of 9 is 31.875 and becomes 32; level 1 of 32 is 8.23 and becomes 8. n must be at least
// 2.
double DeviceLists::level(int i, int n) { return std::floor(i * 255.0 / (n - 1) + 0.5); }

std::vector<RGBColour> DeviceLists::ahead()
{
    std::vector<RGBColour> list = {grey(255),       grey(0),       channel(0, 255), channel(1, 255),
                                   channel(2, 255), {0, 255, 255}, {255, 0, 255},   {255, 255, 0}};
    for (double v : {double(kHalfLevel), double(kQuarterLevel)}) {
        for (int c = 0; c < 3; ++c)
            list.push_back(channel(c, v));
        list.push_back(grey(v));
    }
    return list;
}

size_t DeviceLists::matrixCount(int type)
{
    // The end levels are already in the head, so 7 remain: 5 + 7 = 12 patches, or 5 + 21 = 26.
    const size_t inner = kRampLevels - 2;
    return MatrixHeadCount + inner * (type == kSharedTone ? 1 : 3);
}

std::vector<RGBColour> DeviceLists::matrix(int type)
{
    std::vector<RGBColour> list = {grey(0), channel(0, 255), channel(1, 255), channel(2, 255), grey(255)};
    if (type == kSharedTone) {
        for (int i = 1; i < kRampLevels - 1; ++i)
            list.push_back(grey(level(i, kRampLevels)));
    } else {
        for (int c = 0; c < 3; ++c)
            for (int i = 1; i < kRampLevels - 1; ++i)
                list.push_back(channel(c, level(i, kRampLevels)));
    }
    return list;
}

std::vector<RGBColour> DeviceLists::tone()
{
    std::vector<RGBColour> list;
    // Level i of a ramp sits at ramp * 32 + i, so grey starts at 96.
    for (int ramp = 0; ramp < kToneRamps; ++ramp)
        for (int i = 0; i < kToneLevels; ++i)
            list.push_back(ramp == 3 ? grey(level(i, kToneLevels)) : channel(ramp, level(i, kToneLevels)));
    return list;
}

} // namespace vemu
