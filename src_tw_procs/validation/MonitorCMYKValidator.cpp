/*
 * Drives a document viewer through a chart of patches and compares each sensor reading with its
 * target. setupViewer starts the viewer, preparePatch places its window, doMeasurePatches measures
 * the white and then the patches, and cleanupViewer quits. The white comes first because the
 * reference and the adaptation matrix for the patches derive from it. Exceptions become false
 * results, and in the first three steps they also set s_useSafty_, which changes how the next
 * viewer is launched.
 */
#include "validation/MonitorCMYKValidator.h"

#include <string>
#include <utility>

#include <boost/format.hpp>

#include "TWProcsConfig.h"
#include "clock/Clock.h"
#include "colour_utils.h"
#include "huecalc/huecalc.h"
#include "meterhub/MeterHub.h"
#include "tseq/MCResultCodes.h"
#include "validation/PatchProfile.h"
#include "ypl/YPL.h"

// Shared by all validators and atomic, since jobs may touch it from different threads. A
// successful launch or a completed measurement clears it.
std::atomic<bool> MonitorCMYKValidator::s_useSafty_{false};

namespace {

const double kRetryFirstMs = 1000;
const double kRetrySecondMs = 3000;
const double kQuitPollMs = 100;
// 600 polls of 100 ms let a quitting viewer take about 60 seconds.
const int kQuitPolls = 600;
const double kWhiteSettleMs = 1000;
const double kBeforePatchesStepMs = 100;
const int kBeforePatchesSteps = 20;
const double kPatchSettleMs = 1000;
const ValidationChadType kBradford = 1;

// Every viewer operation runs inside a scripting context of its own thread.
class ScriptingContext {
public:
    ScriptingContext() : context_(YPLInitializeForThread()) {}
    ~ScriptingContext() { YPLReleaseForThread(context_); }
    ScriptingContext(const ScriptingContext&) = delete;
    ScriptingContext& operator=(const ScriptingContext&) = delete;

private:
    void* context_;
};

colour whitePatch()
{
    colour c{};
    c.red = c.green = c.blue = 1.0;
    return c;
}

} // namespace

// The setup parameter has been moved into the base by the time viewer_ is built, so the patches
// are read through this->setup().
MonitorCMYKValidator::MonitorCMYKValidator(CommonDoerDelegate* display, Setup setup, const Viewer& viewer)
    : MonitorValidator(display, std::move(setup)),
      viewer_(viewer.applicationId, this->setup().patches, viewer.chartDocument, viewer.cellWidth, viewer.cellHeight,
              viewer.rows, viewer.columns),
      viewerX_(viewer.x), viewerY_(viewer.y), viewerWidth_(viewer.width), viewerHeight_(viewer.height), chad_(0, 0),
      adaptation_(viewer.adaptation)
{
}

MonitorCMYKValidator::~MonitorCMYKValidator() = default;

bool MonitorCMYKValidator::launchWithRetries()
{
    // Up to three attempts, with pauses of 1 and 3 seconds between them. The flag is read again at
    // each attempt. An exception skips the remaining attempts and ends in setupViewer's catch.
    auto start = [this] { return s_useSafty_ ? viewer_.launchSafty() : viewer_.launch(); };
    if (start())
        return true;
    twqz::clock::wait(kRetryFirstMs);
    if (start())
        return true;
    twqz::clock::wait(kRetrySecondMs);
    return start();
}

bool MonitorCMYKValidator::setupViewer(unsigned* applicationId)
{
    ScriptingContext context;
    try {
        // viewerReady_ alone is not enough: preparePatch can close the viewer without clearing it,
        // so the viewer is also asked whether it runs.
        if (viewerReady_ && viewer_.isRunning()) {
            if (applicationId)
                *applicationId = viewer_.getRunningApplicationID();
            return true;
        }
        if (!launchWithRetries())
            return false;
        viewer_.activate();
        if (applicationId)
            *applicationId = viewer_.getRunningApplicationID();
        s_useSafty_ = false;
        viewerReady_ = true;
        return true;
    } catch (...) {
        s_useSafty_ = true;
        return false;
    }
}

bool MonitorCMYKValidator::cleanupViewer(bool wait)
{
    ScriptingContext context;
    bool result = false;
    try {
        result = viewer_.exit(false);
        // The wait ends early once the viewer is gone or the clock is stopping. The result remains
        // that of exit, even if the viewer still runs after the last poll.
        for (int i = 0; wait && i < kQuitPolls && !twqz::clock::stopping(); ++i) {
            twqz::clock::wait(kQuitPollMs);
            if (!viewer_.isRunning())
                break;
        }
    } catch (...) {
        result = false;
    }
    viewerReady_ = false;
    return result;
}

