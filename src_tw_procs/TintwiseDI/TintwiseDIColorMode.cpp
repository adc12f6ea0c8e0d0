// The colour-mode helpers of TintwiseDIUtil: one mode's kind, name and parameters read and written.
#include "TintwiseDI/ColorModeSetting.h"
#include "TintwiseDI/MonitorKind.h"
#include "TintwiseDI/ParameterSetting.h"
#include "TintwiseDI/TintwiseDIUtil.h"

#include "clock/Clock.h"
#include "monitor/MonitorCall.h"
#include "vora/ErrorCode.h"

namespace TintwiseDIUtil {

namespace {

// The monitor takes this long to settle after its flavour changes.
constexpr double kFlavourSettleMs = 500;
// The brightness a mode gets when it turns back into a standard mode of a calibration preset.
constexpr unsigned kStandardBrightness = 120;
// Pairing entry for a position whose mode is not a calibration mode.
constexpr uint32_t kNotPaired = 0xFFFFFFFFu;

// A calibration mode's alert time is cleared and its six colours centred whenever it is read or written.
void neutraliseCalibrationMode(const std::string& serial, const std::string& product)
{
    DxCtrlSetCalibrationAlertTime(serial.c_str(), product.c_str(), 0);
    dxCheck(Reset6Colors(serial, product));
}

// Pairs the current mode with its own self-calibration target, where the pairing list holds it.
void pairCurrentMode(const char* s, const char* p, int32_t mode)
{
    const int count = DxCtrlGetSelfTargetCount(s, p);
    // A negative count is treated as 0, which gives an empty list and ends the function below.
    std::vector<uint32_t> list(static_cast<std::size_t>(count > 0 ? count : 0), 0);
    // When the list cannot be read, nothing is written, so the zeros it was filled with never
    // replace the monitor's pairing.
    if (list.empty() || DxCtrlGetSelfTargetPairing(s, p, list.data(), count) < 0)
        return;
    // Only the current mode's entry changes: in a list of 10 with mode 3, entry 3 becomes 3 and
    // the other nine go back as they were read. A mode outside the list sends it back unchanged.
    if (mode >= 0 && static_cast<std::size_t>(mode) < list.size())
        list[static_cast<std::size_t>(mode)] = static_cast<uint32_t>(mode);
    dxCheck(DxCtrlSetSelfTargetPairing(s, p, list.data(), count));
}

} // namespace

int GetColorModeSetting(const std::string& serial, const std::string& product, ColorModeSetting* out)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        ColorModeSetting setting;
        // Colour-mode monitors report flavour and mode separately, and the mode is the index
        // itself. Others report one preset number, which yields both the calibration flag and,
        // through a mapping, the index.
        if (isColourModeMonitor(s, p)) {
            int32_t flavour = 0, mode = 0;
            dxCheckRead(DxCtrlGetFlavor(s, p, &flavour));
            dxCheckRead(DxCtrlGetMode(s, p, &mode));
            setting.calibrationMode = flavour == DXC_FLAVOR_CALIBRATION;
            setting.index = mode;
        } else {
            DxCtrlPresetMode preset{-1};
            dxCheckRead(DxCtrlGetPresetMode(s, p, &preset));
            // Both ends of the preset range count as calibration.
            setting.calibrationMode = preset.number >= DXC_PRESET_CAL1 && preset.number <= DXC_PRESET_CAL3;
            setting.index = static_cast<int32_t>(GetColorModeIndexToPresetMode(serial, product, preset));
        }
        // A monitor whose modes carry no names (a name size of 1 or less) still has its records: with an empty name.
        if (DxCtrlGetPresetModeNameSize(s, p) > 1)
            dxCheck(GetColorModeName(serial, product, static_cast<unsigned>(setting.index), setting.name));
        // A calibration mode's parameters are not read, so parameterSetting keeps its defaults.
        // Note that this branch writes to the monitor although the function is a getter.
        if (setting.calibrationMode)
            neutraliseCalibrationMode(serial, product);
        else
            dxCheck(GetParameterSetting(serial, product, &setting.parameterSetting));
        *out = setting;
        // The caller's record is assigned only after all steps have succeeded, so a failure leaves
        // it as it was.
        return 0;
    });
}

