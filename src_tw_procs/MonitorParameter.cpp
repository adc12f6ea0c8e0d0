/*
 * Converts a monitor record to and from its byte form and tells whether its matrix changes
 * colours. Reader and writer walk the same sequence: version, brightness and contrast, counted
 * table entries, the switch and its integers, gains, matrix, then lightness if the version has it.
 * Both loop over the same member-pointer lists, so reordering a list changes the byte form in both
 * directions at once.
 */
#include "MonitorParameter.h"

#include <cmath>
#include <utility>

#include "vora/FlexByteArray.h"

namespace {

// Table values keep more decimals than gains and matrix; the matrix tolerance below is tied to the
// 6, so change them together.
const unsigned kLutDecimals = 9;
const unsigned kGainDecimals = 6;
// One table entry: three doubles of 8 bytes (decimals, scaled value).
const unsigned long kLutEntryBytes = 3 * 8;
// Ten times the last decimal the byte form keeps for the matrix.
const double kIdentityTolerance = 1e-5;

// The fourteen integers of item 7, in byte-form order.
int32_t MonitorParameter::*const kHlgHueSaturation[] = {
    &MonitorParameter::hlgSystemGamma, &MonitorParameter::hlgClipping,      &MonitorParameter::redHue,
    &MonitorParameter::redSaturation,  &MonitorParameter::greenHue,         &MonitorParameter::greenSaturation,
    &MonitorParameter::blueHue,        &MonitorParameter::blueSaturation,   &MonitorParameter::cyanHue,
    &MonitorParameter::cyanSaturation, &MonitorParameter::magentaHue,       &MonitorParameter::magentaSaturation,
    &MonitorParameter::yellowHue,      &MonitorParameter::yellowSaturation,
};

int32_t MonitorParameter::*const kLightness[] = {
    &MonitorParameter::redLightness,  &MonitorParameter::greenLightness,   &MonitorParameter::blueLightness,
    &MonitorParameter::cyanLightness, &MonitorParameter::magentaLightness, &MonitorParameter::yellowLightness,
};

} // namespace

// An all-zero matrix is not the identity, so isEmulation() is true for a new record until a matrix
// is filled in.
MonitorParameter::MonitorParameter()
    : version(3), brightness(0), contrast(0), hlgSystemGammaEnable(false), hlgSystemGamma(0), hlgClipping(0), redHue(0),
      redSaturation(0), greenHue(0), greenSaturation(0), blueHue(0), blueSaturation(0), cyanHue(0), cyanSaturation(0),
      magentaHue(0), magentaSaturation(0), yellowHue(0), yellowSaturation(0), redGain(0), greenGain(0),
      blueGain(0), emulationMatrix{}, redLightness(0), greenLightness(0), blueLightness(0), cyanLightness(0),
      magentaLightness(0), yellowLightness(0)
{
}

MonitorParameter::~MonitorParameter() {}

bool MonitorParameter::initWithBytes(vora::FlexByteArray& bytes)
{
    // Filled apart and taken over whole, so a refused count changes nothing.
    MonitorParameter read(*this);
    // Read first because it decides whether lightness follows at the end.
    read.version = bytes.readInt();
    read.brightness = bytes.readInt();
    read.contrast = bytes.readInt();
    int32_t count = bytes.readInt();
    if (count > 0) {
        // Dividing the bytes left avoids an overflowing product: with 240 bytes left, 10 entries
        // pass and 11 are refused. A zero or negative count skips the tables and reading goes on.
        if (static_cast<unsigned long>(count) > bytes.bytesAvailable() / kLutEntryBytes)
            return false;
        // The copy already holds this record's entries and new ones go after them: 2 held and 3
        // read make 5.
        read.redLUT.reserve(read.redLUT.size() + count);
        read.greenLUT.reserve(read.greenLUT.size() + count);
        read.blueLUT.reserve(read.blueLUT.size() + count);
        for (int32_t i = 0; i < count; ++i) {
            read.redLUT.push_back(bytes.readDouble());
            read.greenLUT.push_back(bytes.readDouble());
            read.blueLUT.push_back(bytes.readDouble());
        }
    }
    read.hlgSystemGammaEnable = bytes.readBool();
    for (auto field : kHlgHueSaturation)
        read.*field = bytes.readInt();
    read.redGain = bytes.readDouble();
    read.greenGain = bytes.readDouble();
    read.blueGain = bytes.readDouble();
    for (double& element : read.emulationMatrix)
        element = bytes.readDouble();
    // Must select the same versions as the test in writeToBytes(), or the bytes after this record
    // would be read out of step.
    if (read.version > 1) {
        for (auto field : kLightness)
            read.*field = bytes.readInt();
    }
    *this = std::move(read);
    // True means the count was accepted, not that the data was complete: short data also ends
    // here.
    return true;
}

void MonitorParameter::writeToBytes(vora::FlexByteArray* bytes) const
{
    bytes->writeInt(version);
    bytes->writeInt(brightness);
    bytes->writeInt(contrast);
    bytes->writeInt(static_cast<int>(redLUT.size()));
    for (std::size_t i = 0; i < redLUT.size(); ++i) {
        bytes->writeDouble(redLUT[i], kLutDecimals);
        // The count written is redLUT's, so a shorter table is padded with 0 to keep each entry at
        // three values.
        bytes->writeDouble(i < greenLUT.size() ? greenLUT[i] : 0.0, kLutDecimals);
        bytes->writeDouble(i < blueLUT.size() ? blueLUT[i] : 0.0, kLutDecimals);
    }
    bytes->writeBool(hlgSystemGammaEnable);
    for (auto field : kHlgHueSaturation)
        bytes->writeInt(this->*field);
    bytes->writeDouble(redGain, kGainDecimals);
    bytes->writeDouble(greenGain, kGainDecimals);
    bytes->writeDouble(blueGain, kGainDecimals);
    for (double element : emulationMatrix)
        bytes->writeDouble(element, kGainDecimals);
    if (version >= 2) {
        for (auto field : kLightness)
            bytes->writeInt(this->*field);
    }
}

bool MonitorParameter::isEmulation() const
{
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            double identity = row == column ? 1.0 : 0.0;
            // Written as a negated "within tolerance" so that a NaN element, which fails every
            // comparison, counts as emulation. On the diagonal 1.000004 still passes as identity,
            // while 1.00002 does not.
            if (!(std::fabs(emulationMatrix[row * 3 + column] - identity) <= kIdentityTolerance))
                return true;
        }
    }
    return false;
}
