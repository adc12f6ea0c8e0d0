/*
 * Puts the monitor into a neutral state for measuring and collects the settings that the finishing
 * step writes back. Features that would alter the picture are read and switched off first, and
 * their old values go to the calibrator before contrast, matrix and LUT are reset. The colour
 * controls and black levels follow, each guarded by a support query. A failure reported by a
 * checked monitor call ends the step with an exception.
 */
#include "logic/cal/MCCalInitMonitor.h"

#include <array>

#include "MCCalibrator.h"
#include "logic/MCMonitorControl.h"
#include "logic/MCMonitorUtil.h"
#include "logic/MCStepUtil.h"
#include "logic/cal/MCCalRestorable.h"
#include "tseq/MCResultCodes.h"

namespace Logic {

namespace {

using Feature = MCMonitorControl::Feature;

void check(int32_t result)
{
    if (dxIsFailure(result))
        MCThrow(MCCode::MonitorFailed);
}

// The division drops the fraction, so a range of 0 to 255 gives 127.
long middle(long low, long high) { return (low + high) / 2; }

} // namespace

void MCCalInitMonitor::doExec(MCCalibrator* c)
{
    const char* s = c->serial();
    const char* p = c->product();
    MCMonitorControl& dx = MCMonitorControl::current();

    MCShowPatch(c, 1.0, 1.0, 1.0);
    c->checkCancel();

    MCCalRestorable saved;
    // The reset hands back the emulation state to be saved, so its result must not be discarded.
    saved.mediaEmulation = MCReset3DLUT(s, p);
    disableFlatfieldTC(c, &saved);
    if (dx.supported(s, p, Feature::BlackInsertion)) {
        int32_t value = 0;
        check(dx.getBlackInsertion(s, p, &value));
        saved.blackInsertion = value != 0;
        check(dx.setBlackInsertion(s, p, 0));
    }
    disableLuminanceWarning(c, &saved);
    disableHLGSystemGamma(c, &saved);
    // The calibrator gets its own copy, since the local one ends with this method. From here on a
    // failure further down still leaves the saved values within reach of the restore.
    c->setRestorable(new MCCalRestorable(saved));

    if (dx.supported(s, p, Feature::Contrast))
        check(dx.setContrastForPercentage(s, p, 1.0));
    MCResetColorMatrix(s, p);
    c->checkCancel();
    MCSetLUT(s, p, 2.2, c->lutSize());

    // The monitor-control library answers a plain failure for 6-colour settings a monitor lacks,
    // so those calls are made only where the settings exist.
    const bool hue = dx.supported(s, p, Feature::SixColorsHue);
    const bool saturation = dx.supported(s, p, Feature::SixColorsSaturation);
    long low = 0, high = 0;
    if (hue) {
        check(dx.getRange6ColorsHue(s, p, &low, &high, 1));
        // The range is read wherever the feature exists, but the common hue is written only if
        // this second query agrees.
        if (MCSupportsHue(s, p))
            check(dx.set6ColorsHue(s, p, static_cast<int32_t>(middle(low, high)), 6));
    }
    if (saturation) {
        // Clearing both keeps the hue range from passing for the saturation range.
        low = high = 0;
        check(dx.getRange6ColorsSaturation(s, p, &low, &high, 1));
        if (MCSupportsSaturation(s, p))
            check(dx.set6ColorsSaturation(s, p, static_cast<int32_t>(middle(low, high)), 6));
    }

    // Support for kind 0 stands for the three separate channels; the common kind 3 is used only
    // without them.
    if (dx.supportedBlackLevel(s, p, 0)) {
        for (int kind = 0; kind < 3; ++kind)
            check(dx.setBlackLevel(s, p, 0, kind));
    } else if (dx.supportedBlackLevel(s, p, 3)) {
        check(dx.setBlackLevel(s, p, 0, 3));
    }

    // The array is returned by value, and the temporary lives until the monitor call that takes
    // its data pointer has returned.
    const auto allMiddle = [](long lo, long hi) {
        const long m = middle(lo, hi);
        return std::array<long, 6>{m, m, m, m, m, m};
    };
    if (hue) {
        low = high = 0;
        check(dx.getRange6ColorsHue2(s, p, &low, &high));
        check(dx.set6ColorsAllHue2(s, p, allMiddle(low, high).data()));
    }
    if (saturation) {
        low = high = 0;
        check(dx.getRange6ColorsSaturation2(s, p, &low, &high));
        check(dx.set6ColorsAllSaturation2(s, p, allMiddle(low, high).data()));
    }
    if (dx.supported(s, p, Feature::SixColorsLightness)) {
        low = high = 0;
        check(dx.getRange6ColorsLightness(s, p, &low, &high));
        check(dx.set6ColorsAllLightness(s, p, allMiddle(low, high).data()));
    }
}

} // namespace Logic
