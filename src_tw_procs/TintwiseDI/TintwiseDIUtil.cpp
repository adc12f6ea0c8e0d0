/*
 * Reads and changes a monitor's picture settings through the DxCtrl library: colour mode, names,
 * brightness, gamut, emulation, six-colour controls and the parameter set. Helpers of several
 * steps run inside monitorCall, where a failed check ends the work and becomes the returned code;
 * helpers with a single setter return the library's result more directly. isColourModeMonitor
 * splits monitors into two kinds, and the mode, name and clipping helpers choose their calls by
 * it. Nothing is kept here between calls: the monitor holds the state, so order matters when
 * saving, switching or resetting.
 */
#include "TintwiseDI/TintwiseDIUtil.h"
#include "TintwiseDI/MonitorKind.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "MonitorParameter.h"
#include "TWResultCodes.h"
#include "clock/Clock.h"
#include "monitor/MonitorCall.h"
#include "monitor/TWMonitorUtils.h"
#include "twbase/PresetModeList.h"
#include "vora/ErrorCode.h"

namespace TintwiseDIUtil {

namespace {

// The monitor takes this long to settle after a mode switch or a new mode name.
constexpr double kSettleMs = 500;
// Far beyond any monitor's index list; stops a library that never reports the end.
constexpr int kIndexListLimit = 1024;
// The brightness search moves one step at a time from its estimate, which is at most a step or two off.
constexpr int kStepSearchLimit = 1024;

// How a name the user sees as "Adobe RGB" is stored in the monitor.
constexpr char kAdobeRGB[] = "Adobe RGB";
// The byte 1 takes the place of the space at index 5. Both spellings are therefore nine characters
// long, and kAdobeRGBLength serves for both.
constexpr char kAdobeRGBStored[] = "Adobe\001RGB";
constexpr std::size_t kAdobeRGBLength = sizeof kAdobeRGB - 1;

// For these models GetMonitorParameter and SetMonitorParameter shift a common factor between the
// three gains and the contrast.
bool isGainNormalisedModel(const std::string& product) { return product == "RK111" || product == "RK114"; }

DxCtrlPresetMode currentPreset(const char* s, const char* p)
{
    DxCtrlPresetMode preset{-1};
    dxCheckRead(DxCtrlGetPresetMode(s, p, &preset));
    return preset;
}

// A library result as a helper's answer: 0 when it passes, else the failure itself.
int passed(int32_t result) { return dxIsFailure(result) ? result : 0; }

// The name buffer size of the monitor; one that leaves no room for a name is a failure.
int nameSize(const char* s, const char* p)
{
    const int size = DxCtrlGetPresetModeNameSize(s, p);
    if (size <= 1)
        monitorFail(vora::kErrorGeneral);
    return size;
}

// The first `room` bytes of text, shortened further so no UTF-8 character is cut in two.
std::string fitted(const std::string& text, std::size_t room)
{
    if (text.size() <= room)
        return text;
    // text is longer than room, so text[n] exists. It is the first byte to be cut off; while that
    // is a UTF-8 continuation byte, the cut moves back. With "aé" (three bytes) and room for two,
    // n goes from 2 to 1 and only "a" is kept.
    std::size_t n = room;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

// The first value of the brightness-step range, which stands for 100 %.
long fullStep(const char* s, const char* p)
{
    // The second value is read because the call returns the pair, and is not used. The test for a
    // positive first value protects the division in stepPercent.
    long first = 0, second = 0;
    dxCheckRead(DxCtrlGetRangeBrightnessForStep(s, p, &first, &second));
    if (first <= 0)
        monitorFail(vora::kErrorGeneral);
    return first;
}

double stepPercent(long step, long full) { return static_cast<double>(step) / static_cast<double>(full) * 100.0; }

// The step whose whole percentage is the value. Where none is (the quotient rounds down, or a
// step spans more than one percent), the search turns back and takes the nearer of the two
// steps around the value.
long brightnessStep(unsigned value, long full)
{
    // With 255 steps, 50 % starts at step 127, which is 49.8 % and truncates to 49, so the search
    // moves up to 128 and finds 50. With 30 steps, 51 % starts at 15 (50 %), moves up to 16 (53.3
    // %), turns and returns 15 as the nearer.
    const double target = value;
    const double start = std::trunc(target / 100.0 * static_cast<double>(full));
    if (!(start < static_cast<double>(LONG_MAX / 2)))
        monitorFail(vora::kErrorInvalidArgument);
    long step = static_cast<long>(start);
    int direction = 0;
    for (int i = 0; i < kStepSearchLimit; ++i) {
        const double percent = std::trunc(stepPercent(step, full));
        if (percent == target)
            return step;
        const int towards = percent < target ? 1 : -1;
        // direction is 0 until the first move, so the first round cannot be taken for a turn. On a
        // turn the target lies between this step and the previous one; an equal distance keeps the
        // current step.
        if (direction != 0 && towards != direction) {
            const long previous = step - direction;
            const double here = std::fabs(stepPercent(step, full) - target);
            const double there = std::fabs(stepPercent(previous, full) - target);
            return there < here ? previous : step;
        }
        direction = towards;
        step += towards;
    }
    return step;
}

// Collects the values the library enumerates from index 0 upward until it returns a negative
// result or the limit is reached. The three public list getters differ only in the pair of
// functions they pass. An unsupported list gives an error code and leaves the caller's list alone;
// a supported list that is empty returns 0.
template <class T>
int indexList(const std::string& serial, const std::string& product, int (*supported)(const char*, const char*),
              int32_t (*enumerate)(const char*, const char*, int, T*), std::vector<T>& list)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    if (!supported(s, p))
        return static_cast<int32_t>(vora::kErrorGeneral);
    std::vector<T> values;
    for (int i = 0; i < kIndexListLimit; ++i) {
        T value{};
        if (enumerate(s, p, i, &value) < 0)
            break;
        values.push_back(value);
    }
    list = std::move(values);
    return 0;
}

typedef int32_t (*ColourSetter)(const char*, const char*, int32_t);
typedef int32_t (*ColourRange)(const char*, const char*, long*, long*);

// Sets the six colours' values of one kind to the middle of that kind's range.
void resetToMidpoint(const char* s, const char* p, ColourRange range, const ColourSetter (&setters)[6])
{
    // A range of -100 to 100 gives 0, one of 0 to 255 gives 127, as the integer division drops the
    // half.
    long low = 0, high = 0;
    dxCheckRead(range(s, p, &low, &high));
    const int32_t middle = static_cast<int32_t>((low + high) / 2);
    for (ColourSetter set : setters)
        dxCheck(set(s, p, middle));
}

} // namespace

unsigned GetColorModeIndexToPresetMode(const std::string& serial, const std::string& product, DxCtrlPresetMode preset)
{
    return twbase::GetColorModeIndexToPresetMode(serial, product, preset);
}

// A colour-mode monitor reports its mode number directly; the other kind reports a preset, which
// twbase turns into an index. index is written only once the reads have passed.
int GetColorModeIndex(const std::string& serial, const std::string& product, unsigned* index)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        if (isColourModeMonitor(s, p)) {
            int32_t mode = 0;
            dxCheckRead(DxCtrlGetMode(s, p, &mode));
            *index = static_cast<unsigned>(mode);
        } else {
            *index = GetColorModeIndexToPresetMode(serial, product, currentPreset(s, p));
        }
        return 0;
    });
}

