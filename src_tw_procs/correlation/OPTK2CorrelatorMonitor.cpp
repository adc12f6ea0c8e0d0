// The correlator's work on the monitor: patch places, measuring state and its restore, position check, luminance.
#include <algorithm>
#include <cmath>

#include "TWProcsConfig.h"
#include "clock/Clock.h"
#include "correlation/OPTK2Correlator.h"
#include "dxc/DxCtrl.h"
#include "monitor/MonitorLocks.h"
#include "monitor/TWMonitorUtils.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"

namespace vora {

namespace {

// The measuring preset, else the calibration preset the monitor gives for this one.
constexpr int32_t kMeasuringPreset = 7;
constexpr int32_t kCalibrationPreset = 28;
// Below this much more light on white than on black the reference cannot be on the screen.
constexpr double kMinimumWhiteOverBlack = 5.0;
constexpr long kCoarseStep = 10;
constexpr int kFineRounds = 10;

} // namespace

// Near the top or left edge the sensor patch is moved inside the panel; at the right or bottom it
// is cut. For 1920 x 1200 with the sensor at (960, 30), the side is 1200 / 2.5 = 480: the sensor
// patch is 960 x 480 at (480, 0) and the centre patch 480 x 480 at (720, 360).
void OPTK2Correlator::patchRects(unsigned width, unsigned height, int sx, int sy, Rect* sensor, Rect* centre)
{
    const long W = static_cast<long>(width);
    const long H = static_cast<long>(height);
    const double side = static_cast<double>(std::min(width, height)) / 2.5;
    const long r = std::lround(side);
    sensor->x = static_cast<int32_t>(std::max<long>(sx - W / 4, 0));
    sensor->y = static_cast<int32_t>(std::max<long>(sy - r / 2, 0));
    sensor->width = static_cast<int32_t>(std::min<long>(W / 2, W - sensor->x));
    sensor->height = static_cast<int32_t>(std::min<long>(r, H - sensor->y));
    const long t = static_cast<long>(side);
    centre->x = static_cast<int32_t>(W / 2 - t / 2);
    centre->y = static_cast<int32_t>(H / 2 - t / 2);
    centre->width = centre->height = static_cast<int32_t>(t);
}

void OPTK2Correlator::computePatchRects()
{
    unsigned width = 0, height = 0;
    dxCheckRead(DxCtrlGetNativeResolution(s(), p(), &width, &height));
    int sx = 0, sy = 0;
    dxCheckRead(DxCtrlGetSensorMeasurementPosition(s(), p(), &sx, &sy, 1));
    patchRects(width, height, sx, sy, &sensorRect_, &centreRect_);
}

void OPTK2Correlator::showColorPatch(const tagPatchData& patch, bool atSensor, unsigned waitMs)
{
    const Rect& r = atSensor ? sensorRect_ : centreRect_;
    dxCheck(DxCtrlShowColorPatch(s(), p(), patch.patch.red, patch.patch.green, patch.patch.blue, 1, 0, r.x, r.y,
                                 r.width, r.height));
    if (waitMs > 0)
        twqz::clock::wait(waitMs);
}

// Saves what it is about to change, then switches to the measuring preset and, where supported,
// the calibration flavour. The brightness step is read after the preset switch, so the saved value
// belongs to the measuring preset.
void OPTK2Correlator::initMonitorState()
{
    DxCtrlPresetMode current{};
    dxCheckRead(DxCtrlGetPresetMode(s(), p(), &current));
    savedPresetMode_ = current.number;
    if (!TWProcsConfig::Inst()->getIsQZ()) {
        DxCtrlPresetMode target{kMeasuringPreset};
        // An error code from the query counts as the preset being absent. With neither preset the
        // run fails.
        if (DxCtrlHasPresetMode(s(), p(), kMeasuringPreset) <= 0) {
            if (DxCtrlHasPresetMode(s(), p(), kCalibrationPreset) <= 0)
                throw dxerror_exception(kErrorGeneral);
            target.number = kCalibrationPreset;
            dxCheckRead(DxCtrlGetCurrentCalibrationPM(s(), p(), &target));
        }
        DxCtrlPresetMode now{};
        dxCheckRead(DxCtrlGetPresetMode(s(), p(), &now));
        // Skips the write and its one-second wait when the monitor is already in the wanted
        // preset.
        if (now.number != target.number) {
            dxCheck(DxCtrlSetPresetMode(s(), p(), target));
            twqz::clock::wait(1000);
        }
        int32_t flavour = 0;
        // The flavour is optional: failing to read or set it does not stop the run, unlike the
        // preset.
        if (DxCtrlSupportedFlavor(s(), p()) > 0 && DxCtrlGetFlavor(s(), p(), &flavour) == 0 &&
            flavour != DXC_FLAVOR_CALIBRATION) {
            DxCtrlSetFlavor(s(), p(), DXC_FLAVOR_CALIBRATION);
            twqz::clock::wait(3000);
        }
    }
    long step = 0;
    dxCheckRead(DxCtrlGetBrightnessForStep(s(), p(), &step));
    savedBrightnessStep_ = step;
    if (DxCtrlSupportedColorDisable(s(), p()) > 0)
        dxCheck(DxCtrlSetColorDisable(s(), p(), 1));
    // Must come before the two calls below, as either can throw and the restore does nothing
    // without this flag.
    monitorStateSaved_ = true;
    doProgress();
    checkCancel();
}

// Does nothing unless a state was saved, so a second call is harmless. Results are not checked, so
// each step is tried even if an earlier one failed.
void OPTK2Correlator::restoreMonitorState()
{
    if (!monitorStateSaved_)
        return;
    DxCtrlHideColorPatch(s(), p());
    twqz::clock::wait(2500);
    if (DxCtrlSupportedColorDisable(s(), p()) > 0)
        DxCtrlSetColorDisable(s(), p(), 0);
    // Brightness goes back before the preset, because the step was saved while the measuring
    // preset was active.
    DxCtrlSetBrightnessForStep(s(), p(), savedBrightnessStep_);
    DxCtrlSetPresetMode(s(), p(), DxCtrlPresetMode{savedPresetMode_});
    monitorStateSaved_ = false;
}

// Takes one reading of black and one of white. Black 0.3 and white 200 pass; black 0.3 and white
// 5.2 differ by only 4.9 and fail, as does a NaN reading.
void OPTK2Correlator::checkSensorPosition()
{
    const colour black = measureColorPatch(reference_, primaryPatches_[4], 1);
    doProgress();
    checkCancel();
    syncPending_ = true;
    const colour white = measureColorPatch(reference_, primaryPatches_[3], 1);
    // A white no brighter than black means the sensor is reversed or off the screen, as much as
    // one that sees too little difference.
    if (!(white.Y - black.Y >= kMinimumWhiteOverBlack))
        throw dxerror_exception(kErrorGeneral);
    doProgress();
    checkCancel();
}

// Brackets the target with coarse steps of 10, up and then down, and narrows the bracket by
// halving. For a target of 120 from step 42: 52 reads 115 and 62 reads 125, so up is 62; going
// down, 52 reads 115, so down is 52. The fine search sets 62, finds it too bright, moves to 57 and
// stops there if that reads within the tolerance.
void OPTK2Correlator::adjustMonitorLuminance(double target, double tolerance)
{
    long upper = 0, lower = 0;
    dxCheckRead(DxCtrlGetRangeBrightnessForStep(s(), p(), &upper, &lower));
    long step = 0;
    dxCheckRead(DxCtrlGetBrightnessForStep(s(), p(), &step));
    const tagPatchData& white = primaryPatches_[3];
    double Y = measureColorPatch(reference_, white, 1).Y;
    doProgress();
    checkCancel();
    // The wait lets the panel settle, so the reading belongs to the new step and not the one
    // before.
    auto setAndRead = [&](long next) {
        dxCheck(DxCtrlSetBrightnessForStep(s(), p(), next));
        twqz::clock::wait(500);
        return measure(reference_, 1, nullptr).Y;
    };

    // Coarse steps; the end of the range is taken without being set.
    while (target >= Y) {
        const long next = std::min(step + kCoarseStep, upper);
        step = next;
        if (next == upper)
            break;
        Y = setAndRead(next);
        checkCancel();
    }
    // If the climb ended at the top of the range, Y is still an older reading not above the
    // target. The downward loop is then skipped and both ends start at the upper limit.
    const long up = step;
    doProgress();
    checkCancel();
    while (Y > target) {
        const long next = std::max(step - kCoarseStep, lower);
        step = next;
        if (next == lower)
            break;
        Y = setAndRead(next);
        checkCancel();
    }
    const long down = step;
    doProgress();
    checkCancel();

    long candidate = up, other = down;
    // Running out of rounds is not an error: the last brightness set stays.
    for (int round = 0; round < kFineRounds; ++round) {
        dxCheck(DxCtrlSetBrightnessForStep(s(), p(), candidate));
        const long middle = (candidate + other) / 2;
        twqz::clock::wait(500);
        const double d = measure(reference_, 1, nullptr).Y - target;
        const bool reached = std::fabs(d) <= tolerance;
        if (d > tolerance)
            candidate = middle;
        else if (d < -tolerance)
            other = middle;
        // A closed bracket without a hit is opened again around the same step: both at 57 become
        // 60 and 55, kept within the range.
        if (!reached && candidate == other) {
            candidate = std::min(other + 3, upper);
            other = std::max(other - 2, lower);
        }
        checkCancel();
        if (reached)
            break;
    }

    // Comes after the search, once the brightness is no longer being changed.
    if (TWMonitorNeedsFlatfieldTCUpdate(serial_, product_))
        MonitorLocks::GetInstance()->EnableFlatfieldAndGammaTemperatureCompensation(s(), p(), 6000);
    doProgress();
    checkCancel();
}

} // namespace vora
