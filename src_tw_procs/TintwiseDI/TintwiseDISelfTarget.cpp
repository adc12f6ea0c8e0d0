// The self-calibration target and result helpers of TintwiseDIUtil: the monitor's slots written and read back.
#include "TintwiseDI/MonitorKind.h"
#include "TintwiseDI/SelfResult.h"
#include "TintwiseDI/SelfTarget.h"
#include "TintwiseDI/TintwiseDIUtil.h"

#include <algorithm>
#include <memory>

#include "MonitorParameter.h"
#include "monitor/MonitorCall.h"
#include "twbase/PresetModeList.h"
#include "vora/ErrorCode.h"

namespace TintwiseDIUtil {

namespace {

// A slot whose target the front end applied; only such slots carry a result worth showing.
constexpr uint16_t kAppliedTargetID = DXC_TARGET_ID_APPLIED;
// No result yet: the V4 error field, the V5 error value, and the gamma index of both.
constexpr uint16_t kNoResultField = 0xFFFF;
constexpr int32_t kNoResult = -1;
constexpr int32_t kNoTargetGamma = 255;
// Preset-mode list positions: calibration targets from 7, correction targets from 6.
constexpr std::size_t kCalibrationPosition = 7;
constexpr std::size_t kCorrectionPosition = 6;
// Slots that share one preset mode when the monitor has several self indices.
constexpr std::size_t kSelfIndicesPerPreset = 5;
// The enable mask has one bit per slot.
constexpr std::size_t kEnableMaskBits = 16;

// The deleter is a function pointer, so a handle has to be given its release function when it is
// built. On the normal path the helpers release by hand to check the result code; the deleter
// serves the paths where a check fails first.
typedef std::unique_ptr<DxCtrlSelfCalTargetV5Object, decltype(&DxCtrlReleaseSelfCalTargetV5)> TargetHandle;
typedef std::unique_ptr<DxCtrlSelfCalResultV5Object, decltype(&DxCtrlReleaseSelfCalResultV5)> ResultHandle;

// The colour-mode bit of the three calibration presets, 0 for any other preset.
int32_t presetBit(DxCtrlPresetMode preset)
{
    switch (preset.number) {
    case 28: return DXC_SELFCAL_MODE_CAL1;
    case 29: return DXC_SELFCAL_MODE_CAL2;
    case 30: return DXC_SELFCAL_MODE_CAL3;
    default: return 0;
    }
}

// ---- Writing ----

void storeOrInvalidateResult(const char* s, const char* p, const SelfCalibrationTarget& t)
{
    // The caller must have selected the slot or self index first, as no call here names one. A
    // valid result keeps its record and gets its time; any other is marked as no result.
    if (t.resultValid) {
        dxCheck(DxCtrlSetSelfCalibrationResultTime(s, p, t.resultTime));
        return;
    }
    // The record is read, changed in two fields and written back whole, so its other fields stay
    // as the monitor holds them.
    DxCtrlSelfCalibrationResultV4 result{};
    dxCheckRead(DxCtrlGetSelfCalibrationResultV4(s, p, &result));
    result.error = kNoResultField;
    result.targetGammaIndex = kNoTargetGamma;
    dxCheck(DxCtrlSetSelfCalibrationResultV4(s, p, result));
}

void storeOrInvalidateResultV5(const char* s, const char* p, const SelfCalibrationTarget& t)
{
    if (t.resultValid) {
        dxCheck(DxCtrlSetSelfCalibrationResultTime(s, p, t.resultTime));
        return;
    }
    ResultHandle result(DxCtrlGetCurrentSelfCalResultV5(s, p), DxCtrlReleaseSelfCalResultV5);
    if (!result)
        monitorFail(vora::kErrorGeneral);
    dxCheck(DxCtrlSelfCalResultV5SetError(result.get(), kNoResult));
    dxCheck(DxCtrlSelfCalResultV5SetTargetGammaIndex(result.get(), kNoTargetGamma));
    dxCheck(DxCtrlSetCurrentSelfCalResultV5(s, p, result.get()));
    // release() takes the pointer out of the handle first, so the object is released once and the
    // outcome of that release is still checked.
    dxCheck(DxCtrlReleaseSelfCalResultV5(result.release()));
}

// Walks one of the two target lists slot by slot, then writes the enabled flags together at the
// end where the monitor takes them. List position i is the monitor's slot i, so the order of the
// caller's list decides where a target goes.
void writeColourModeTargets(const char* s, const char* p, const SelfTarget& target)
{
    const bool calibration = DxCtrlSupportedSelfCalibration(s, p) != 0;
    const bool v5 = DxCtrlSupportedSelfCalibrationV5(s, p) != 0;
    const bool enableMask = v5 && DxCtrlSupportedSelfTargetEnable(s, p);
    const std::size_t count = calibration ? target.calibrationTargets.size() : target.correctionTargets.size();
    // The mask cannot name a slot past its bits: refused before any slot is written.
    if (enableMask && count > kEnableMaskBits)
        monitorFail(vora::kErrorInvalidArgument);

    std::vector<signed char> enabled;
    if (calibration) {
        for (std::size_t i = 0; i < count; ++i) {
            const SelfCalibrationTarget& t = target.calibrationTargets[i];
            // The setters below have no slot argument: they act on the slot selected here, so this
            // call has to come before them in each round.
            dxCheck(DxCtrlSetSelfTargetIndex(s, p, static_cast<int32_t>(i)));
            enabled.push_back(t.enabled ? 1 : 0);
            if (v5) {
                dxCheck(DxCtrlSetCurrentSelfCalTargetV5(s, p, t.v5Target));
                dxCheck(DxCtrlSetCalibrationExecutionTime(s, p, t.calibrationExecutionTime));
                dxCheck(DxCtrlSetCurrentSelfCalResultSettingV5(s, p, t.v5ResultSetting));
                storeOrInvalidateResultV5(s, p, t);
            } else {
                storeOrInvalidateResult(s, p, t);
                dxCheck(DxCtrlSetSelfCalibrationTargetV3(s, p, t.v3Target));
                dxCheck(DxCtrlSetCalibrationExecutionTime(s, p, t.calibrationExecutionTime));
                dxCheck(DxCtrlSetSelfCalibrationResultSetting(s, p, t.resultSetting));
            }
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            const SelfCorrectionTarget& c = target.correctionTargets[i];
            enabled.push_back(c.enabled ? 1 : 0);
            dxCheck(DxCtrlSetSelfTargetIndex(s, p, static_cast<int32_t>(i)));
            dxCheck(DxCtrlSetSelfCorrectionTarget(s, p, c.correction));
            dxCheck(DxCtrlSetCalibrationExecutionTime(s, p, c.calibrationExecutionTime));
            dxCheck(DxCtrlSetSelfCalibrationResultSetting(s, p, c.resultSetting));
        }
    }

    if (v5) {
        // A V5 monitor without the enable mask gets its targets but no flags.
        if (!enableMask)
            return;
        // Slot i becomes bit i: with slots 0 and 2 enabled the mask is 1 + 4 = 5. The check on
        // count above keeps i below 16, so no flag is lost in the cast to 16 bits.
        uint16_t mask = 0;
        for (std::size_t i = 0; i < enabled.size(); ++i)
            if (enabled[i])
                mask |= static_cast<uint16_t>(1u << i);
        dxCheck(DxCtrlSetSelfTargetEnable(s, p, mask));
    } else {
        dxCheck(DxCtrlSetEnableSelfCalibrationMode(s, p, enabled.data(), static_cast<int>(enabled.size())));
    }
}

// The highest list position the targets reach, refused before anything is written when the
// monitor's preset-mode list does not have it.
void checkPositions(std::size_t count, std::size_t first, std::size_t perPreset, std::size_t listSize)
{
    // Eleven targets from position 7 at five per preset reach 7 + 10 / 5 = 9, so the list needs at
    // least ten entries. The test for count above 0 comes first because 0 - 1 would wrap round in
    // the unsigned type.
    if (count > 0 && first + (count - 1) / perPreset >= listSize)
        monitorFail(vora::kErrorInvalidArgument);
}

// Spreads the targets over the presets of the monitor's list and collects the enabled presets in a
// colour-mode mask written at the end. Three layouts exist: calibration with several self indices,
// calibration with one, and correction, which is laid out five slots to a preset whatever the self
// index count.
void writePresetModeTargets(const std::string& serial, const std::string& product, const SelfTarget& target)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    const std::vector<DxCtrlPresetMode> list = twbase::PresetModeList(serial, product);
    int32_t mask = 0;
    if (DxCtrlSupportedSelfCalibration(s, p)) {
        const std::vector<SelfCalibrationTarget>& targets = target.calibrationTargets;
        if (DxCtrlGetSelfIndexCount(s, p) > 1) {
            checkPositions(targets.size(), kCalibrationPosition, kSelfIndicesPerPreset, list.size());
            for (std::size_t d = 0; d < targets.size(); ++d) {
                const SelfCalibrationTarget& t = targets[d];
                // Target d = 7 goes to list position 7 + 7 / 5 = 8, self index 7 % 5 = 2.
                // checkPositions has already shown that the position exists, so the subscript
                // needs no test.
                const DxCtrlPresetMode preset = list[kCalibrationPosition + d / kSelfIndicesPerPreset];
                const int selfIndex = static_cast<int>(d % kSelfIndicesPerPreset);
                dxCheck(DxCtrlSetSelfIndex(s, p, preset, selfIndex));
                // Enabled flag, result, execution time and result setting are taken from the first
                // of the five slots alone. In the four that follow, these fields of the target are
                // not read.
                if (selfIndex == 0) {
                    if (t.enabled)
                        mask += presetBit(preset);
                    storeOrInvalidateResult(s, p, t);
                    dxCheck(DxCtrlSetCalibrationExecutionTime(s, p, t.calibrationExecutionTime));
                    dxCheck(DxCtrlSetSelfCalibrationResultSetting(s, p, t.resultSetting));
                }
                dxCheck(DxCtrlSetSelfCalibrationTargetV3(s, p, t.v3Target));
            }
        } else {
            checkPositions(targets.size(), kCalibrationPosition, 1, list.size());
            for (std::size_t i = 0; i < targets.size(); ++i) {
                const SelfCalibrationTarget& t = targets[i];
                const DxCtrlPresetMode preset = list[kCalibrationPosition + i];
                dxCheck(DxCtrlSetSelfIndex(s, p, preset, 0));
                if (t.enabled)
                    mask += presetBit(preset);
                storeOrInvalidateResult(s, p, t);
                if (t.v3Target.white.x == 0 || t.v3Target.white.y == 0) {
                    // No white given: the monitor's own target stays, marked as applied.
                    DxCtrlSelfCalibrationTargetV3 own{};
                    // Only the ID of the target just read changes, and the ID is what
                    // readPresetModeResults later looks at to decide whether the preset has a
                    // result to show.
                    dxCheckRead(DxCtrlGetSelfCalibrationTargetV3(s, p, &own));
                    own.targetID = kAppliedTargetID;
                    dxCheck(DxCtrlSetSelfCalibrationTargetV3(s, p, own));
                } else {
                    dxCheck(DxCtrlSetSelfCalibrationTargetV3(s, p, t.v3Target));
                }
                // This call names its preset itself. No result setting is written in this layout;
                // when results are read, it is worked out from the monitor's parameters by
                // SelfResultSettingFromParameter.
                dxCheck(DxCtrlSetCalibrationExecutionTimeForG5(s, p, preset, t.calibrationExecutionTime));
            }
        }
    } else {
        const std::vector<SelfCorrectionTarget>& targets = target.correctionTargets;
        checkPositions(targets.size(), kCorrectionPosition, kSelfIndicesPerPreset, list.size());
        for (std::size_t d = 0; d < targets.size(); ++d) {
            const SelfCorrectionTarget& c = targets[d];
            const DxCtrlPresetMode preset = list[kCorrectionPosition + d / kSelfIndicesPerPreset];
            const int selfIndex = static_cast<int>(d % kSelfIndicesPerPreset);
            dxCheck(DxCtrlSetSelfIndex(s, p, preset, selfIndex));
            if (selfIndex == 0) {
                if (c.enabled)
                    mask += presetBit(preset);
                dxCheck(DxCtrlSetCalibrationExecutionTime(s, p, c.calibrationExecutionTime));
                dxCheck(DxCtrlSetSelfCalibrationResultSetting(s, p, c.resultSetting));
            }
            dxCheck(DxCtrlSetSelfCorrectionTarget(s, p, c.correction));
        }
    }
    // Sent even when the mask is 0, so an empty list or one with nothing enabled also reaches the
    // monitor.
    dxCheck(DxCtrlSetSelfCalibrationTargetColorMode(s, p, mask));
}

// ---- Reading ----

// Whether the selected V5 slot is enabled and applied; the target handle is released on every path.
bool appliedV5Slot(const char* s, const char* p, std::size_t slot)
{
    // The caller must have selected the slot on the monitor already; the slot number passed in
    // serves only to pick the bit from the enable mask.
    TargetHandle target(DxCtrlGetCurrentSelfCalTargetV5(s, p), DxCtrlReleaseSelfCalTargetV5);
    if (!target)
        monitorFail(vora::kErrorGeneral);
    uint16_t id = 0;
    dxCheckRead(DxCtrlSelfCalTargetV5GetIDInt16(target.get(), &id));
    // A mask that cannot be read leaves slot 0 enabled.
    uint16_t mask = 1;
    uint16_t read = 0;
    if (DxCtrlGetSelfTargetEnable(s, p, &read) >= 0)
        mask = read;
    dxCheck(DxCtrlReleaseSelfCalTargetV5(target.release()));
    // The range test comes before the shift, which would be undefined for a large slot. With mask
    // 5, slots 0 and 2 pass and slot 1 does not.
    return id == kAppliedTargetID && slot < kEnableMaskBits && (mask >> slot & 1u);
}

// The selected self-correction slot's result, when its target was applied.
void readCorrectionSlot(const std::string& serial, const std::string& product, int index, SelfResult& local)
{
    // Works on whatever slot or self index the caller selected last, which lets the colour-mode
    // and the preset-mode reader share it. index is not used for selecting, it is only recorded in
    // the result.
    const char* s = serial.c_str();
    const char* p = product.c_str();
    DxCtrlSelfCorrectionTarget target{};
    dxCheckRead(DxCtrlGetSelfCorrectionTarget(s, p, &target));
    // An unapplied target adds no entry, so results can be shorter than the slot count and index
    // is what ties an entry to its slot.
    if (target.targetID != kAppliedTargetID)
        return;
    SelfCalibrationResult r(serial, product);
    dxCheckRead(DxCtrlGetSelfCorrectionResult(s, p, &r.correctionResult));
    unsigned time = 0;
    dxCheckRead(DxCtrlGetCalibrationExecutionTime(s, p, &time));
    dxCheckRead(DxCtrlGetSelfCalibrationResultSetting(s, p, &r.resultSetting));
    r.calibrationExecutionTime = static_cast<int32_t>(time);
    r.enabled = target.active;
    r.index = index;
    r.isCalibration = 0;
    local.results.push_back(r);
}

// Sets kind to 5 for correction or 4 for calibration before any slot is read, then adds an entry
// for each slot that passes its tests. local belongs to GetSelfResult, which releases it if a read
// fails part-way.
void readColourModeResults(const std::string& serial, const std::string& product, SelfResult& local)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    const int count = DxCtrlGetSelfTargetCount(s, p);
    if (!DxCtrlSupportedSelfCalibration(s, p)) {
        local.kind = 5;
        for (int i = 0; i < count; ++i) {
            DxCtrlSetSelfTargetIndex(s, p, i);
            readCorrectionSlot(serial, product, i, local);
        }
        return;
    }