// Checks the index, saves if asked, switches and waits, in that order. The range of index is
// checked here for preset-mode monitors alone; a colour-mode monitor gets it as given.
int SetColorModeIndex(const std::string& serial, const std::string& product, unsigned index, bool save)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        const bool colourModes = isColourModeMonitor(s, p);
        DxCtrlPresetMode preset{-1};
        if (!colourModes) {
            // Refused before the save, so a bad index changes nothing.
            const std::vector<DxCtrlPresetMode> list = twbase::PresetModeList(serial, product);
            if (index >= list.size())
                monitorFail(vora::kErrorInvalidArgument);
            preset = list[index];
        }
        // The save has to come before the switch: isCALMode asks about the mode still on show, and
        // that decides which kind of save is made.
        if (save)
            dxCheck(DxCtrlSave(s, p, isCALMode(serial, product) ? DXC_SAVE_CALIBRATION : DXC_SAVE_STANDARD));
        if (colourModes)
            dxCheck(DxCtrlSetMode(s, p, static_cast<int32_t>(index)));
        else
            dxCheck(DxCtrlSetPresetMode(s, p, preset));
        twqz::clock::wait(kSettleMs);
        return 0;
    });
}

// A failed read leaves through dxCheckRead rather than as a return value, so a call belongs inside
// monitorCall, as in SetColorModeIndex.
bool isCALMode(const std::string& serial, const std::string& product)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    if (isColourModeMonitor(s, p)) {
        int32_t flavour = 0;
        dxCheckRead(DxCtrlGetFlavor(s, p, &flavour));
        return flavour == DXC_FLAVOR_CALIBRATION;
    }
    const int32_t preset = currentPreset(s, p).number;
    return preset >= DXC_PRESET_CAL1 && preset <= DXC_PRESET_CAL3;
}