int GetColorModeSettingWithModeIndex(const std::string& serial, const std::string& product, int index,
                                     ColorModeSetting* out)
{
    return monitorCall([&] {
        if (index < 0)
            monitorFail(vora::kErrorInvalidArgument);
        // The getter below reads whichever mode is current, so the monitor has to be switched
        // first. It is not switched back afterwards.
        dxCheck(SetColorModeIndex(serial, product, static_cast<unsigned>(index), true));
        dxCheck(GetColorModeSetting(serial, product, out));
        return 0;
    });
}

int SetColorModeSetting(const std::string& serial, const std::string& product, const ColorModeSetting& setting)
{
    return monitorCall([&] {
        if (setting.index < 0)
            monitorFail(vora::kErrorInvalidArgument);
        const unsigned index = static_cast<unsigned>(setting.index);
        // The mode has to be selected first, because the type and the parameters are applied to
        // the current mode.
        dxCheck(SetColorModeIndex(serial, product, index, true));
        // The type goes before the parameters: a flavour switch changes values of its own, such as
        // the brightness of 120 on a return to standard, and SetParameterSetting must have the
        // last word.
        dxCheck(SetColorModeType(serial, product, setting.calibrationMode ? kTypeCalibration : kTypeStandard));
        dxCheck(SetColorModeName(serial, product, index, setting.name));
        if (setting.calibrationMode)
            neutraliseCalibrationMode(serial, product);
        else
            dxCheck(SetParameterSetting(serial, product, setting.parameterSetting));
        return 0;
    });
}

int GetParameterSetting(const std::string& serial, const std::string& product, ParameterSetting* out)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        ParameterSetting setting;
        bool candela = true;
        unsigned brightness = 0;
        // Brightness comes with its unit: candela tells how the number is to be read, and both are
        // stored together.
        dxCheck(GetParameterBrightness(serial, product, &candela, &brightness));
        setting.brightnessIsCandela = candela;
        setting.brightness = static_cast<int32_t>(brightness);
        // A monitor without white-point or gamma indices reads them as 0, the value their setters leave alone.
        if (DxCtrlSupportedColorTemperatureIndex(s, p)) {
            // Read into a local first, so the record receives either the monitor's index or the
            // 6500 that replaces a user white point.
            int32_t white = 0;
            dxCheckRead(DxCtrlGetColorTemperatureIndex(s, p, &white));
            if (white == DXC_CT_USER) {
                // A user white point has no index the front end can show: the mode is moved to 6500 K.
                white = 6500;
                dxCheck(DxCtrlSetColorTemperatureIndex(s, p, white));
            }
            setting.whitePoint = white;
        }
        if (DxCtrlSupportedGammaIndex(s, p))
            dxCheckRead(DxCtrlGetGammaIndex(s, p, &setting.gamma));
        if (DxCtrlSupportedHLGSystemGamma(s, p))
            dxCheckRead(DxCtrlGetHLGSystemGamma(s, p, &setting.hlgSystemGamma));
        if (DxCtrlSupportedHLGSystemGammaClipping(s, p)) {
            uint8_t clipping = 0;
            dxCheckRead(DxCtrlGetHLGSystemGammaClipping(s, p, &clipping));
            setting.hlgClipping = clipping != 0;
        }
        if (DxCtrlSupportedGamutIndex(s, p))
            dxCheckRead(DxCtrlGetGamutIndex(s, p, &setting.gamut));
        if (DxCtrlSupportedClipping(s, p)) {
            bool clipping = false;
            DxCtrlGetClipping(s, p, &clipping);
            setting.clipping = clipping;
        }
        *out = setting;
        return 0;
    });
}

