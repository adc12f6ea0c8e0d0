/*
 * Turns the wire form of one self-calibration target into the structures or library objects the
 * monitor-control library takes. Values are gathered in a local record in strict wire order, then
 * the result setting is built, the colours are corrected for the sensor, and the V3 or V5 target
 * is filled from the corrected values. On a V5 monitor the result setting and the target take
 * further bytes of their own, so these steps cannot be swapped. The V5 handles belong to the
 * record until Release is called; its destruction does not free them.
 */
#include "TintwiseDI/SelfCalibrationTarget.h"

#include <utility>
#include <vector>

#include "TintwiseDI/SelfRecordWire.h"
#include "huecalc/huecalc.h"
#include "meterfix/MeterFix.h"

using selfwire::kDoubleBytes;
using selfwire::requireCount;
using selfwire::requireObject;

namespace {

// Observer and emission correction, as item 4 names them.
constexpr int32_t kObserverCorrection = 1;
constexpr int32_t kEmissionCorrection = 2;
// Built-in sensors: their values need no correction.
constexpr int32_t kBuiltInSensors[] = {301, 304, 305};
// The V3 record's gamma index and the colour-gamut codes.
constexpr int32_t kV3GammaIndex = 255;
constexpr int32_t kNativeGamut = 1;
constexpr int32_t kPrimariesGamut = 255;
constexpr double kMaximumLuminance = 65535.0;

// A failing result throws, so a run of setters stops at the first failure.
int32_t check(int32_t result) { return dxCheck(result); }

// Gamma index of a PQ curve text; 0 for a curve the monitor does not know.
int32_t pqGammaIndex(const std::string& curve)
{
    static const std::pair<const char*, int32_t> kCurves[] = {
        {"PQ_300", 268}, {"PQ_500", 269}, {"PQ_1000", 270}, {"PQ_4000", 271}, {"PQ_10000", 272},
    };
    // The match is exact, case included: PQ_1000 gives 270, pq_1000 gives 0.
    for (const auto& [name, index] : kCurves)
        if (curve == name)
            return index;
    return 0;
}

// (Y, x, y) to X, Y, Z, through the corrector, and back to x and y.
colour corrected(void* corrector, colour c)
{
    // Both conversions work in place, so between them the fields named Y, x and y hold X, Y and Z.
    Colour_Yxy2XYZ_UsingOneStruct(&c);
    colour out = c;
    MDCorrectMeasuredValue(corrector, c, &out);
    Colour_XYZ2Yxy_UsingOneStruct(&out);
    return out;
}

} // namespace

// What the wire brings before the target forms are filled.
struct SelfCalibrationTarget::Values {
    int32_t id = 0;
    int32_t activeCode = 0;
    int32_t clippingCode = 0;
    int32_t correction = 0;
    int32_t deviceId = 0;
    std::string luminanceKind;
    double luminance = 0;
    // white.Y repeats the luminance. The primaries arrive as x and y only, so their Y stays 0
    // unless correct() sets it.
    colour white{}, red{}, green{}, blue{};
    bool allPrimaries = false;
    int32_t brightness = 0;
    int32_t contrast = 0;
    double gains[3] = {};
    double emulation[9] = {};

    int32_t gamutCode() const { return allPrimaries ? kPrimariesGamut : kNativeGamut; }
};

SelfCalibrationTarget::SelfCalibrationTarget(std::string serial, std::string product)
    : serial(std::move(serial)), product(std::move(product))
{
}