int GetPresetModeForCurrentSignal(const std::string& serial, const std::string& product, DxCtrlPresetMode* out)
{
    return monitorCall([&] {
        DxCtrlPresetMode preset{-1};
        dxCheckRead(DxCtrlGetCurrentCalibrationPM(serial.c_str(), product.c_str(), &preset));
        *out = preset;
        return 0;
    });
}

// index selects the name on a colour-mode monitor; on a preset-mode monitor the name is that of
// the current preset and index plays no part.
int GetColorModeName(const std::string& serial, const std::string& product, unsigned index, std::string& name)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        const int size = nameSize(s, p);
        std::vector<char> buffer(static_cast<std::size_t>(size) + 1, 0);
        int32_t result = 0;
        if (isColourModeMonitor(s, p)) {
            result = DxCtrlGetModeName(s, p, static_cast<int>(index), buffer.data(), size + 1);
        } else {
            DxCtrlPresetMode preset{-1};
            result = DxCtrlGetPresetMode(s, p, &preset);
            if (!dxReadFailed(result))
                result = DxCtrlGetPresetModeName(s, p, preset, buffer.data(), size + 1);
        }
        // Compares the first nine bytes, so a longer name that starts the same way gets its space
        // back too. Index 5 is where the stored form has its byte 1.
        if (buffer.size() >= kAdobeRGBLength && std::memcmp(buffer.data(), kAdobeRGBStored, kAdobeRGBLength) == 0)
            buffer[5] = ' ';
        // The name is what the buffer holds, also after a failed read.
        name.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
        dxCheckRead(result);
        return 0;
    });
}

int SetColorModeName(const std::string& serial, const std::string& product, unsigned index, const std::string& name)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        const int size = nameSize(s, p);
        // The stored form is chosen before the text is shortened. One byte less than the size is
        // allowed, which keeps a closing zero within the monitor's buffer size.
        const std::string stored =
            fitted(name == kAdobeRGB ? std::string(kAdobeRGBStored) : name, static_cast<std::size_t>(size) - 1);
        std::vector<char> buffer(static_cast<std::size_t>(size) + 1, 0);
        std::memcpy(buffer.data(), stored.data(), stored.size());
        if (isColourModeMonitor(s, p))
            dxCheck(DxCtrlSetModeName(s, p, static_cast<int>(index), buffer.data()));
        else
            dxCheck(DxCtrlSetPresetModeName(s, p, currentPreset(s, p), buffer.data()));
        twqz::clock::wait(kSettleMs);
        return 0;
    });
}

// available is reset to one false per preset mode before the monitor is asked; if a read then
// fails, the caller has that list together with the error code.
int GetColorModeAvailabilities(const std::string& serial, const std::string& product, std::vector<bool>& available)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    const int count = std::max(DxCtrlGetPresetModeCount(s, p), 0);
    available.assign(static_cast<std::size_t>(count), false);
    return monitorCall([&] {
        DxCtrlInputPort port = 0;
        // Skip flags are kept per input port, and only those of the port now selected are read. A
        // flag of 1 means skipped; any other value counts as available.
        dxCheckRead(DxCtrlGetInputPort(s, p, &port));
        std::vector<signed char> skip(static_cast<std::size_t>(count) + 1, 0);
        dxCheckRead(DxCtrlGetModeSkipAtPort(s, p, port, skip.data(), count));
        for (int i = 0; i < count; ++i)
            available[static_cast<std::size_t>(i)] = skip[static_cast<std::size_t>(i)] != 1;
        return 0;
    });
}

// Gives every input port the same flags, unlike the getter, which reads one port. An empty list or
// a monitor that reports no ports is refused before anything is written.
int SetColorModeAvailabilities(const std::string& serial, const std::string& product,
                               const std::vector<bool>& available)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    const int ports = DxCtrlGetSupportedInputPortCount(s, p);
    if (ports <= 0 || available.empty())
        return static_cast<int32_t>(TWCode::kErrorNoSkipRows);
    std::vector<signed char> row;
    for (bool on : available)
        row.push_back(on ? 0 : 1);
    // Each port has its own copy of the row, and rows points into these copies: table must not
    // grow or go away before the library call has returned.
    std::vector<std::vector<signed char>> table(static_cast<std::size_t>(ports), row);
    std::vector<signed char*> rows;
    for (auto& r : table)
        rows.push_back(r.data());
    return DxCtrlSetModeSkipAll(s, p, rows.data(), ports, static_cast<int>(row.size()));
}