    local.kind = 4;
    const bool v5 = DxCtrlSupportedSelfCalibrationV5(s, p) != 0;
    for (int i = 0; i < count; ++i) {
        dxCheck(DxCtrlSetSelfTargetIndex(s, p, i));
        bool enabled = false;
        if (v5) {
            enabled = appliedV5Slot(s, p, static_cast<std::size_t>(i));
            if (!enabled)
                continue;
        } else {
            DxCtrlSelfCalibrationTargetV3 target{};
            dxCheckRead(DxCtrlGetSelfCalibrationTargetV3(s, p, &target));
            enabled = target.active != 0;
            if (!enabled || target.targetID != kAppliedTargetID)
                continue;
        }
        // In the list at once so that its V5 objects are released with it should a later read fail.
        local.results.emplace_back(serial, product);
        // The reference holds only until the list grows again, which happens in the next round at
        // the earliest.
        SelfCalibrationResult& r = local.results.back();
        if (v5) {
            r.v5Result = DxCtrlGetCurrentSelfCalResultV5(s, p);
            r.v5ResultSetting = DxCtrlGetCurrentSelfCalResultSettingV5(s, p);
        } else {
            dxCheckRead(DxCtrlGetSelfCalibrationResultV4(s, p, &r.v4Result));
            dxCheckRead(DxCtrlGetSelfCalibrationResultSetting(s, p, &r.resultSetting));
        }
        dxCheckRead(DxCtrlGetSelfCalibrationResultTime(s, p, &r.resultTime));
        unsigned time = 0;
        dxCheckRead(DxCtrlGetCalibrationExecutionTime(s, p, &time));
        r.calibrationExecutionTime = static_cast<int32_t>(time);
        r.enabled = enabled ? 1 : 0;
        r.index = i;
        r.isCalibration = 1;
    }
}

