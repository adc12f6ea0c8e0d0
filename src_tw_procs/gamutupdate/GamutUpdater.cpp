/*
 * Measures a monitor's primaries and white and, where supported, its built-in white and maximum
 * white. update runs the whole sequence on the calling thread: it changes monitor settings, checks
 * the sensor's position, adjusts the luminance, applies the correlation and then measures patch
 * after patch. Errors and cancels leave that sequence as exceptions, so saved values and their
 * flags record how far the preparation got, and finish uses them to put settings back. The
 * measured values stay in members for the caller to fetch after update returns.
 */
#include "gamutupdate/GamutUpdater.h"

#include <exception>

#include "calutils/CalibrationUtils.h"
#include "ovframe/OVFrame.h"
#include "vora/ColorManagement.h"
#include "vora/OSUtilities.h"

namespace {

bool isSpectroradiometer(MDDeviceID id) { return id == 155 || id == 158; }
bool hasFrontSensor(MDDeviceID id) { return id == 304 || id == 305; }

colour white()
{
    // Full drive on all three channels, the exact values measurePatch compares with to recognise
    // white.
    colour c{};
    c.red = c.green = c.blue = 1.0;
    return c;
}

} // namespace

GamutUpdater::GamutUpdater(CommonDoerDelegate& doer, const GamutUpdateArgs& args, bool qz)
    : AdjustmentMethod<SensorMethod<CommonDoer>>(doer), args_(args), qz_(qz)
{
}

int32_t GamutUpdater::update()
{
    int32_t result = 0;
    void* sensor = args_.sensor;
    const MDDeviceID id = MDGetDeviceID(sensor);
    try {
        sensorPositionError_ = false;
        char deviceId[256] = {0};
        OVFrameScreenGetDeviceID(args_.screenId.c_str(), deviceId);
        vora::CMMInitProfileForColorPatch(deviceId);
        vora::HideSystemUI();

        if (DxCtrlSupportedColorDisable(s(), p()))
            dxCheck(DxCtrlSetColorDisable(s(), p(), 1));
        if (hasFrontSensor(id) && DxCtrlSupportedFlatfieldBrightImproveSetting(s(), p()))
            dxCheck(DxCtrlSetFlatfieldBrightImproveSetting(s(), p(), 0));
        if (DxCtrlSupportedLuminanceWarning(s(), p())) {
            dxCheckRead(DxCtrlGetLuminanceWarning(s(), p(), &savedLuminanceWarning_));
            // Set between the read and the write: a write that fails is still undone by the
            // restore, while a read that throws leaves nothing to put back.
            luminanceWarningSaved_ = true;
            dxCheck(DxCtrlSetLuminanceWarning(s(), p(), 0));
        }

        applySensorCorrection();
        prepareSensor(args_.serial, args_.product, sensor);
        if (!qz_)
            initMonitorState();

        const bool maxCandela = DxCtrlSupportedMaxCandela(s(), p()) != 0;
        // Measuring the maximum white adds a step of its own, 8 to 9. Without a correlation matrix
        // that pass also repeats applyCorrelation, and the total is 10.
        startSteps(maxCandela ? (args_.useCorrelationMatrix ? 9 : 10) : 8);

        // While this is set, measurePatch synchronises a spectroradiometer on full white. It is
        // cleared right after the position check so that later whites skip this, and once more
        // behind the handlers in case the check throws.
        synchronising_ = true;
        const bool seen = checkSensorPosition(sensor, 5.0);
        synchronising_ = false;
        if (!seen) {
            sensorPositionError_ = true;
            throw twerror_exception(vora::kErrorGeneral);
        }

        adjustLuminance(args_.serial, args_.product, sensor, args_.targetLuminance, 0.1);

        if (args_.useCorrelationMatrix)
            applyCorrelationMatrix(sensor, args_.correlationMatrixID);
        else
            applyCorrelation(args_.serial, args_.product, sensor, args_.correlationID, colour{});

        colour red{}, green{}, blue{};
        red.red = 1.0;
        green.green = 1.0;
        blue.blue = 1.0;
        primaries_.red = measurePatch(sensor, red, 1);
        // Also a cancel point: a cancel raised during the reading takes effect here at the latest,
        // before the next patch is shown.
        stepDone();
        primaries_.green = measurePatch(sensor, green, 1);
        stepDone();
        primaries_.blue = measurePatch(sensor, blue, 1);
        stepDone();
        primaries_.white = measurePatch(sensor, white(), 3);
        stepDone();

        if (TWMonitorSupportedStandardModeCalibrationWithSelfCorrection(args_.serial, args_.product))
            measureIFSWhite();
        if (maxCandela)
            measureMaxW();
    } catch (const twerror_exception& e) {
        // A cancel ends up here as well, because checkCancel throws its code as this type; the
        // caller recognises it by the code.
        result = static_cast<int32_t>(e.code);
    } catch (const dxerror_exception& e) {
        result = static_cast<int32_t>(e.code);
    } catch (const std::exception&) {
        // Whatever else went wrong, the monitor is still restored below and the update fails.
        result = static_cast<int32_t>(vora::kErrorGeneral);
    }
    synchronising_ = false;
    // Success, failure and cancel all pass through here, and the result is already settled by
    // then.
    finish();
    return result;
}

