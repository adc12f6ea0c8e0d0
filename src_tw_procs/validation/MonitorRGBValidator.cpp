/*
 * Measures a list of RGB patches on a monitor and records how far each reading lies from the
 * patch's own target XYZ. The base class prepares monitor and sensor and then calls
 * doMeasurePatches, which reads black and white to make sure the sensor sees the screen before it
 * starts the patch loop in measureEach. Readings and differences go to the base class's result
 * lists through record.
 */
#include "validation/MonitorRGBValidator.h"

#include <cmath>
#include <string>
#include <utility>

#include <boost/format.hpp>

#include "TWProcsConfig.h"
#include "clock/Clock.h"
#include "huecalc/huecalc.h"
#include "meterhub/MeterHub.h"
#include "validation/PatchProfile.h"
#include "vora/OSUtilities.h"

namespace {

const double kRestoreSettleMs = 500;
// White must stand out of black by more than this for the sensor to be on the screen.
const double kMinimumContrastY = 0.1;

colour xyzOnly(const colour& c)
{
    colour out{};
    out.X = c.X;
    out.Y = c.Y;
    out.Z = c.Z;
    return out;
}

// The screen prepared for patches and the system UI hidden, put back whichever way the loop ends.
class PatchScreen {
public:
    // The profile member is built before the UI is hidden. On the way out the UI comes back first
    // and the profile after it.
    explicit PatchScreen(const std::string& screenId) : profile_(screenId) { vora::HideSystemUI(); }
    ~PatchScreen() { vora::RestoreSystemUI(); }
    PatchScreen(const PatchScreen&) = delete;
    PatchScreen& operator=(const PatchScreen&) = delete;

private:
    PatchProfile profile_;
};

} // namespace

MonitorRGBValidator::MonitorRGBValidator(CommonDoerDelegate* display, Setup setup, const colour& referenceWhite)
    : MonitorValidator(display, std::move(setup))
{
    setReferenceWhite(xyzOnly(referenceWhite));
}

bool MonitorRGBValidator::setupViewer(unsigned*) { return true; }

bool MonitorRGBValidator::cleanupViewer(bool) { return true; }

bool MonitorRGBValidator::preparePatch() { return true; }

bool MonitorRGBValidator::doMeasurePatches()
{
    colour black{};
    showColorPatch(black);
    colour blackRead{};
    MDMeasureXYZ(sensor(), &blackRead);

    colour white{};
    white.red = white.green = white.blue = 1.0;
    showColorPatch(white);
    // Runs while white is on the screen and before it is read. A failure it throws passes through
    // here to measurePatches, which turns it into false.
    SetSync();
    colour whiteRead{};
    MDMeasureXYZ(sensor(), &whiteRead);
    // With black at 0.30 and white at 0.35 the difference is 0.05, so no patch is measured.
    if (std::fabs(whiteRead.Y - blackRead.Y) <= kMinimumContrastY)
        return false;

    // The inner block destroys the PatchScreen before the wait, so the 500 ms are spent with
    // profile and UI already put back.
    bool result;
    {
        PatchScreen screen(setup().screenId);
        result = measureEach();
    }
    twqz::clock::wait(kRestoreSettleMs);
    return result;
}

bool MonitorRGBValidator::measureEach()
{
    const colour reference = getReferenceWhite();
    TWProcsConfig::Inst()->measureLog("Reference White", (boost::format("%1%\t%2%\t%3%\t%4%\t%5%") % reference.X %
                                                          reference.Y % reference.Z % reference.x % reference.y)
                                                             .str());
    const std::vector<colour>& patches = setup().patches;
    const int total = static_cast<int>(patches.size());
    for (int i = 0; i < total; ++i) {
        // A cancel is seen only between patches: the one being shown still settles and is read
        // first.
        if (isCancelled() || twqz::clock::stopping())
            return false;
        const colour& patch = patches[static_cast<size_t>(i)];
        showColorPatch(patch);
        colour measured{};
        // One failed or too large reading gives up the whole run. Patches recorded before it stay
        // in the lists, but the caller gets false.
        if (MDMeasureXYZ(sensor(), &measured) < 0 || beyondFixedPoint(measured))
            return false;
        TWProcsConfig::Inst()->measureLogRGB(patch, measured);
        double dE76 = 0, dL = 0, dC = 0, dH76 = 0, dE94 = 0, dE2000 = 0;
        Colour_cieDeltaE(patch, measured, reference, &dE76, &dL, &dC, &dH76);
        Colour_cieDeltaE94(patch, measured, reference, 1.0, 1.0, 1.0, &dE94);
        Colour_cieDeltaE2000(patch, measured, reference, &dE2000);
        record(measured, dE76, dH76, dE94, dE2000);
        progress(i + 1, total);
    }
    return true;
}
