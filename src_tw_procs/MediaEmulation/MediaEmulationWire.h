// How device-emulation commands and their job carry patch colours, XYZ triples and XYZ lists on the wire.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "huecalc/ColourRecords.h"
#include "vora/FlexByteArray.h"

class MediaEmulationWire {
public:
    // Every double of these commands carries 6 decimals.
    static constexpr unsigned kDecimals = 6;
    // The bytes of the smallest XYZ triple (three doubles of two int32 each).
    static constexpr std::size_t kXYZBytes = 3 * 8;
    // The bytes of one patch colour (three int16).
    static constexpr std::size_t kPatchBytes = 3 * 2;

    // Three int16 R, G, B, each truncated toward zero.
    static void writePatch(vora::FlexByteArray& out, const colour& patch);
    static void writeXYZ(vora::FlexByteArray& out, double X, double Y, double Z);
    // A patch as the front end sends it: R, G, B into red, green, blue.
    static colour readPatch(vora::FlexByteArray& in);
    // Whether the 6-decimal form carries the value (times 10^6 within int32; a NaN is not carried).
    static bool carries(double v);
    // An int32 count, then that many XYZ triples. False, with out empty, when the count is
    // negative (unless negativeIsEmpty), above maxCount or more than the bytes left can hold, or a
    // read came up short.
    static bool readXYZList(vora::FlexByteArray& in, std::size_t maxCount, std::vector<XYZColour>& out,
                            bool negativeIsEmpty = false);
};