void GamutUpdater::applySensorCorrection()
{
    void* sensor = args_.sensor;
    const int32_t revision = DxCtrlGetPanelRevision(s(), p());
    // When the emission correction for this panel revision succeeds, neither the plain correction
    // nor the extra index is applied.
    if (!dxIsFailure(MDApplyEmissionCorrection(sensor, 0, p(), static_cast<uint16_t>(revision))))
        return;
    dxCheck(MDApplyPlainCorrection(sensor));
    if (args_.correctionType == 3)
        dxCheck(MDSetExCorrectionIndex(sensor, static_cast<uint32_t>(args_.exCorrectionIndex)));
}

void GamutUpdater::initMonitorState()
{
    // -1 marks that no preset mode was read; the restore then leaves the mode alone.
    savedPresetMode_ = -1;
    const bool modes = DxCtrlSupportedMode(s(), p()) != 0;
    bool read = false;
    if (!modes) {
        DxCtrlPresetMode current{-1};
        if (!dxReadFailed(DxCtrlGetPresetMode(s(), p(), &current))) {
            savedPresetMode_ = current.number;
            read = true;
        }
    }
    if (modes || read) {
        // Preset 3 is used only where it exists and the monitor has no maximum candela setting;
        // otherwise the usage preset of the current input is taken. Waits follow real switches
        // only: with mode 5 read and usage 5, nothing is written.
        if (!DxCtrlHasPresetMode(s(), p(), 3) || DxCtrlSupportedMaxCandela(s(), p())) {
            DxCtrlPresetMode usage{-1};
            dxCheck(TWMonitorGetUsagePresetModeFromCurrentInput(args_.serial, args_.product, &usage, false));
            if (usage.number != savedPresetMode_) {
                dxCheck(DxCtrlSetPresetMode(s(), p(), usage));
                twqz::clock::wait(1000);
            }
            int32_t flavour = 0;
            if (DxCtrlSupportedFlavor(s(), p()) && DxCtrlGetFlavor(s(), p(), &flavour) == 0 && flavour != 2) {
                // Saved before the change, so a failing write is still undone. A flavour that is
                // already 2 is not saved and not touched later.
                savedFlavour_ = flavour;
                flavourSaved_ = true;
                dxCheck(DxCtrlSetFlavor(s(), p(), 2));
                twqz::clock::wait(3000);
            }
        } else if (savedPresetMode_ != 3) {
            dxCheck(DxCtrlSetPresetMode(s(), p(), DxCtrlPresetMode{3}));
            twqz::clock::wait(1000);
        }
    }
    if (DxCtrlSupportedHLGSystemGamma(s(), p())) {
        dxCheckRead(DxCtrlGetHLGSystemGammaEnable(s(), p(), &savedHLG_));
        hlgSaved_ = true;
        dxCheck(DxCtrlSetHLGSystemGammaEnable(s(), p(), false));
    }
    // Read after the mode and flavour switches, so these values belong to the mode used for
    // measuring; the restore writes them back before it leaves that mode.
    dxCheckRead(DxCtrlGetBrightnessForStep(s(), p(), &savedBrightness_));
    if (DxCtrlSupportedContrast(s(), p()))
        dxCheckRead(DxCtrlGetContrastForStep(s(), p(), &savedContrast_));
    // Set only after the reads went through, so the restore does not write a brightness or
    // contrast that was never read.
    monitorStateSaved_ = true;
}

void GamutUpdater::restoreMonitorState()
{
    // Return codes are dropped in this method, so one refused setting does not keep the later ones
    // from being put back.
    twqz::clock::wait(2500);
    if (DxCtrlSupportedColorDisable(s(), p()))
        DxCtrlSetColorDisable(s(), p(), 0);
    if (hasFrontSensor(MDGetDeviceID(args_.sensor)) && DxCtrlSupportedFlatfieldBrightImproveSetting(s(), p()))
        DxCtrlSetFlatfieldBrightImproveSettingDefault(s(), p());
    if (luminanceWarningSaved_)
        DxCtrlSetLuminanceWarning(s(), p(), savedLuminanceWarning_);
    if (monitorStateSaved_) {
        if (DxCtrlSupportedContrast(s(), p()))
            DxCtrlSetContrastForStep(s(), p(), savedContrast_);
        DxCtrlSetBrightnessForStep(s(), p(), savedBrightness_);
    }
    if (hlgSaved_)
        DxCtrlSetHLGSystemGammaEnable(s(), p(), savedHLG_);
    // The flavour belongs to the mode it was changed in: back before that mode is left.
    if (flavourSaved_)
        DxCtrlSetFlavor(s(), p(), savedFlavour_);
    // A mode that was read is put back even when the preparation failed after switching it.
    if (savedPresetMode_ != -1)
        DxCtrlSetPresetMode(s(), p(), DxCtrlPresetMode{savedPresetMode_});
}

