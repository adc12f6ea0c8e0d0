/*
 * Reads and changes a monitor's self-calibration state: which calibration preset is current, which
 * self-targets are enabled, and the stored result of a chosen slot. The preset read from the
 * monitor decides which colour mode or which bit of the 16-bit target mask an operation touches.
 * The result readers first select a colour mode, and mostly a slot too, on the monitor, because
 * the getters that follow take only serial and product and depend on that selection. Library
 * failures travel as exceptions inside monitorCall, which turns them into the int result.
 */
#include "monitor/TWMonitorUtils.h"

#include "MonitorParameter.h"
#include "TWResultCodes.h"
#include "monitor/MonitorCall.h"
#include "vora/ErrorCode.h"

namespace {

// The calibration preset of the current input; preset as the caller set it.
void readCalibrationPM(const std::string& s, const std::string& p, DxCtrlPresetMode* preset)
{
    dxCheckRead(DxCtrlGetCurrentCalibrationPM(s.c_str(), p.c_str(), preset));
}

// The enable bit of self-target `index` under the current calibration preset.
uint16_t targetBit(int presetNumber, int index)
{
    // Preset 29 keeps its targets five bits higher than the other presets: index 0 is bit 0
    // (0x0001) normally but bit 5 (0x0020) there. Index 10 then reaches bit 15, the last one, and
    // index 11 gives shift 16.
    int shift = presetNumber == DXC_PRESET_CAL2 ? index + 5 : index;
    // The index needs its own test: under preset 29 an index of -1 gives shift 4, which would pass
    // the range test and address another bit.
    if (index < 0 || shift > 15)
        monitorFail(TWCode::kMonitorFailure);
    return static_cast<uint16_t>(1u << shift);
}

// The selection lives in the monitor and is not put back afterwards, so it must run before the
// reads that depend on it and again for each new slot.
void selectSlot(const char* s, const char* p, unsigned colorMode, DxCtrlPresetMode presetMode, int index)
{
    dxCheck(DxCtrlSetSelfCalibrationControlColorMode(s, p, static_cast<int32_t>(colorMode)));
    dxCheck(DxCtrlSetSelfIndex(s, p, presetMode, index));
}

} // namespace

int TWMonitorGetUsagePresetModeFromCurrentInput(const std::string& serial, const std::string& product,
                                                DxCtrlPresetMode* out, bool allow10)
{
    // Answers from allow10 alone when the monitor has no CAL1 preset; unlike
    // TWMonitorGetPresetModeForApplyTarget, it does not ask whether the emulation preset exists.
    return monitorCall([&] {
        if (DxCtrlHasPresetMode(serial.c_str(), product.c_str(), DXC_PRESET_CAL1))
            readCalibrationPM(serial, product, out);
        else
            out->number = allow10 ? DXC_PRESET_EMULATION : DXC_PRESET_CALIBRATION;
        return 0;
    });
}

int TWMonitorGetPresetModeForApplyTarget(const std::string& serial, const std::string& product, bool allow10,
                                         DxCtrlPresetMode* out)
{
    return monitorCall([&] {
        // The fallback is stored first, so it stands when the monitor has neither a CAL1 nor an
        // allowed emulation preset. CAL1 wins over allow10 when both apply.
        out->number = DXC_PRESET_CALIBRATION;
        if (DxCtrlHasPresetMode(serial.c_str(), product.c_str(), DXC_PRESET_CAL1))
            readCalibrationPM(serial, product, out);
        else if (allow10 && DxCtrlHasPresetMode(serial.c_str(), product.c_str(), DXC_PRESET_EMULATION))
            out->number = DXC_PRESET_EMULATION;
        return 0;
    });
}

