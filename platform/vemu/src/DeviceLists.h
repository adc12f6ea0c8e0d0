// The device measurement's fixed patch lists: ahead patches, the two matrix lists and the tone ramps.
#pragma once

#include <cstddef>
#include <vector>

#include "huecalc/ColourRecords.h"

namespace vemu {

class DeviceLists {
public:
    // Matrix list kinds: one tone curve measured on grey for all three channels, or one per channel.
    static constexpr int kSharedTone = 4;
    static constexpr int kChannelTone = 5;

    // Ahead list: the eight corners of the RGB cube, then red, green, blue and grey at half and at a
    // quarter level; enough to tell whether the device adds its primaries and shares one tone curve.
    enum Ahead {
        White,
        Black,
        Red,
        Green,
        Blue,
        Cyan,
        Magenta,
        Yellow,
        HalfRed,
        HalfGreen,
        HalfBlue,
        HalfGrey,
        QuarterRed,
        QuarterGreen,
        QuarterBlue,
        QuarterGrey,
        AheadCount
    };
    static constexpr int kHalfLevel = 128;
    static constexpr int kQuarterLevel = 64;

    // Both matrix lists start with black, red, green, blue and white at full level; the shared-tone
    // list then has grey at the inner ramp levels, the per-channel list red, green and blue at them.
    enum MatrixHead { MBlack, MRed, MGreen, MBlue, MWhite, MatrixHeadCount };
    static constexpr int kRampLevels = 9; // 0, 32, 64, ..., 255; the inner seven are measured

    // Tone list: red, green, blue and grey ramps of kToneLevels levels each, in that order.
    static constexpr int kToneLevels = 32;
    static constexpr int kToneRamps = 4;
    static constexpr int kToneCount = kToneLevels * kToneRamps;

    // Level i of n evenly spaced levels on 0..255, rounded to nearest.
    static double level(int i, int n);

    static std::vector<RGBColour> ahead();
    static bool isMatrixType(int type) { return type == kSharedTone || type == kChannelTone; }
    // Patch count and list of a matrix kind; type must be one of the two.
    static size_t matrixCount(int type);
    static std::vector<RGBColour> matrix(int type);
    static std::vector<RGBColour> tone();
};

} // namespace vemu
