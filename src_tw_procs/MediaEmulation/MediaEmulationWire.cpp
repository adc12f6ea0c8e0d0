/*
 * Converts patches and XYZ readings to and from the byte form used in messages. Channels travel as
 * shorts and readings as fixed-decimal numbers, in the same order both ways.
 */
#include "MediaEmulation/MediaEmulationWire.h"

#include "RequestArgs.h"

void MediaEmulationWire::writePatch(vora::FlexByteArray& out, const colour& patch)
{
    const double channels[3] = {patch.red, patch.green, patch.blue};
    // The cast drops fractions, so 127.9 is sent as 127.
    for (double c : channels)
        out.writeShort(static_cast<short>(c));
}

void MediaEmulationWire::writeXYZ(vora::FlexByteArray& out, double X, double Y, double Z)
{
    out.writeDouble(X, kDecimals);
    out.writeDouble(Y, kDecimals);
    out.writeDouble(Z, kDecimals);
}

colour MediaEmulationWire::readPatch(vora::FlexByteArray& in)
{
    colour c{};
    c.red = in.readShort();
    c.green = in.readShort();
    c.blue = in.readShort();
    return c;
}

namespace {

// The largest value times one million that an int32 carries.
constexpr double kLargestScaled = 2147483647.0;

} // namespace

bool MediaEmulationWire::carries(double v)
{
    // The upper limit is 2147.483647, so 2147 passes and 2148 fails. NaN fails too, because its
    // comparisons are false.
    return v * 1000000.0 <= kLargestScaled && v * 1000000.0 >= -kLargestScaled - 1.0;
}

bool MediaEmulationWire::readXYZList(vora::FlexByteArray& in, std::size_t maxCount, std::vector<XYZColour>& out,
                                     bool negativeIsEmpty)
{
    out.clear();
    const int32_t count = in.readInt();
    // Here a negative count is a valid empty list, provided the count itself was read whole.
    if (negativeIsEmpty && count < 0)
        return !in.shortRead();
    if (in.shortRead() || !countFits(in, count, kXYZBytes, maxCount))
        return false;
    out.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        XYZColour c{};
        c.X = in.readDouble();
        c.Y = in.readDouble();
        c.Z = in.readDouble();
        out.push_back(c);
    }
    // A partly read list is discarded, so failure leaves out empty.
    if (in.shortRead()) {
        out.clear();
        return false;
    }
    return true;
}