// The preset at a list position with its self index 0 selected; a list that lacks the position
// fails as the monitor's fault.
DxCtrlPresetMode selectPosition(const char* s, const char* p, const std::vector<DxCtrlPresetMode>& list,
                                std::size_t position)
{
    if (position >= list.size())
        monitorFail(vora::kErrorGeneral);
    DxCtrlSetSelfIndex(s, p, list[position], 0);
    return list[position];
}

// The V4 result's error and four colours; the rest of the record is not shown for preset modes.
void copyV4Colours(const DxCtrlSelfCalibrationResultV4& from, DxCtrlSelfCalibrationResultV4& to)
{
    to.error = from.error;
    to.white = from.white;
    to.red = from.red;
    to.green = from.green;
    to.blue = from.blue;
}

// Reads three presets, from position 6 for correction (kind 3) or position 7 for calibration (kind
// 2 with several self indices, kind 1 with one). Only self index 0 is read, which is the index
// under which writePresetModeTargets stores result and time.
void readPresetModeResults(const std::string& serial, const std::string& product, SelfResult& local)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    const std::vector<DxCtrlPresetMode> list = twbase::PresetModeList(serial, product);
    if (!DxCtrlSupportedSelfCalibration(s, p)) {
        local.kind = 3;
        for (std::size_t position = kCorrectionPosition; position < kCorrectionPosition + 3; ++position) {
            selectPosition(s, p, list, position);
            readCorrectionSlot(serial, product, static_cast<int>(position), local);
        }
        return;
    }

    // The same split as the test for more than 1 when writing, so both sides agree on where time
    // and result setting are found.
    const bool severalIndices = DxCtrlGetSelfIndexCount(s, p) >= 2;
    local.kind = severalIndices ? 2 : 1;
    for (std::size_t position = kCalibrationPosition; position < kCalibrationPosition + 3; ++position) {
        const DxCtrlPresetMode preset = selectPosition(s, p, list, position);
        DxCtrlSelfCalibrationTargetV3 target{};
        dxCheckRead(DxCtrlGetSelfCalibrationTargetV3(s, p, &target));
        if (target.targetID != kAppliedTargetID)
            continue;
        SelfCalibrationResult r(serial, product);
        DxCtrlSelfCalibrationResultV4 v4{};
        dxCheckRead(DxCtrlGetSelfCalibrationResultV4(s, p, &v4));
        copyV4Colours(v4, r.v4Result);
        dxCheckRead(DxCtrlGetSelfCalibrationResultTime(s, p, &r.resultTime));
        unsigned time = 0;
        if (severalIndices) {
            dxCheckRead(DxCtrlGetCalibrationExecutionTime(s, p, &time));
            dxCheckRead(DxCtrlGetSelfCalibrationResultSetting(s, p, &r.resultSetting));
            r.enabled = target.active;
        } else {
            dxCheckRead(DxCtrlGetCalibrationExecutionTimeForG5(s, p, preset, &time));
            // GetMonitorParameter has no preset argument, so the preset has to be on show before
            // it is called. Reading a single-index monitor thus changes its preset, and the last
            // applied one stays selected.
            dxCheck(DxCtrlSetPresetMode(s, p, preset));
            MonitorParameter mp;
            dxCheck(GetMonitorParameter(serial, product, &mp));
            r.resultSetting = SelfResultSettingFromParameter(mp);
            r.enabled = 1;
        }
        r.calibrationExecutionTime = static_cast<int32_t>(time);
        r.index = static_cast<int32_t>(position);
        r.isCalibration = 1;
        local.results.push_back(r);
    }
}

} // namespace

