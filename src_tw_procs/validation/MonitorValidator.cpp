/*
 * Puts a monitor and its sensor into a defined state, runs the subclass's patch loop and restores
 * the settings afterwards. measurePatches drives the sequence: initMonitor changes the monitor
 * settings, prepareSensor calibrates and corrects by device id, doMeasurePatches reads the
 * patches, and restoreMonitor closes the run. Failed device calls and cancel requests travel as
 * dxerror_exception up to measurePatches, which answers false. The cancel flag is atomic because
 * another thread may set it during a run.
 */
#include "validation/MonitorValidator.h"

#include <utility>

#include "TWResultCodes.h"
#include "clock/Clock.h"
#include "dxc/DxCtrl.h"
#include "meterhub/MeterHub.h"
#include "monitor/TWMonitorUtils.h"
#include "patch/CommonDoerDelegate.h"
#include "tseq/MCResultCodes.h"
#include "twbase/dxerror_exception.h"

namespace {

const double kHardwarePatchSettleMs = 500;
const double kPatchSettleMs = 750;
const double kDarkCalibrationMs = 1000;
const double kSwingSettleMs = 10000;
const double kLoweredBrightnessSettleMs = 500;

// The device id picks the path in prepareSensor: 9 and 301 use calibrateSwingSensor, 305 uses
// iniSwingSensorV2, and other ids get corrections without a dark calibration.
bool isSwingSensor(int id) { return id == 9 || id == 301; }
bool isSecondSwingSensor(int id) { return id == 305; }
bool needsSync(int id) { return id == 155 || id == 158; }

colour white()
{
    colour c{};
    c.red = c.green = c.blue = 1.0;
    return c;
}

} // namespace

MonitorValidator::MonitorValidator(CommonDoerDelegate* display, Setup setup)
    : display_(display), setup_(std::move(setup))
{
}

MonitorValidator::~MonitorValidator() = default;

bool MonitorValidator::beyondFixedPoint(const colour& c)
{
    // The largest signed 32-bit value, so readings up to 2147.483647 fit. For example, 2147.5
    // becomes 2147500000 and is refused.
    const double limit = 2147483647.0;
    return c.X * 1000000.0 > limit || c.Y * 1000000.0 > limit || c.Z * 1000000.0 > limit;
}

// Only raises the flag. The worker notices it at its next checkCancel or isCancelled, so a wait or
// reading in progress runs to its end.
void MonitorValidator::cancelMeasurement() { cancel_ = true; }

void MonitorValidator::resetCancel() { cancel_ = false; }

void MonitorValidator::checkCancel() const
{
    if (cancel_)
        throw dxerror_exception(TWCode::kCancelRequested);
}

bool MonitorValidator::showColorPatch(const colour& patch)
{
    if (!display_)
        return false;
    const bool shown = display_->showColorPatch(patch);
    // Waits even when the display reports that the patch was not shown: 500 ms for a hardware
    // patch, 750 ms otherwise.
    twqz::clock::wait(display_->useHardwarePatch() ? kHardwarePatchSettleMs : kPatchSettleMs);
    return shown;
}

bool MonitorValidator::hideColorPatch() { return display_ ? display_->hideColorPatch(true) : false; }

void MonitorValidator::progress(int done, int total)
{
    if (display_)
        display_->progress(static_cast<unsigned>(done), static_cast<unsigned>(total));
}

void MonitorValidator::getUsageTime(unsigned* hours, int* second) const
{
    DxCtrlUsageTime usage{0, 0};
    DxCtrlGetUsageTime(setup_.serial.c_str(), setup_.product.c_str(), &usage);
    if (hours)
        *hours = usage.hours;
    if (second)
        *second = usage.other;
}

void MonitorValidator::record(const colour& measured, double dE76, double dH76, double dE94, double dE2000)
{
    // The five lists grow together, so the same index means the same patch in each; readers of the
    // results rely on it.
    measured_.push_back(measured);
    deltaE76_.push_back(dE76);
    deltaH76_.push_back(dH76);
    deltaE94_.push_back(dE94);
    deltaE2000_.push_back(dE2000);
}