bool MonitorCMYKValidator::preparePatch()
{
    ScriptingContext context;
    try {
        if (viewer_.isRunning() && viewer_.setup(viewerX_, viewerY_, viewerWidth_, viewerHeight_)) {
            viewer_.activate();
            return true;
        }
        // A viewer that runs but could not be set up is asked to quit, so that the next
        // setupViewer can start a new one.
        if (viewer_.isRunning())
            viewer_.exit(false);
        return false;
    } catch (...) {
        s_useSafty_ = true;
        // This exit may throw as well, and a second exception must not leave a method that reports
        // failure by returning false.
        try {
            viewer_.exit(true);
        } catch (...) {
        }
        return false;
    }
}

bool MonitorCMYKValidator::doMeasurePatches()
{
    ScriptingContext context;
    try {
        if (!measure())
            return false;
        s_useSafty_ = false;
        return true;
    } catch (...) {
        s_useSafty_ = true;
        return false;
    }
}

int32_t MonitorCMYKValidator::measureWhite(colour* white)
{
    PatchProfile profile(setup().screenId);
    showColorPatch(whitePatch());
    // A throw here leaves through the profile's restoration.
    SetSync();
    twqz::clock::wait(kWhiteSettleMs);
    *white = colour{};
    int32_t result = MDMeasureXYZ(sensor(), white);
    if (result >= 0 && beyondFixedPoint(*white))
        result = MCCode::BadReading;
    return result;
}

bool MonitorCMYKValidator::measure()
{
    if (!viewer_.isRunning())
        return false;
    viewer_.prepareMeasurement(setup().viewerX, setup().viewerY, false);

    colour measuredWhite{};
    if (measureWhite(&measuredWhite) < 0)
        return false;
    TWProcsConfig::Inst()->measureLog("Measure Reference White",
                                      (boost::format("%1%\t%2%\t%3%\t%4%\t%5%") % measuredWhite.X % measuredWhite.Y %
                                       measuredWhite.Z % measuredWhite.x % measuredWhite.y)
                                          .str());

    // The reference has the measured luminance in D50 proportions. A measured Y of 120 gives X
    // 115.704, Y 120 and Z 98.988.
    colour reference{};
    reference.X = 0.9642 * measuredWhite.Y;
    reference.Y = measuredWhite.Y;
    reference.Z = 0.8249 * measuredWhite.Y;
    setReferenceWhite(reference);
    // Without Bradford the identity leaves the readings unadapted, though their L*a*b* is still
    // computed against the D50 reference.
    chad_ = adaptation_ == kBradford ? Colour_CalcChadMatrix(reference, measuredWhite, Colour_BradfordMatrix())
                                     : Colour_IdentityMatrix();

    hideColorPatch();
    // Waiting 2 seconds in steps of 100 ms lets a cancel cut the pause short; the patch loop
    // repeats the check before showing a patch.
    for (int i = 0; i < kBeforePatchesSteps && !isCancelled() && !twqz::clock::stopping(); ++i)
        twqz::clock::wait(kBeforePatchesStepMs);
    viewer_.activate();

    const std::vector<colour>& patches = setup().patches;
    const int total = static_cast<int>(patches.size());
    for (int j = 0; j < total; ++j) {
        if (isCancelled() || twqz::clock::stopping())
            return false;
        viewer_.showColorPatch(static_cast<unsigned>(j));
        twqz::clock::wait(kPatchSettleMs);
        colour raw{};
        // One failed or out-of-range reading ends the whole measurement; results already recorded
        // for earlier patches are not withdrawn here.
        if (MDMeasureXYZ(sensor(), &raw) < 0 || beyondFixedPoint(raw))
            return false;
        // Copied because the conversion below writes XYZ into it, while the setup's patches must
        // stay unchanged.
        colour patch = patches[static_cast<size_t>(j)];
        TWProcsConfig::Inst()->measureLogCMYK(patch, raw);

        // Adaptation comes first, so xy and L*a*b* describe the adapted colour, while the log
        // above has the raw reading. The target's XYZ is derived with the same reference, so both
        // sides of each difference share one white.
        colour measured = Colour_ConvertXYZ(chad_, raw);
        Colour_XYZ2xy(&measured);
        Colour_XYZ2Lab(&measured, reference);
        Colour_Lab2XYZ(&patch, reference);

        double dE76 = 0, dL = 0, dC = 0, dH76 = 0, dE94 = 0, dE2000 = 0;
        Colour_cieDeltaE(patch, measured, reference, &dE76, &dL, &dC, &dH76);
        Colour_cieDeltaE94(patch, measured, reference, 1.0, 1.0, 1.0, &dE94);
        Colour_cieDeltaE2000(patch, measured, reference, &dE2000);
        record(measured, dE76, dH76, dE94, dE2000);
        // Reported after recording and counted from 1, so the last of 24 patches reports 24 of 24.
        progress(j + 1, total);
    }
    return true;
}