int SetParameterSetting(const std::string& serial, const std::string& product, const ParameterSetting& setting)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        // Only the brightness number is passed on; setting.brightnessIsCandela is not used when
        // writing.
        dxCheck(SetParameterBrightness(serial, product, static_cast<unsigned>(setting.brightness)));
        dxCheck(SetParameterWhitePoint(serial, product, setting.whitePoint));
        dxCheck(SetParameterGamma(serial, product, setting.gamma));
        if (DxCtrlSupportedHLGSystemGamma(s, p)) {
            // The HLG values apply only under the HLG gamma. With any other gamma the system gamma
            // is switched off, and hlgSystemGamma and hlgClipping in the setting are ignored.
            if (setting.gamma == DXC_GAMMA_HLG) {
                // The system gamma is enabled before its value is set. Clipping has its own
                // support test, as a monitor may have the one without the other.
                dxCheck(SetParameterHLGSystemGammaEnable(serial, product, 1));
                dxCheck(SetParameterHLGSystemGammaValue(serial, product, setting.hlgSystemGamma));
                if (DxCtrlSupportedHLGSystemGammaClipping(s, p))
                    dxCheck(DxCtrlSetHLGSystemGammaClipping(s, p, setting.hlgClipping));
            } else {
                dxCheck(SetParameterHLGSystemGammaEnable(serial, product, 0));
            }
        }
        dxCheck(SetParameterGamut(serial, product, setting.gamut));
        dxCheck(SetParameterGamutClipping(serial, product, setting.clipping));
        return 0;
    });
}

int SetColorModeType(const std::string& serial, const std::string& product, const std::string& type)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        // Monitors without colour modes have no flavour to switch, so the request counts as done.
        if (!isColourModeMonitor(s, p))
            return 0;
        int32_t flavour = 0, mode = 0;
        dxCheckRead(DxCtrlGetFlavor(s, p, &flavour));
        dxCheckRead(DxCtrlGetMode(s, p, &mode));
        // Only a real change does anything. If the flavour already matches, or the type is neither
        // of the two texts, the monitor is left alone and 0 is returned.
        if (type == kTypeCalibration && flavour == DXC_FLAVOR_STANDARD) {
            // The flavour switch loads the calibration defaults; the user's brightness survives it.
            long step = 0;
            // The step has to be read before the switch, since afterwards the monitor would report
            // the calibration default.
            dxCheckRead(DxCtrlGetBrightnessForStep(s, p, &step));
            dxCheck(DxCtrlSetFlavor(s, p, DXC_FLAVOR_CALIBRATION));
            // The brightness is written only after the monitor has settled in its new flavour.
            twqz::clock::wait(kFlavourSettleMs);
            dxCheck(DxCtrlSetBrightnessForStep(s, p, step));
            // The mode number read before the switch is also the position of its entry in the
            // pairing list.
            if (hasSelfCalibration(s, p))
                pairCurrentMode(s, p, mode);
        } else if (type == kTypeStandard && flavour == DXC_FLAVOR_CALIBRATION) {
            // This is the flavour the mode's preset has, as opposed to the one it is in now. It
            // decides after the switch whether the brightness is replaced.
            int32_t presetFlavour = 0;
            dxCheckRead(DxCtrlGetPresetFlavor(s, p, mode, &presetFlavour));
            dxCheck(DxCtrlSetFlavor(s, p, DXC_FLAVOR_STANDARD));
            twqz::clock::wait(kFlavourSettleMs);
            // A mode whose preset is a standard one keeps the brightness it has after the switch;
            // only one with a calibration preset is set to 120.
            if (presetFlavour == DXC_FLAVOR_CALIBRATION)
                dxCheck(SetParameterBrightness(serial, product, kStandardBrightness));
        }
        return 0;
    });
}

int UpdateSelfTargetPairing(const std::string& serial, const std::string& product,
                            const std::vector<ColorModeSetting>& settings)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    const int count = DxCtrlGetSelfTargetCount(s, p);
    // The extra element keeps data() pointing at real storage when the count is 0; it is not part
    // of the count handed to the library.
    std::vector<uint32_t> entries(static_cast<std::size_t>(count > 0 ? count : 0) + 1, kNotPaired);
    // The pairing is rebuilt from the settings alone, without reading the monitor's present list.
    // With a count of 4 and three settings, calibration, standard and calibration, the entries are
    // 0, not paired, 2 and not paired.
    for (int i = 0; i < count; ++i)
        if (static_cast<std::size_t>(i) < settings.size() && settings[static_cast<std::size_t>(i)].calibrationMode)
            entries[static_cast<std::size_t>(i)] = static_cast<uint32_t>(i);
    // The library's code is returned as it came; unlike in the functions above, a failure does not
    // throw here.
    return DxCtrlSetSelfTargetPairing(s, p, entries.data(), count);
}

} // namespace TintwiseDIUtil