int SetParameterWhitePoint(const std::string& serial, const std::string& product, DxCtrlColorTemperatureIndex index)
{
    if (index == DXC_CT_UNCHANGED)
        return 0;
    return passed(DxCtrlSetColorTemperatureIndex(serial.c_str(), product.c_str(), index));
}

// On RK121 and RK123 the gamma is left alone while the paper preset is on, and the call still
// returns 0.
int SetParameterGamma(const std::string& serial, const std::string& product, DxCtrlGammaIndex index)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    if (index == DXC_GAMMA_UNCHANGED)
        return 0;
    if (product == "RK121" || product == "RK123") {
        // An unread preset is not the paper mode: the gamma is then written.
        DxCtrlPresetMode preset{-1};
        DxCtrlGetPresetMode(s, p, &preset);
        if (preset.number == DXC_PRESET_PAPER)
            return 0;
    }
    return passed(DxCtrlSetGammaIndex(s, p, index));
}

// A monitor without HLG system gamma gives 0, so a caller can apply a whole set of parameters
// without asking first.
int SetParameterHLGSystemGammaEnable(const std::string& serial, const std::string& product, signed char enable)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    if (!DxCtrlSupportedHLGSystemGamma(s, p))
        return 0;
    return passed(DxCtrlSetHLGSystemGammaEnable(s, p, enable != 0));
}

int SetParameterHLGSystemGammaValue(const std::string& serial, const std::string& product, DxCtrlHLGSystemGamma value)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    if (!DxCtrlSupportedHLGSystemGamma(s, p))
        return 0;
    return passed(DxCtrlSetHLGSystemGamma(s, p, value));
}

int SetParameterHLGSystemGammaClippingValue(const std::string& serial, const std::string& product, bool on)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    if (!DxCtrlSupportedHLGSystemGammaClipping(s, p))
        return 0;
    return passed(DxCtrlSetHLGSystemGammaClipping(s, p, on));
}

// The two parts are independent: even with DXC_GAMUT_UNCHANGED the XYZ format is set to 0 where
// the monitor supports it. Only DXC_GAMUT_DCI leaves that format as it is.
int SetParameterGamut(const std::string& serial, const std::string& product, DxCtrlGamutIndex index)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        if (DxCtrlSupportedGamutIndex(s, p) && index != DXC_GAMUT_UNCHANGED)
            dxCheck(DxCtrlSetGamutIndex(s, p, index));
        if (DxCtrlSupportedXYZFormat(s, p) && index != DXC_GAMUT_DCI)
            dxCheck(DxCtrlSetXYZFormat(s, p, 0));
        return 0;
    });
}

int SetParameterGamutClipping(const std::string& serial, const std::string& product, bool on)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        if (!DxCtrlSupportedClipping(s, p))
            return 0;
        bool allowed = false;
        if (isColourModeMonitor(s, p)) {
            int32_t gamut = 0;
            dxCheckRead(DxCtrlGetGamutIndex(s, p, &gamut));
            // Relies on the order of the gamut indices: DXC_GAMUT_ADOBE_RGB and all indices above
            // it allow clipping.
            allowed = gamut >= DXC_GAMUT_ADOBE_RGB;
        } else {
            static const int32_t kClippingPresets[] = {DXC_PRESET_SRGB,   DXC_PRESET_REC709, DXC_PRESET_EBU,
                                                       DXC_PRESET_SMPTEC, DXC_PRESET_DCI,    DXC_PRESET_ADOBE_RGB};
            const int32_t preset = currentPreset(s, p).number;
            allowed = std::find(std::begin(kClippingPresets), std::end(kClippingPresets), preset) !=
                      std::end(kClippingPresets);
        }
        if (allowed)
            dxCheck(DxCtrlSetClipping(s, p, on));
        return 0;
    });
}