void SelfCalibrationTarget::readFromBytes(vora::FlexByteArray& bytes)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    const bool v5 = DxCtrlSupportedSelfCalibrationV5(s, p) != 0;
    Values v;
    v.id = bytes.readInt();
    v.activeCode = bytes.readInt();
    v.clippingCode = bytes.readInt();
    v.correction = bytes.readInt();
    const int32_t correlationId = bytes.readInt();
    const bool useMatrix = bytes.readBool();
    const int32_t matrixId = bytes.readInt();
    v.deviceId = bytes.readInt();
    // A named correlation stands for the sensor whose values it was made against.
    if (useMatrix && matrixId > 0) {
        // With useMatrix set, a correlation id is ignored even if one was sent. When the id that
        // applies is 0 or less, the device id from the wire stands.
        MDCorrelationMatrixInfo info{};
        MDGetCorrelationMatrixInfo(static_cast<unsigned>(matrixId), &info);
        v.deviceId = info.referenceId;
    } else if (!useMatrix && correlationId > 0) {
        MDCorrelationInfo info{};
        MDGetCorrelationInfo(static_cast<unsigned>(correlationId), &info);
        v.deviceId = info.referenceId;
    }

    v.luminanceKind = bytes.readString();
    v.luminance = bytes.readDouble();
    v.white.Y = v.luminance;
    v.white.x = bytes.readDouble();
    v.white.y = bytes.readDouble();
    for (colour* primary : {&v.red, &v.green, &v.blue}) {
        primary->x = bytes.readDouble();
        primary->y = bytes.readDouble();
    }
    // A single zero coordinate makes the set incomplete, which selects the native gamut code 1
    // instead of 255 and keeps the primaries out of the emission correction.
    v.allPrimaries = v.red.x != 0 && v.red.y != 0 && v.green.x != 0 && v.green.y != 0 && v.blue.x != 0 && v.blue.y != 0;

    resultTime.year = static_cast<uint16_t>(bytes.readInt());
    for (uint8_t* part : {&resultTime.month, &resultTime.day, &resultTime.hour, &resultTime.minute})
        *part = static_cast<uint8_t>(bytes.readInt());
    calibrationExecutionTime = bytes.readInt();
    enabled = bytes.readBool();
    v.brightness = bytes.readInt();
    v.contrast = bytes.readInt();
    for (double& gain : v.gains)
        gain = bytes.readDouble();
    for (double& element : v.emulation)
        element = bytes.readDouble();
    resultValid = bytes.readBool();

    // On a V5 monitor this may take more bytes, which lie ahead of the target's own last fields.
    // The gains and the emulation matrix it uses are not changed by the correction, so it can run
    // first.
    readResultSetting(bytes, v5, v);
    // Must run before either target form is filled, as both copy white, luminance and primaries
    // from v.
    correct(v);
    if (v5) {
        readV5Target(bytes, v);
        return;
    }
    v3Target = DxCtrlSelfCalibrationTargetV3{};
    // Any code other than 1 counts as off, here and for clipping.
    v3Target.active = v.activeCode == 1 ? 1 : 0;
    v3Target.targetID = static_cast<uint16_t>(v.id);
    v3Target.luminance = v.luminance;
    v3Target.white = v.white;
    v3Target.colorTemperature = 0;
    v3Target.gamut = v.gamutCode();
    v3Target.red = v.red;
    v3Target.green = v.green;
    v3Target.blue = v.blue;
    v3Target.gammaIndex = kV3GammaIndex;
    v3Target.gamutClipping = v.clippingCode == 1 ? 1 : 0;
}