bool MonitorValidator::measurePatches()
{
    const char* s = setup_.serial.c_str();
    const char* p = setup_.product.c_str();
    const int id = MDGetDeviceID(setup_.sensor);
    initMonitor();
    bool result = false;
    try {
        MDTakeOutArm(setup_.sensor);
        prepareSensor(id);
        // Without clearing, a second run would append its results to those of the first.
        measured_.clear();
        deltaE76_.clear();
        deltaH76_.clear();
        deltaE94_.clear();
        deltaE2000_.clear();
        result = doMeasurePatches();
    } catch (const dxerror_exception&) {
        // The exception may come from a dark calibration that had switched the backlight off, so
        // it is switched on here.
        DxCtrlSetBackLightState(s, p, 1);
        result = false;
    }
    // prepareSensor finished with a plain correction; these sensors get their correlation
    // correction again once the patches are read. Results of the clean-up calls from here on are
    // not checked, so one failure does not keep the others from running.
    if (isSwingSensor(id))
        MDApplyCorrelationCorrection(setup_.sensor, setup_.correlationIndex);
    MDTakeInArm(setup_.sensor);
    hideColorPatch();
    restoreMonitor();
    return result;
}

void MonitorValidator::initMonitor()
{
    const char* s = setup_.serial.c_str();
    const char* p = setup_.product.c_str();
    // Read before it is set to 0, because restoreMonitor writes this value back.
    DxCtrlGetBlackInsertion(s, p, &savedBlackInsertion_);
    DxCtrlSetBlackInsertion(s, p, 0);
    if (isSecondSwingSensor(MDGetDeviceID(setup_.sensor)) && DxCtrlSupportedFlatfieldBrightImproveSetting(s, p))
        DxCtrlSetFlatfieldBrightImproveSetting(s, p, 0);
}

void MonitorValidator::restoreMonitor()
{
    const char* s = setup_.serial.c_str();
    const char* p = setup_.product.c_str();
    DxCtrlSetBlackInsertion(s, p, savedBlackInsertion_);
    // The earlier value of this setting is not saved, so it goes to its default and not to what it
    // was before the run.
    if (isSecondSwingSensor(MDGetDeviceID(setup_.sensor)) && DxCtrlSupportedFlatfieldBrightImproveSetting(s, p))
        DxCtrlSetFlatfieldBrightImproveSettingDefault(s, p);
}

void MonitorValidator::applyPlainCorrectionByType()
{
    if (setup_.correctionType == 2)
        MDApplyPlainCorrectionFor2DegCorrelatedMeasurement(setup_.sensor);
    else
        MDApplyPlainCorrection(setup_.sensor);
}

void MonitorValidator::prepareSensor(int id)
{
    void* sensor = setup_.sensor;
    if (isSwingSensor(id)) {
        calibrateSwingSensor();
        // The measured white is kept in setup_, so with a Y above 0 a later run of the same
        // validator uses it again without measuring.
        if (setup_.correlationWhite.Y <= 0)
            setup_.correlationWhite = measureCorrelationRecalcWhite();
        // Needed even after a white measurement, which clears the nine-point part of the
        // correlation correction.
        dxCheck(MDApplyCorrelationCorrection(sensor, setup_.correlationIndex));
        dxCheck(MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection(sensor, setup_.correlationIndex,
                                                                               setup_.correlationWhite));
        applyPlainCorrectionByType();
        return;
    }
    if (isSecondSwingSensor(id)) {
        iniSwingSensorV2();
        dxCheck(MDApplyCorrelationMatrix(sensor, setup_.correlationMatrixIndex));
        applyPlainCorrectionByType();
        return;
    }
    if (setup_.correctionType == 3) {
        MDApplyPlainCorrection(sensor);
        MDSetExCorrectionIndex(sensor, setup_.extraCorrectionIndex);
    } else if (setup_.correctionType == 2) {
        MDApplyPlainCorrection(sensor);
    } else {
        const uint16_t revision =
            static_cast<uint16_t>(DxCtrlGetPanelRevision(setup_.serial.c_str(), setup_.product.c_str()));
        // A negative result means the emission correction for this product and panel revision was
        // not applied, and the plain one takes its place.
        if (MDApplyEmissionCorrection(sensor, 0, setup_.product.c_str(), revision) < 0)
            MDApplyPlainCorrection(sensor);
    }
}