// Gives candela where the monitor supports it and otherwise the step as a percentage of the full
// step. The value is truncated, the same rounding brightnessStep searches by: 50 % written to a
// 255-step monitor is step 128 and reads back as 50. Clamping first keeps the cast to unsigned
// defined for a negative reading.
int GetParameterBrightness(const std::string& serial, const std::string& product, bool* isCandela, unsigned* value)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        const bool candela = DxCtrlSupportedCandela(s, p) != 0;
        double reading = 0;
        if (candela) {
            dxCheckRead(DxCtrlGetCandela(s, p, &reading, nullptr));
        } else {
            const long full = fullStep(s, p);
            long step = 0;
            dxCheckRead(DxCtrlGetBrightnessForStep(s, p, &step));
            reading = stepPercent(step, full);
        }
        *isCandela = candela;
        *value = static_cast<unsigned>(std::clamp(std::trunc(reading), 0.0, static_cast<double>(UINT_MAX)));
        return 0;
    });
}

// value is in candela or per cent depending on the same test as in GetParameterBrightness, so a
// value read there can be written back here.
int SetParameterBrightness(const std::string& serial, const std::string& product, unsigned value)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        if (DxCtrlSupportedCandela(s, p))
            dxCheck(DxCtrlSetCandela(s, p, static_cast<double>(value)));
        else
            dxCheck(DxCtrlSetBrightnessForStep(s, p, brightnessStep(value, fullStep(s, p))));
        return 0;
    });
}

int GetGammaIndexList(const std::string& serial, const std::string& product, std::vector<DxCtrlGammaIndex>& list)
{
    return indexList(serial, product, DxCtrlSupportedGammaIndex, DxCtrlEnumGammaIndex, list);
}

int GetWhitePointIndexList(const std::string& serial, const std::string& product,
                           std::vector<DxCtrlColorTemperatureIndex>& list)
{
    return indexList(serial, product, DxCtrlSupportedColorTemperatureIndex, DxCtrlEnumColorTemperatureIndex, list);
}

int GetGamutIndexList(const std::string& serial, const std::string& product, std::vector<DxCtrlGamutIndex>& list)
{
    return indexList(serial, product, DxCtrlSupportedGamutIndex, DxCtrlEnumGamutIndex, list);
}

// Returns 0 without writing index when emulation is not supported, so callers set it to -1 first.
// The first selection counts unless it is -1: the pair -1 and 3 gives 3, and -1 twice gives -1.
int GetEmulationIndex(const std::string& serial, const std::string& product, int* index)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        if (!DxCtrlSupportedMediaEmu(s, p))
            return 0;
        int32_t first = -1, second = -1;
        dxCheckRead(DxCtrlGetMediaEmuSelection(s, p, &first, &second));
        *index = first != -1 ? first : second;
        return 0;
    });
}

int SetEmulationIndex(const std::string& serial, const std::string& product, int index)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    if (!DxCtrlSupportedMediaEmu(s, p))
        return 0;
    return DxCtrlSetMediaEmuSelection(s, p, index, index);
}

int ResetEmulationData(const std::string& serial, const std::string& product)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        if (!DxCtrlSupportedMediaEmu(s, p))
            return 0;
        // The warning uses the second selection, so with the first at -1 GetEmulationIndex would
        // return 128 or 129 as the index. Switching it off first prevents a reset at that index.
        dxCheck(SwitchOffGamutWarning(serial, product));
        int index = -1;
        dxCheck(GetEmulationIndex(serial, product, &index));
        if (index == -1)
            return 0;
        dxCheck(DxCtrlResetAtIndex(s, p, DXC_RESET_EMULATION1, index));
        dxCheck(DxCtrlResetAtIndex(s, p, DXC_RESET_EMULATION2, index));
        return 0;
    });
}

int SaveEmulationData(const std::string& serial, const std::string& product, int slot)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        if (!DxCtrlSupportedMediaEmu(s, p))
            return 0;
        int index = -1;
        dxCheck(GetEmulationIndex(serial, product, &index));
        // Only the slot now selected is saved; for another slot the call does nothing and returns
        // 0.
        if (slot != index)
            return 0;
        dxCheck(DxCtrlSaveAtIndex(s, p, DXC_SAVE_EMULATION1, slot));
        dxCheck(DxCtrlSaveAtIndex(s, p, DXC_SAVE_EMULATION2, slot));
        return 0;
    });
}

int SwitchOffGamutWarning(const std::string& serial, const std::string& product)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        if (!DxCtrlSupportedREC709GamutWarningForREC2020(s, p))
            return 0;
        int32_t first = -1, second = -1;
        dxCheckRead(DxCtrlGetMediaEmuSelection(s, p, &first, &second));
        // The second value 128 or 129 is the REC709 warning shown in REC2020.
        if (second == 128 || second == 129) {
            dxCheck(DxCtrlSetMediaEmuSelection(s, p, -1, -1));
            dxCheck(DxCtrlSetGamutIndex(s, p, DXC_GAMUT_REC2020));
        }
        return 0;
    });
}

