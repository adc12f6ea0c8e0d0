/*
 * Serialises a self-calibration or self-correction result together with the settings it led to.
 * Values come either from V5 library handles, read through getters, or from plain V4-style
 * structures. writeToBytes asks once which kind the monitor supports and passes the answer to the
 * helpers for both sections. Release gives the handles back, so it belongs after the last write.
 */
#include "TintwiseDI/SelfCalibrationResult.h"

#include <utility>
#include <vector>

#include "TintwiseDI/SelfRecordWire.h"

using selfwire::kDigits;

namespace {

void writeXYZ(vora::FlexByteArray* bytes, const colour& c)
{
    bytes->writeDouble(c.X, kDigits);
    bytes->writeDouble(c.Y, kDigits);
    bytes->writeDouble(c.Z, kDigits);
}

// The four values a result setting of either form carries.
void writeSettingHead(vora::FlexByteArray* bytes, int32_t brightness, int32_t contrast, const double gain[9],
                      const double emulation[9])
{
    bytes->writeInt(brightness);
    bytes->writeInt(contrast);
    // In a 3x3 matrix stored flat, 0, 4 and 8 are the diagonal; the other six gains are not sent,
    // while the emulation matrix goes whole.
    for (int diagonal : {0, 4, 8})
        bytes->writeDouble(gain[diagonal], kDigits);
    for (int i = 0; i < 9; ++i)
        bytes->writeDouble(emulation[i], kDigits);
}

} // namespace

// Only names the monitor; both strings are used later for the support queries in writeToBytes and
// Release.
SelfCalibrationResult::SelfCalibrationResult(std::string serial, std::string product)
    : serial(std::move(serial)), product(std::move(product))
{
}

void SelfCalibrationResult::writeToBytes(vora::FlexByteArray* bytes) const
{
    const bool v5 = DxCtrlSupportedSelfCalibrationV5(serial.c_str(), product.c_str()) != 0;
    // Only exactly 1 counts as true; a value such as 2 or -1 is written as false.
    bytes->writeBool(enabled == 1);
    bytes->writeBool(v5);
    bytes->writeInt(index);
    bytes->writeBool(isCalibration == 1);
    if (isCalibration == 1) {
        writeCalibration(bytes, v5);
    } else {
        // A correction sends its error and three ratios, with no colours and no result time, so a
        // reader must branch on the boolean before it.
        bytes->writeInt(correctionResult.error);
        bytes->writeDouble(correctionResult.P, kDigits);
        bytes->writeDouble(correctionResult.Q, kDigits);
        bytes->writeDouble(correctionResult.R, kDigits);
    }
    bytes->writeInt(calibrationExecutionTime);
    writeSetting(bytes, v5);
}

void SelfCalibrationResult::writeCalibration(vora::FlexByteArray* bytes, bool v5) const
{
    // Both the support answer and a handle are needed; otherwise the V4 fields are sent in the
    // same layout: an error and 12 doubles.
    if (v5 && v5Result) {
        int32_t error = 0;
        colour measured[4] = {};
        // All getters run before the first write, so a check that throws leaves none of this
        // section in the bytes.
        dxCheck(DxCtrlSelfCalResultV5GetError(v5Result, &error));
        dxCheck(DxCtrlSelfCalResultV5GetWhite(v5Result, &measured[0]));
        dxCheck(DxCtrlSelfCalResultV5GetRed(v5Result, &measured[1]));
        dxCheck(DxCtrlSelfCalResultV5GetGreen(v5Result, &measured[2]));
        dxCheck(DxCtrlSelfCalResultV5GetBlue(v5Result, &measured[3]));
        bytes->writeInt(error);
        for (const colour& c : measured)
            writeXYZ(bytes, c);
    } else {
        bytes->writeInt(v4Result.error);
        for (const colour* c : {&v4Result.white, &v4Result.red, &v4Result.green, &v4Result.blue})
            writeXYZ(bytes, *c);
    }
    bytes->writeShort(static_cast<short>(resultTime.year));
    // Each one-byte part is widened, so the time takes five shorts.
    for (uint8_t part : {resultTime.month, resultTime.day, resultTime.hour, resultTime.minute})
        bytes->writeShort(static_cast<short>(part));
}

void SelfCalibrationResult::writeSetting(vora::FlexByteArray* bytes, bool v5) const
{
    // Without a V5 handle the section ends after the shared head: no system gamma, clipping or
    // lookup table follows.
    if (!(v5 && v5ResultSetting)) {
        writeSettingHead(bytes, resultSetting.brightness, resultSetting.contrast, resultSetting.gainMatrix,
                         resultSetting.emulationMatrix);
        return;
    }
    // Preset, so a value the library leaves unfilled is written as preset.
    int32_t brightness = 0;
    int32_t contrast = 0;
    double gain[9] = {};
    double emulation[9] = {};
    DxCtrlHLGSystemGamma systemGamma = -1;
    signed char clipping = 0;
    std::vector<double> lut[3];
    // Sized up front because the getter fills raw pointers and is told this same entry count.
    for (std::vector<double>& channel : lut)
        channel.assign(selfwire::kResultLutEntries, 0.0);
    dxCheck(DxCtrlSelfCalResultSettingV5GetBrightness(v5ResultSetting, &brightness));
    dxCheck(DxCtrlSelfCalResultSettingV5GetContrast(v5ResultSetting, &contrast));
    dxCheck(DxCtrlSelfCalResultSettingV5GetGainMatrix(v5ResultSetting, gain));
    dxCheck(DxCtrlSelfCalResultSettingV5GetEmulationMatrix(v5ResultSetting, emulation));
    dxCheck(DxCtrlSelfCalResultSettingV5GetHLGSystemGamma(v5ResultSetting, &systemGamma));
    dxCheck(DxCtrlSelfCalResultSettingV5GetHLGClipping(v5ResultSetting, &clipping));
    dxCheck(DxCtrlSelfCalResultSettingV5GetLUT(v5ResultSetting, lut[0].data(), lut[1].data(), lut[2].data(),
                                               selfwire::kResultLutEntries));
    writeSettingHead(bytes, brightness, contrast, gain, emulation);
    bytes->writeInt(systemGamma);
    bytes->writeBool(clipping != 0);
    // One count serves all three channels, which follow one after another rather than interleaved.
    bytes->writeInt(selfwire::kResultLutEntries);
    for (const std::vector<double>& channel : lut)
        for (double entry : channel)
            bytes->writeDouble(entry, selfwire::kLutDigits);
}

// Frees the V5 handles. Each pointer is cleared once released, so a second call does nothing and a
// later write uses the plain structures.
void SelfCalibrationResult::Release()
{
    if (!DxCtrlSupportedSelfCalibrationV5(serial.c_str(), product.c_str()))
        return;
    if (v5Result) {
        DxCtrlReleaseSelfCalResultV5(v5Result);
        v5Result = nullptr;
    }
    if (v5ResultSetting) {
        DxCtrlReleaseSelfCalResultSettingV5(v5ResultSetting);
        v5ResultSetting = nullptr;
    }
}