void GamutUpdater::finish()
{
    void* sensor = args_.sensor;
    const MDDeviceID id = MDGetDeviceID(sensor);
    doer().hideColorPatch(false);
    twqz::clock::wait(200);
    twqz::clock::wait(1000);
    if (isSwingSensor(id))
        MDApplyCorrelationCorrection(sensor, static_cast<uint32_t>(args_.correlationID));
    if (MDHasArm(sensor))
        MDTakeInArm(sensor);
    if (colourDisableSaved_) {
        // One attempt and up to five repeats, so at most six calls with a wait of 1000 between
        // them; after that the restore goes on regardless.
        for (int retry = 0;
             dxIsFailure(DxCtrlRestoreDisableColorForCandelaUpdate(s(), p(), colourDisableState_)) && retry < 5;
             ++retry)
            twqz::clock::wait(1000);
        colourDisableSaved_ = false;
    }
    restoreMonitorState();
    vora::RestoreSystemUI();
    vora::CMMRestoreProfile();
    // Done last, so a cancel that arrives during the restore is dropped too instead of stopping a
    // later update at its first check.
    clearCancel();
}

void GamutUpdater::measureIFSWhite()
{
    MeasureWhiteWithIFS(args_.serial, args_.product, &doer(), &builtInWhite_);
    // MeasureWhiteWithIFS was handed the same patch delegate, so the patch is set up again for
    // this sensor and white is shown before measuring goes on.
    doer().setupHardwarePatch(args_.serial, args_.product, args_.sensor, false);
    doer().showColorPatch(white());
}

void GamutUpdater::measureMaxW()
{
    void* sensor = args_.sensor;
    dxCheck(DxCtrlDisableColorForCandelaUpdate(s(), p(), &colourDisableState_));
    // The call above both disables the colour functions and fills in their earlier state; from
    // here on finish has to hand that state back.
    colourDisableSaved_ = true;
    dxCheck(DxCtrlSetBrightnessForPercentage(s(), p(), 1.0));
    if (TWMonitorNeedsFlatfieldTCUpdate(args_.serial, args_.product))
        dxCheck(MonitorLocks::GetInstance()->EnableFlatfieldAndGammaTemperatureCompensation(s(), p(), 0));
    twqz::clock::wait(10000);
    // The correlation was first applied at the target luminance; the brightness has been raised to
    // 1.0 since, so it is applied again.
    if (!args_.useCorrelationMatrix)
        applyCorrelation(args_.serial, args_.product, sensor, args_.correlationID, colour{});
    if (hasFrontSensor(MDGetDeviceID(sensor))) {
        // The zero-filled patch is black and has to be on screen before the black cancel parameter
        // is updated.
        showPatch(colour{});
        twqz::clock::wait(1000);
        dxCheck(MDUpdateBlackCancelParam(sensor));
    }
    colour w = measurePatch(sensor, white(), 3);
    double maxCandela = 0, candela = 0;
    int32_t second = 0;
    if (!dxReadFailed(DxCtrlGetMaxCandela(s(), p(), &maxCandela)) &&
        !dxReadFailed(DxCtrlGetCandela(s(), p(), &candela, &second)) && candela > 0) {
        // Scales the reading from the current candela to the monitor's maximum: with 350 and 280,
        // k is 1.25 and a Y of 276 becomes 345. If either value cannot be read, or the current one
        // is not above 0, the reading is kept as measured.
        const double k = maxCandela / candela;
        w.X *= k;
        w.Y *= k;
        w.Z *= k;
    }
    maxWhite_ = w;
    stepDone();
}

colour GamutUpdater::measurePatch(void* sensor, const colour& patch, unsigned short readings) const
{
    showPatch(patch);
    if (synchronising_ && patch.red == 1.0 && patch.green == 1.0 && patch.blue == 1.0 &&
        isSpectroradiometer(MDGetDeviceID(sensor)))
        synchronise(sensor);
    return measureReadings(sensor, patch, readings);
}

void GamutUpdater::synchronise(void* sensor) const
{
    double brightness = 0;
    dxCheckRead(DxCtrlGetBrightnessForPercentage(s(), p(), &brightness));
    if (brightness == 1.0) {
        dxCheck(DxCtrlSetBrightnessForPercentage(s(), p(), 0.9));
        twqz::clock::wait(500);
    }
    // The result is held back until the brightness is restored; checking it at once would let a
    // failure leave the monitor at 0.9.
    const int32_t synced = MDSetDeviceOptionValue(sensor, MD_OPT_SYNCSET, 0);
    dxCheck(DxCtrlSetBrightnessForPercentage(s(), p(), brightness));
    dxCheck(synced);
}