int TWMonitorGetSelfCalibrationModeFromCurrentInput(const std::string& serial, const std::string& product,
                                                    unsigned* mode)
{
    return monitorCall([&] {
        DxCtrlPresetMode preset;
        preset.number = DXC_PRESET_CAL1;
        readCalibrationPM(serial, product, &preset);
        // Strict counterpart of TWMonitorGetSelfCalibrationColorMode: a preset outside the three
        // calibration presets is an error here and leaves *mode untouched, where the other
        // function falls back to the CAL1 mode.
        switch (preset.number) {
        case DXC_PRESET_CAL1: *mode = DXC_SELFCAL_MODE_CAL1; break;
        case DXC_PRESET_CAL2: *mode = DXC_SELFCAL_MODE_CAL2; break;
        case DXC_PRESET_CAL3: *mode = DXC_SELFCAL_MODE_CAL3; break;
        default: return static_cast<int>(vora::kErrorGeneral);
        }
        return 0;
    });
}

int TWMonitorGetSelfCalibrationColorMode(const char* serial, const char* product, unsigned* mode)
{
    DxCtrlPresetMode preset;
    preset.number = DXC_PRESET_CAL1;
    // No monitorCall surrounds this read, so a failure leaves as an exception; call it from inside
    // a monitorCall or catch it.
    dxCheckRead(DxCtrlGetCurrentCalibrationPM(serial, product, &preset));
    if (preset.number == DXC_PRESET_CAL3)
        *mode = DXC_SELFCAL_MODE_CAL3;
    else if (preset.number == DXC_PRESET_CAL2)
        *mode = DXC_SELFCAL_MODE_CAL2;
    else
        *mode = DXC_SELFCAL_MODE_CAL1;
    return 0;
}

int TWMonitorSetSelfCalibrationColorModeByCurrentInput(const std::string& serial, const std::string& product,
                                                       bool enable, bool& changed)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        if (DxCtrlSupportedSelfCalibrationV5(s, p)) {
            // V5 monitors keep an enable mask per target instead of colour mode bits, so the
            // request goes to target 0 of the current preset.
            dxCheck(TWSetSelfTargetV5Enable(serial, product, 0, enable ? 1 : 0));
            return 0;
        }
        unsigned m = 1;
        // A failed read throws into the surrounding monitorCall, so the int result, which is 0 on
        // every return, needs no check.
        TWMonitorGetSelfCalibrationColorMode(s, p, &m);
        int32_t bits = 0;
        dxCheckRead(DxCtrlGetSelfCalibrationTargetColorMode(s, p, &bits));
        // Each colour mode is one bit, so the other modes keep their state. With bits 5 (modes 1
        // and 4), enabling mode 2 gives 7 and disabling mode 4 gives 1; disabling mode 2 gives 5
        // again, and the write is skipped.
        int32_t updated = enable ? (bits | static_cast<int32_t>(m)) : (bits & ~static_cast<int32_t>(m));
        if (updated == bits) {
            changed = false;
            return 0;
        }
        dxCheck(DxCtrlSetSelfCalibrationTargetColorMode(s, p, updated));
        changed = true;
        return 0;
    });
}

// Read-modify-write of the whole mask, as the library sets all targets at once. Two overlapping
// calls could lose one of the changes. Any non-zero enable switches the target on.
int TWSetSelfTargetV5Enable(const std::string& serial, const std::string& product, int index, signed char enable)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        DxCtrlPresetMode preset;
        preset.number = -1;
        readCalibrationPM(serial, product, &preset);
        uint16_t mask = 1;
        dxCheckRead(DxCtrlGetSelfTargetEnable(s, p, &mask));
        if (!DxCtrlSupportedSelfTargetEnable(s, p))
            return static_cast<int>(vora::kErrorInvalidArgument);
        // The bit is worked out before the write, so an index out of range changes nothing on the
        // monitor. Index 1 under preset 29 is 0x0040: mask 0x0003 becomes 0x0043 when enabled, and
        // 0x0043 goes back to 0x0003 when disabled.
        uint16_t bit = targetBit(preset.number, index);
        mask = enable ? static_cast<uint16_t>(mask | bit) : static_cast<uint16_t>(mask & ~bit);
        dxCheck(DxCtrlSetSelfTargetEnable(s, p, mask));
        return 0;
    });
}