// The result setting of a single-index preset monitor, from the state it shows in that preset:
// gains scaled to a largest gain of 1 and the contrast scaled the other way. With no gain above
// 0 there is nothing to scale by, so the values stay as read.
DxCtrlSelfCalibrationResultSetting SelfResultSettingFromParameter(const MonitorParameter& mp)
{
    // Gains 0.5, 0.4 and 0.25 with contrast 80 give m = 0.5, contrast 40 and gains 1, 0.8 and 0.5:
    // the product of gain and contrast stays the same, up to the rounding of contrast.
    DxCtrlSelfCalibrationResultSetting setting{};
    const double m = std::max({mp.redGain, mp.greenGain, mp.blueGain});
    setting.brightness = mp.brightness;
    const bool scale = m > 0;
    setting.contrast = scale ? static_cast<int32_t>(mp.contrast * m + 0.5) : mp.contrast;
    setting.gainMatrix[0] = scale ? mp.redGain / m : mp.redGain;
    setting.gainMatrix[4] = scale ? mp.greenGain / m : mp.greenGain;
    setting.gainMatrix[8] = scale ? mp.blueGain / m : mp.blueGain;
    std::copy(mp.emulationMatrix, mp.emulationMatrix + 9, setting.emulationMatrix);
    return setting;
}