// On RK111 and RK114, contrast 100 with gains 0.8, 0.6 and 0.4 comes back as contrast 80 with
// gains 1, 0.75 and 0.5. out is written only when the read has succeeded.
int GetMonitorParameter(const std::string& serial, const std::string& product, MonitorParameter* out)
{
    MonitorParameter read;
    const int result = TWMonitorGetMonitorParameter(serial, product, &read);
    if (result != 0)
        return result;
    if (isGainNormalisedModel(product)) {
        const double largest = std::max({read.redGain, read.greenGain, read.blueGain});
        // A largest gain of 0 has nothing to normalise by.
        if (largest != 1.0 && largest > 0) {
            read.contrast = static_cast<int32_t>(std::trunc(read.contrast * largest + 0.5));
            read.redGain /= largest;
            read.greenGain /= largest;
            read.blueGain /= largest;
        }
    }
    *out = read;
    return 0;
}

// The counterpart of the getter: contrast 80 with gains 1, 0.75 and 0.5 is sent as contrast 100
// with gains 0.8, 0.6 and 0.4. Contrast 0 is sent unscaled, since it would turn all gains to 0,
// and 100 needs no scaling. in is a copy, so the caller's values do not change.
int SetMonitorParameter(const std::string& serial, const std::string& product, MonitorParameter in)
{
    if (isGainNormalisedModel(product) && in.contrast != 0 && in.contrast != 100) {
        const double scale = in.contrast / 100.0;
        in.redGain *= scale;
        in.greenGain *= scale;
        in.blueGain *= scale;
        in.contrast = 100;
    }
    return TWMonitorSetMonitorParameter(serial, product, in);
}

// Puts hue, saturation and, where supported, lightness of the six colours to mid-range. A failure
// stops the call, with the kinds set before it staying reset.
int Reset6Colors(const std::string& serial, const std::string& product)
{
    static const ColourSetter kHue[6] = {DxCtrlSetRedHue2,  DxCtrlSetGreenHue2,   DxCtrlSetBlueHue2,
                                         DxCtrlSetCyanHue2, DxCtrlSetMagentaHue2, DxCtrlSetYellowHue2};
    static const ColourSetter kSaturation[6] = {DxCtrlSetRedSaturation2,     DxCtrlSetGreenSaturation2,
                                                DxCtrlSetBlueSaturation2,    DxCtrlSetCyanSaturation2,
                                                DxCtrlSetMagentaSaturation2, DxCtrlSetYellowSaturation2};
    static const ColourSetter kLightness[6] = {DxCtrlSetRedLightness,     DxCtrlSetGreenLightness,
                                               DxCtrlSetBlueLightness,    DxCtrlSetCyanLightness,
                                               DxCtrlSetMagentaLightness, DxCtrlSetYellowLightness};
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        resetToMidpoint(s, p, DxCtrlGetRange6ColorsHue2, kHue);
        resetToMidpoint(s, p, DxCtrlGetRange6ColorsSaturation2, kSaturation);
        if (DxCtrlSupported6ColorsLightness(s, p))
            resetToMidpoint(s, p, DxCtrlGetRange6ColorsLightness, kLightness);
        return 0;
    });
}

// Only RK112 and RK115 have a minimum version; other models pass, and so do these two when the
// version cannot be asked for. System and controller must each reach their own minimum.
bool SupportFirmware(const std::string& serial, const std::string& product)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    const bool rk112 = product == "RK112";
    if ((!rk112 && product != "RK115") || !DxCtrlSupportedFirmwareVersion(s, p))
        return true;
    DxCtrlFirmwareVersion version{0, 0, 0};
    DxCtrlGetFirmwareVersion(s, p, &version);
    if (rk112)
        return version.system >= 10004 && version.controller >= 10003;
    return version.system >= 10001 && version.controller >= 10002;
}

// Only values 2 and 3 count as enabled. The starting 0 does not, so a value that is not filled in
// reads as off.
bool GetRangeExtensionEnable(const std::string& serial, const std::string& product)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    if (!DxCtrlSupportedRangeExtension(s, p))
        return false;
    DxCtrlRangeExtension value = 0;
    DxCtrlGetRangeExtension(s, p, &value);
    return value == 2 || value == 3;
}

} // namespace TintwiseDIUtil