void SelfCalibrationTarget::readResultSetting(vora::FlexByteArray& bytes, bool v5, const Values& v)
{
    // The three gains form the diagonal of a 3x3 matrix: gains 1.0, 0.9 and 0.8 land in elements
    // 0, 4 and 8, and the rest stay 0.
    double gainMatrix[9] = {};
    gainMatrix[0] = v.gains[0];
    gainMatrix[4] = v.gains[1];
    gainMatrix[8] = v.gains[2];
    if (!v5) {
        resultSetting = DxCtrlSelfCalibrationResultSetting{};
        resultSetting.brightness = v.brightness;
        resultSetting.contrast = v.contrast;
        for (int i = 0; i < 9; ++i) {
            resultSetting.gainMatrix[i] = gainMatrix[i];
            resultSetting.emulationMatrix[i] = v.emulation[i];
        }
        return;
    }
    // The old handle is cleared at once, so that a throw further down cannot leave a released
    // handle for Release to free again.
    if (v5ResultSetting) {
        DxCtrlReleaseSelfCalResultSettingV5(v5ResultSetting);
        v5ResultSetting = nullptr;
    }
    // Without a valid result the wire has no further fields here, and the monitor's current
    // setting is used. A null answer is kept as it is; Release skips null handles.
    if (!resultValid) {
        v5ResultSetting = DxCtrlGetCurrentSelfCalResultSettingV5(serial.c_str(), product.c_str());
        return;
    }
    // The object goes into the member before its setters run, so that a throwing setter leaves it
    // within reach of Release.
    v5ResultSetting = requireObject(DxCtrlCreateSelfCalResultSettingV5(serial.c_str(), product.c_str()));
    check(DxCtrlSelfCalResultSettingV5SetBrightness(v5ResultSetting, v.brightness));
    check(DxCtrlSelfCalResultSettingV5SetContrast(v5ResultSetting, v.contrast));
    check(DxCtrlSelfCalResultSettingV5SetGainMatrix(v5ResultSetting, gainMatrix));
    check(DxCtrlSelfCalResultSettingV5SetEmulationMatrix(v5ResultSetting, v.emulation));
    check(DxCtrlSelfCalResultSettingV5SetHLGSystemGamma(v5ResultSetting, bytes.readInt()));
    check(DxCtrlSelfCalResultSettingV5SetHLGClipping(v5ResultSetting, bytes.readBool() ? 1 : 0));
    // The setting holds a fixed number of entries per channel: a longer table is refused unread.
    const int32_t count = bytes.readInt();
    if (count < 0 || count > selfwire::kResultLutEntries)
        throw dxerror_exception(vora::kErrorInvalidArgument);
    // An entry takes one double in each of three channels, 24 bytes, so a full table of 1024 needs
    // 24576 bytes.
    requireCount(bytes, count, 3 * kDoubleBytes);
    std::vector<double> lut[3];
    // The channels are sent whole, one after the other, not interleaved.
    for (std::vector<double>& channel : lut) {
        channel.reserve(static_cast<std::size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            channel.push_back(bytes.readDouble());
    }
    check(DxCtrlSelfCalResultSettingV5SetLUT(v5ResultSetting, lut[0].data(), lut[1].data(), lut[2].data(), count));
}

void SelfCalibrationTarget::correct(Values& v) const
{
    // This tests the device id after a correlation may have replaced it, so a correlation made
    // against sensor 301 skips the correction too.
    for (int32_t builtIn : kBuiltInSensors)
        if (v.deviceId == builtIn)
            return;
    if (v.correction != kObserverCorrection && v.correction != kEmissionCorrection)
        return;
    const uint16_t revision = static_cast<uint16_t>(DxCtrlGetPanelRevision(serial.c_str(), product.c_str()));
    void* corrector = v.correction == kObserverCorrection
                          ? MDGet2DegCorrectorFor10DegCorrectedMeasurement(v.deviceId, product.c_str(), revision)
                          : MDGetEmissionCorrector(v.deviceId, 0, product.c_str(), revision);
    // Having no corrector for this sensor and panel is not an error: the values from the wire stay
    // in force.
    if (!corrector)
        return;
    // The luminance must follow the corrected white, because the targets take it from v.luminance
    // and not from white.Y.
    v.white = corrected(corrector, v.white);
    v.luminance = v.white.Y;
    if (v.correction != kEmissionCorrection || !v.allPrimaries)
        return;
    // The primaries come with Y at 0, which would turn X, Y and Z all into 0 and lose the
    // chromaticity; a Y of 1 carries x and y through the conversion. The observer correction
    // changes white only.
    for (colour* primary : {&v.red, &v.green, &v.blue}) {
        primary->Y = 1.0;
        *primary = corrected(corrector, *primary);
    }
}

void SelfCalibrationTarget::readV5Target(vora::FlexByteArray& bytes, const Values& v)
{
    if (v5Target) {
        check(DxCtrlReleaseSelfCalTargetV5(v5Target));
        v5Target = nullptr;
    }
    v5Target = requireObject(DxCtrlCreateSelfCalTargetV5(serial.c_str(), product.c_str()));
    check(DxCtrlSelfCalTargetV5SetBlackLuminance(v5Target, bytes.readDouble()));
    const std::string gammaType = bytes.readString();
    // Each branch takes exactly its own fields from the wire, so the priority is the next value
    // after any of them. A gamma type not named here reads nothing and sets no gamma index.
    if (gammaType == "PQ") {
        check(DxCtrlSelfCalTargetV5SetGammaIndex(v5Target, pqGammaIndex(bytes.readString())));
    } else if (gammaType == "HLG") {
        const std::string mode = bytes.readString();
        const int32_t systemGamma = bytes.readInt();
        check(DxCtrlSelfCalTargetV5SetGammaIndex(v5Target, 273));
        check(DxCtrlSelfCalTargetV5SetHLGClipping(v5Target, mode == "HLG_On"));
        check(DxCtrlSelfCalTargetV5SetHLGSystemGamma(v5Target, systemGamma));
    } else if (gammaType == "L*") {
        check(DxCtrlSelfCalTargetV5SetGammaIndex(v5Target, 240));
    } else if (gammaType == "Numeric") {
        check(DxCtrlSelfCalTargetV5SetGammaValue(v5Target, bytes.readDouble()));
    } else if (gammaType == "LUT" || gammaType == "LUT24") {
        // This table is bounded by the bytes left, not by the 1024 entries of a result setting.
        const int32_t count = bytes.readInt();
        requireCount(bytes, count, kDoubleBytes);
        std::vector<double> values;
        values.reserve(static_cast<std::size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            values.push_back(bytes.readDouble());
        check(DxCtrlSelfCalTargetV5SetLUTValue(v5Target, values.data(), count));
        check(DxCtrlSelfCalTargetV5SetGammaIndex(v5Target, 254));
    }
    if (gammaType != "HLG")
        check(DxCtrlSelfCalTargetV5SetHLGSystemGamma(v5Target, selfwire::kNoHlgSystemGamma));
    check(DxCtrlSelfCalTargetV5SetCalPriority(v5Target, bytes.readInt()));
    check(DxCtrlSelfCalTargetV5SetIDInt16(v5Target, static_cast<uint16_t>(v.id)));
    // Minimum and Maximum override the number sent, with 0 and 65535; any other kind keeps the
    // luminance as corrected.
    double luminance = v.luminance;
    if (v.luminanceKind == "Minimum")
        luminance = 0;
    else if (v.luminanceKind == "Maximum")
        luminance = kMaximumLuminance;
    check(DxCtrlSelfCalTargetV5SetLuminance(v5Target, luminance));
    check(DxCtrlSelfCalTargetV5SetWhite(v5Target, v.white));
    check(DxCtrlSelfCalTargetV5SetColorTemperature(v5Target, 0));
    check(DxCtrlSelfCalTargetV5SetRed(v5Target, v.red));
    check(DxCtrlSelfCalTargetV5SetGreen(v5Target, v.green));
    check(DxCtrlSelfCalTargetV5SetBlue(v5Target, v.blue));
    check(DxCtrlSelfCalTargetV5SetColorGamut(v5Target, v.gamutCode()));
    check(DxCtrlSelfCalTargetV5SetGamutClipping(v5Target, v.clippingCode == 1));
}

void SelfCalibrationTarget::Release()
{
    if (!DxCtrlSupportedSelfCalibrationV5(serial.c_str(), product.c_str()))
        return;
    // Null handles are skipped, so this works after a read that stopped halfway, and a second call
    // after a successful one releases nothing.
    if (v5Target) {
        check(DxCtrlReleaseSelfCalTargetV5(v5Target));
        v5Target = nullptr;
    }
    if (v5ResultSetting) {
        check(DxCtrlReleaseSelfCalResultSettingV5(v5ResultSetting));
        v5ResultSetting = nullptr;
    }
}
