/*
 * Prepares and runs the standard-mode sequence. Construction puts a per-product brightness into
 * the target; calibrate then picks the brightness step from the target as it stands at the call
 * and hands two lists of steps to runSequence. The candela map is kept as wanted ratios and
 * measured results, each list replaced as a whole by its setter.
 */
#include "MCStandardModeCalibrator.h"

#include <algorithm>
#include <cstring>

#include "logic/MCAdjustBrightness.h"
#include "logic/MCFinishSensor.h"
#include "logic/MCInitSensor.h"
#include "logic/std/MCStdFinishMonitor.h"
#include "logic/std/MCStdInitMonitor.h"
#include "logic/std/MCStdMeasureCalibratedColors.h"
#include "tseq/MCResultCodes.h"

MCStandardModeCalibrator::MCStandardModeCalibrator(const char* serial, const char* product, void* sensor,
                                                   unsigned flags)
    : MCCalibrator(serial, product, sensor, flags)
{
    target().brightness = MCTarget::Brightness(DefaultBrightness(this->serial(), this->product()));
}

MCStandardModeCalibrator::~MCStandardModeCalibrator() = default;

MCBrightness MCStandardModeCalibrator::DefaultBrightness(const char*, const char* product)
{
    const std::string p = product ? product : "";
    // Type 0 selects the maximum step, which does not read the value, so 0.0 is no luminance
    // target.
    if (p == "RK109")
        return MCBrightness{0, 0.0};
    if (p == "RK107")
        return MCBrightness{2, 106.25};
    if (p == "RK119")
        return MCBrightness{2, 900.0};
    return MCBrightness{2, 127.5};
}

void MCStandardModeCalibrator::setCandelaMapTarget(const double* ratios, unsigned count)
{
    candelaMapTarget_.clear();
    if (ratios && count != 0)
        candelaMapTarget_.assign(ratios, ratios + count);
}

DxError MCStandardModeCalibrator::getCandelaMapResult(MCCandelaMapResult* entries, unsigned* count) const
{
    if (!count)
        return MCCode::InvalidArgument;
    // Checked before the size query, so asking for the count with no result gives Missing and
    // leaves count untouched.
    if (candelaMapResult_.empty())
        return MCCode::Missing;
    if (!entries) {
        *count = static_cast<unsigned>(candelaMapResult_.size());
        return MCCode::Success;
    }
    // A larger buffer is refused too: with 5 results, a count of 8 gives CountMismatch and nothing
    // is copied.
    if (*count != candelaMapResult_.size())
        return MCCode::CountMismatch;
    std::copy(candelaMapResult_.begin(), candelaMapResult_.end(), entries);
    return MCCode::Success;
}

DxError MCStandardModeCalibrator::calibrate()
{
    const int32_t id = deviceID();
    Logic::MCStdInitMonitor initMonitor;
    const auto initSensor = Logic::MCInitSensor::New(id);
    const auto brightness = Logic::MCAdjustBrightness::New(target().brightness);
    brightness->forceBrightnessOnly();
    Logic::MCStdMeasureCalibratedColors measure;
    const auto finishSensor = Logic::MCFinishSensor::New(id);
    Logic::MCStdFinishMonitor finishMonitor;

    // The lists hold plain pointers; the steps are locals of this function and so outlive the run.
    return runSequence({&initMonitor, initSensor.get(), brightness.get(), &measure},
                       {finishSensor.get(), &finishMonitor});
}