int TWGetSelfTargetV5Enable(const std::string& serial, const std::string& product, int index, signed char* enabled)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        DxCtrlPresetMode preset;
        preset.number = -1;
        readCalibrationPM(serial, product, &preset);
        if (!DxCtrlSupportedSelfTargetEnable(s, p))
            return static_cast<int>(vora::kErrorInvalidArgument);
        // The mask is read only after the support check, and *enabled is written last, so a
        // failure leaves it as it was.
        uint16_t mask = 1;
        dxCheckRead(DxCtrlGetSelfTargetEnable(s, p, &mask));
        *enabled = (mask & targetBit(preset.number, index)) ? 1 : 0;
        return 0;
    });
}

// Switches off targets 8 and 9, but only where the pairing list maps both entries to themselves.
// Monitors without V5 support, or with another pairing, return 0 unchanged.
int TWClearDefaultTargetFlag(const std::string& serial, const std::string& product)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        if (!DxCtrlSupportedSelfCalibrationV5(s, p))
            return 0;
        int n = DxCtrlGetSelfTargetCount(s, p);
        std::vector<uint32_t> list(n > 0 ? static_cast<std::size_t>(n) : 0, 0u);
        // A failed pairing read is no error here: the emptied list fails the size test below,
        // which also guards list[8] and list[9].
        if (DxCtrlGetSelfTargetPairing(s, p, list.data(), static_cast<int>(list.size())) < 0)
            list.clear();
        if (list.size() < 10 || list[8] != 8 || list[9] != 9)
            return 0;
        uint16_t mask = 1;
        dxCheckRead(DxCtrlGetSelfTargetEnable(s, p, &mask));
        // 0xFCFF has bits 8 and 9 clear and the rest set: 0x0301 becomes 0x0001.
        dxCheck(DxCtrlSetSelfTargetEnable(s, p, static_cast<uint16_t>(mask & 0xFCFF)));
        dxCheckRead(DxCtrlGetSelfTargetEnable(s, p, &mask));
        return 0;
    });
}

int TWMonitorGetSelfCalibrationResult(const std::string& serial, const std::string& product, unsigned colorMode,
                                      DxCtrlSelfCalibrationResultV4* result, DxCtrlSelfCalibrationClockTime* time,
                                      MonitorParameter* parameter, unsigned short* targetID)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        dxCheck(DxCtrlSetSelfCalibrationControlColorMode(s, p, static_cast<int32_t>(colorMode)));
        DxCtrlSelfCalibrationResultV4 r = {};
        dxCheckRead(DxCtrlGetSelfCalibrationResultV4(s, p, &r));
        DxCtrlSelfCalibrationClockTime t = {};
        dxCheckRead(DxCtrlGetSelfCalibrationResultTime(s, p, &t));
        // A local record protects the caller's from a read that fails halfway, and from tables
        // being appended to those it already holds.
        MonitorParameter fresh;
        dxCheck(TWMonitorGetMonitorParameter(serial, product, &fresh));
        DxCtrlSelfCalibrationTargetV3 target = {};
        // The result is not checked, so a missing target does not fail the call; the zeroed struct
        // gives targetID a defined start value.
        DxCtrlGetSelfCalibrationTargetV3(s, p, &target);
        *result = r;
        *time = t;
        *parameter = fresh;
        *targetID = target.targetID;
        return 0;
    });
}