void MonitorValidator::calibrateSwingSensor()
{
    const char* s = setup_.serial.c_str();
    const char* p = setup_.product.c_str();
    // A black patch with the backlight off gives the sensor darkness to calibrate on. If a cancel
    // is thrown before the light is back, measurePatches switches it on.
    TWMonitorGenerateFillBlackColorPatch(setup_.serial, setup_.product);
    dxCheck(DxCtrlSetBackLightState(s, p, 0));
    twqz::clock::wait(kDarkCalibrationMs);
    checkCancel();
    dxCheck(MDCalibrate(setup_.sensor));
    dxCheck(DxCtrlSetBackLightState(s, p, 1));
    DxCtrlHideColorPatch(s, p);
    // The fixed wait runs to its end; a cancel meanwhile is seen after it.
    twqz::clock::wait(kSwingSettleMs);
    checkCancel();
}

void MonitorValidator::iniSwingSensorV2()
{
    const char* s = setup_.serial.c_str();
    const char* p = setup_.product.c_str();
    dxCheck(TWMonitorGenerateFillBlackColorPatch(setup_.serial, setup_.product));
    DxCtrlSetBackLightState(s, p, 0);
    twqz::clock::wait(kDarkCalibrationMs);
    dxCheck(MDCalibrate(setup_.sensor));
    dxCheck(DxCtrlSetBackLightState(s, p, 1));
    twqz::clock::wait(kDarkCalibrationMs);
    // Done with the backlight on again and no call here to take the black patch away. The cancel
    // flag is tested only after this, so a cancel has to sit out both waits.
    dxCheck(MDUpdateBlackCancelParam(setup_.sensor));
    checkCancel();
}

// Reads full white with an identity matrix, contrast at 1.0 and the nine-point correction cleared,
// then puts matrix and contrast back.
colour MonitorValidator::measureCorrelationRecalcWhite()
{
    const char* s = setup_.serial.c_str();
    const char* p = setup_.product.c_str();
    double matrix[9];
    double contrast = 0.0;
    // Both settings are saved outside the try: if either cannot be read, nothing has been changed
    // yet and there is nothing to undo.
    dxCheck(TWMonitorGetMatrix(setup_.serial, setup_.product, matrix));
    dxCheckRead(DxCtrlGetContrastForPercentage(s, p, &contrast));
    colour measured{};
    try {
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        dxCheck(TWMonitorSetMatrix(setup_.serial, setup_.product, identity));
        dxCheck(DxCtrlSetContrastForPercentage(s, p, 1.0));
        dxCheck(MDApplyCorrelationCorrection(setup_.sensor, setup_.correlationIndex));
        dxCheck(MDClear9PointsCorrelationCorrection(setup_.sensor));
        checkCancel();
        showColorPatch(white());
        int32_t r = MDMeasureXYZ(setup_.sensor, &measured);
        // An oversized reading, such as a Y of 2200, becomes an error code here so that it goes
        // through the same check and restore as a sensor failure.
        if (!dxIsFailure(r) && beyondFixedPoint(measured))
            r = MCCode::BadReading;
        dxCheck(r);
    } catch (...) {
        // Never leave the monitor with the identity matrix and full contrast.
        TWMonitorSetMatrix(setup_.serial, setup_.product, matrix);
        // Unchecked like the matrix call above it, so the first error is the one rethrown. On the
        // normal path below, a failed restore is an error itself.
        DxCtrlSetContrastForPercentage(s, p, contrast);
        throw;
    }
    dxCheck(TWMonitorSetMatrix(setup_.serial, setup_.product, matrix));
    dxCheck(DxCtrlSetContrastForPercentage(s, p, contrast));
    checkCancel();
    return measured;
}

int MonitorValidator::SetSync()
{
    if (!needsSync(MDGetDeviceID(setup_.sensor)))
        return 0;
    const char* s = setup_.serial.c_str();
    const char* p = setup_.product.c_str();
    double brightness = 0.0;
    dxCheckRead(DxCtrlGetBrightnessForPercentage(s, p, &brightness));
    // Only a brightness of exactly 1.0 is lowered, to 0.9, while the option is set; 0.8 would
    // stay. The value read is written back in either case.
    if (brightness == 1.0) {
        dxCheck(DxCtrlSetBrightnessForPercentage(s, p, 0.9));
        twqz::clock::wait(kLoweredBrightnessSettleMs);
    }
    try {
        dxCheck(MDSetDeviceOptionValue(setup_.sensor, "OPT_SYNCSET", 0));
    } catch (const dxerror_exception&) {
        DxCtrlSetBrightnessForPercentage(s, p, brightness);
        throw;
    }
    dxCheck(DxCtrlSetBrightnessForPercentage(s, p, brightness));
    return 0;
}
