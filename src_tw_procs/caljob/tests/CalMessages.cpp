/*
 * Writes calibration and measurement requests and reads completions item by item, standing in for
 * the front end in the tests. CalRequest::bytes must keep the same order and the same conditions
 * as FlexTWDoCalibration::read, because the items carry no tags and one too many or too few shifts
 * everything after it. Completion::parse depends in the same way on flags its caller takes from
 * the request.
 */
#include "caljob/tests/CalMessages.h"

#include <cmath>

namespace {

// Samples x to the power 2.2 evenly from 0 to 1, both ends included. With n = 256, entry 0 is 0,
// entry 128 is about 0.22 and entry 255 is 1. n must be at least 2, since n - 1 is the divisor.
std::vector<double> gamma22(std::size_t n)
{
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = std::pow(static_cast<double>(i) / static_cast<double>(n - 1), 2.2);
    return v;
}

} // namespace

vora::FlexByteArray CalRequest::bytes() const
{
    vora::FlexByteArray b;
    b.writeString(sensor);
    b.writeDouble(blackTolerance, 6);
    b.writeString(serial);
    b.writeString(product);
    b.writeInt(brightnessType);
    if (brightnessType == 2)
        b.writeDouble(brightness, 6);
    b.writeDouble(whiteX, 6);
    b.writeDouble(whiteY, 6);
    b.writeInt(blackType);
    if (blackType != 0)
        b.writeDouble(blackLevel, 6);
    if (blackType == 2) {
        b.writeDouble(blackX, 6);
        b.writeDouble(blackY, 6);
    }
    for (int c = 0; c < 3; ++c) {
        b.writeInt(gammaType[c]);
        // Only type 0 carries a curve, sent as a count followed by that many values. Other types
        // write the type alone, which is how a test can ask for a type without its curve.
        if (gammaType[c] == 0) {
            const std::vector<double> v = curve[c].empty() ? gamma22(256) : curve[c];
            b.writeInt(static_cast<int>(v.size()));
            for (double x : v)
                b.writeDouble(x, 6);
        }
    }
    b.writeBool(hlgEnabled);
    b.writeInt(hlgGamma);
    b.writeInt(hlgClipping);
    for (double v : primaries)
        b.writeDouble(v, 6);
    b.writeShort(gamutClipping);
    for (int32_t v : hue)
        b.writeInt(v);
    for (int32_t v : saturation)
        b.writeInt(v);
    // Must agree with what the reader finds out about the monitor. If these were written for a
    // monitor without lightness, the reader would take the first of them, 21 by default, as the
    // policy.
    if (withLightness)
        for (int32_t v : lightness)
            b.writeInt(v);
    b.writeInt(policy);
    b.writeInt(correctionType);
    b.writeInt(correlationID);
    b.writeBool(useMatrix);
    b.writeInt(matrixID);
    b.writeInt(exIndex);
    b.writeString(display);
    b.writeInt(selfCorrection);
    return b;
}

Completion Completion::parse(const std::vector<unsigned char>& bytes, bool lightness, bool selfCorrection)
{
    Completion c;
    vora::FlexByteArray b(bytes.data(), static_cast<unsigned>(bytes.size()));
    c.result = b.readInt();
    // A failed run sends no measurements. Whatever follows the code is counted in left instead of
    // being decoded.
    if (c.result != 0) {
        c.left = b.bytesAvailable();
        return c;
    }
    for (auto& m : c.measured)
        for (double& v : m)
            v = b.readDouble();
    c.brightnessStep = b.readInt();
    c.contrastStep = b.readInt();
    for (auto& lut : c.lut) {
        const int n = b.readInt();
        // Stops at the end of the data as well, so a wrong count cannot keep the loop adding
        // values.
        for (int i = 0; i < n && b.bytesAvailable() > 0; ++i)
            lut.push_back(b.readDouble());
    }
    for (int32_t& v : c.hue)
        v = b.readInt();
    for (int32_t& v : c.saturation)
        v = b.readInt();
    for (double& v : c.gain)
        v = b.readDouble();
    for (double& v : c.matrix)
        v = b.readDouble();
    c.hasLightness = lightness;
    if (lightness)
        for (int32_t& v : c.lightness)
            v = b.readInt();
    c.usageLow = static_cast<uint32_t>(b.readInt());
    c.usageHigh = static_cast<uint32_t>(b.readInt());
    for (double& v : c.correlation)
        v = b.readDouble();
    for (double& v : c.whiteAfter)
        v = b.readDouble();
    c.hasSelfCorrection = selfCorrection;
    if (selfCorrection)
        for (double& v : c.selfCorrection)
            v = b.readDouble();
    c.backLight = b.readInt();
    c.product = b.readString();
    c.serialPart = b.readString();
    c.usageLowAgain = static_cast<uint32_t>(b.readInt());
    for (double& v : c.native)
        v = b.readDouble();
    for (double& v : c.monitorRGBW)
        v = b.readDouble();
    c.maxCandela = b.readDouble();
    c.brightnessText = b.readString();
    c.whiteLuminance = b.readDouble();
    c.deviceId = b.readInt();
    for (int32_t& v : c.usageEach)
        v = b.readInt();
    c.candela = b.readDouble();
    c.dimmer = b.readInt();
    c.temperature[0] = b.readDouble();
    c.temperature[1] = b.readDouble();
    c.lighting = b.readInt();
    // Should be 0 when the flags matched the message; a remainder shows that the layouts differ.
    c.left = b.bytesAvailable();
    return c;
}

// withLightness is set because this monitor supports it, and the reader expects the six values for
// it.
CalRequest CalibrationOfTheRK122(const std::string& sensor)
{
    CalRequest r;
    r.sensor = sensor;
    r.serial = "10000001";
    r.product = "RK122";
    r.display = "1920x0";
    r.withLightness = true;
    return r;
}

vora::FlexByteArray MeasurementRequest(const std::string& sensor, const std::string& serial, const std::string& product)
{
    vora::FlexByteArray m;
    m.writeString(sensor);
    m.writeString(serial);
    m.writeString(product);
    for (int i = 0; i < 3; ++i)
        m.writeInt(2);
    m.writeInt(1); // policy
    m.writeInt(0);
    m.writeInt(0);
    m.writeBool(false);
    m.writeInt(0);
    m.writeInt(0);
    m.writeString("1");
    m.writeInt(0);
    return m;
}