int TWMonitorGetSelfCalibrationResultV2(const std::string& serial, const std::string& product, unsigned colorMode,
                                        DxCtrlPresetMode presetMode, int index, DxCtrlSelfCalibrationResultV4* result,
                                        DxCtrlSelfCalibrationClockTime* time, unsigned long* executionTime,
                                        DxCtrlSelfCalibrationResultSetting* setting,
                                        DxCtrlSelfCalibrationTargetV3* target)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        // Must come first: each getter below reports on the slot selected here.
        selectSlot(s, p, colorMode, presetMode, index);
        DxCtrlSelfCalibrationResultV4 r = {};
        dxCheckRead(DxCtrlGetSelfCalibrationResultV4(s, p, &r));
        DxCtrlSelfCalibrationClockTime t = {};
        dxCheckRead(DxCtrlGetSelfCalibrationResultTime(s, p, &t));
        unsigned execution = 0;
        dxCheckRead(DxCtrlGetCalibrationExecutionTime(s, p, &execution));
        DxCtrlSelfCalibrationResultSetting rs = {};
        dxCheckRead(DxCtrlGetSelfCalibrationResultSetting(s, p, &rs));
        DxCtrlSelfCalibrationTargetV3 tg = {};
        DxCtrlGetSelfCalibrationTargetV3(s, p, &tg);
        *result = r;
        *time = t;
        *executionTime = execution;
        *setting = rs;
        *target = tg;
        return 0;
    });
}

int TWMonitorGetSelfCalibrationResultV5(const std::string& serial, const std::string& product, unsigned colorMode,
                                        DxCtrlPresetMode presetMode, int index, DxCtrlSelfCalResultV5* result,
                                        DxCtrlSelfCalibrationClockTime* time, unsigned long* executionTime,
                                        DxCtrlSelfCalResultSettingV5* setting, DxCtrlSelfCalTargetV5* target)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        // This reader can therefore change the monitor's enable mask. The result is ignored, so a
        // failed clear does not stop the read.
        TWClearDefaultTargetFlag(serial, product);
        selectSlot(s, p, colorMode, presetMode, index);
        // Handed out only when every step succeeded; a failure releases what was obtained.
        DxCtrlSelfCalResultV5 r = DxCtrlGetCurrentSelfCalResultV5(s, p);
        // r is a handle held only by this function until *result is set, so a throwing read must
        // release it before the exception goes on to monitorCall. The setting and target handles
        // are fetched after the last step that can throw and need no such care.
        try {
            DxCtrlSelfCalibrationClockTime t = {};
            dxCheckRead(DxCtrlGetSelfCalibrationResultTime(s, p, &t));
            unsigned execution = 0;
            dxCheckRead(DxCtrlGetCalibrationExecutionTime(s, p, &execution));
            *time = t;
            *executionTime = execution;
        } catch (...) {
            if (r)
                DxCtrlReleaseSelfCalResultV5(r);
            throw;
        }
        *result = r;
        *setting = DxCtrlGetCurrentSelfCalResultSettingV5(s, p);
        *target = DxCtrlGetCurrentSelfCalTargetV5(s, p);
        return 0;
    });
}

int TWMonitorGetSelfCorrectionResult(const std::string& serial, const std::string& product, unsigned colorMode,
                                     DxCtrlPresetMode presetMode, int index, DxCtrlSelfCorrectionResult* result,
                                     DxCtrlSelfCalibrationResultSetting* setting, DxCtrlSelfCorrectionTarget* target)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        // Correction results use the same colour mode and slot selection as calibration results,
        // so reading one moves the selection for the other.
        selectSlot(s, p, colorMode, presetMode, index);
        DxCtrlSelfCorrectionResult r = {};
        dxCheckRead(DxCtrlGetSelfCorrectionResult(s, p, &r));
        DxCtrlSelfCalibrationResultSetting rs = {};
        dxCheckRead(DxCtrlGetSelfCalibrationResultSetting(s, p, &rs));
        DxCtrlSelfCorrectionTarget tg = {};
        DxCtrlGetSelfCorrectionTarget(s, p, &tg);
        *result = r;
        *setting = rs;
        *target = tg;
        return 0;
    });
}