// Picks the writer by the monitor's kind and returns what monitorCall reports, 0 when all went
// through. Nothing is rolled back: after a failure the slots written so far keep their new
// targets.
int SetSelfTarget(const std::string& serial, const std::string& product, const SelfTarget& target)
{
    return monitorCall([&] {
        if (isColourModeMonitor(serial.c_str(), product.c_str()))
            writeColourModeTargets(serial.c_str(), product.c_str(), target);
        else
            writePresetModeTargets(serial, product, target);
        return 0;
    });
}

// Collects into a local result and touches out only after everything was read, so on failure the
// caller's result stays as it was.
int GetSelfResult(const std::string& serial, const std::string& product, SelfResult* out)
{
    SelfResult local;
    const int code = monitorCall([&] {
        if (isColourModeMonitor(serial.c_str(), product.c_str()))
            readColourModeResults(serial, product, local);
        else
            readPresetModeResults(serial, product, local);
        return 0;
    });
    if (code != 0) {
        // What was collected is not handed out; its library objects go at once.
        local.Release();
        return code;
    }
    out->kind = local.kind;
    // Moving the list hands over its V5 objects with it, so local no longer holds them and
    // releasing them falls to the caller.
    out->results = std::move(local.results);
    return 0;
}

} // namespace TintwiseDIUtil
