/*
 * Shows patches through the monitor's own patch hardware and reads them with the given sensor. A
 * show first saves the monitor state if none has been saved since the last hide, then places the
 * patch, waits for it to settle and, for a spectroradiometer, synchronises once on full white. A
 * measurement should follow its show, since the waiting is done there. Failures of the device
 * calls come back as one monitor code or one sensor code, while other results pass through
 * unchanged.
 */
#include "tseqbridge/MCHDefaultCalibratorDelegate.h"

#include <algorithm>

#include "clock/Clock.h"
#include "meterhub/MeterHub.h"
#include "tseq/MCResultCodes.h"
#include "twbase/dxerror_exception.h"

namespace {
constexpr double kPatchSettleMs = 500;
constexpr double kSyncSettleMs = 500;

bool isSpectroradiometer(MDDeviceID id) { return id == 155 || id == 158; }

// A spectroradiometer synchronises to the panel once, on the first full white, with the brightness
// a little below its maximum while it does; the brightness read is put back afterwards.
void synchronise(const char* serial, const char* product, void* sensor)
{
    double brightness = 0;
    // Without a known brightness there would be nothing to put back, so the synchronisation is
    // skipped.
    if (DxCtrlGetBrightnessForPercentage(serial, product, &brightness) < 0)
        return;
    // Only exactly full brightness is lowered, to 0.9; a panel at 0.7 stays there and needs no
    // wait.
    if (brightness == 1.0) {
        DxCtrlSetBrightnessForPercentage(serial, product, 0.9);
        twqz::clock::wait(kSyncSettleMs);
    }
    MDSetDeviceOptionValue(sensor, MD_OPT_SYNCSET, 0);
    DxCtrlSetBrightnessForPercentage(serial, product, brightness);
}

} // namespace

MCHDefaultCalibratorDelegate::~MCHDefaultCalibratorDelegate() = default;

bool MCHDefaultCalibratorDelegate::isCalMode(const char* serial, const char* product)
{
    // Monitors of this kind are judged by flavour alone, the others by preset mode. A failed read
    // counts as not being in calibration mode.
    if (DxCtrlSupportedMode(serial, product)) {
        int32_t flavour = 0;
        return DxCtrlGetFlavor(serial, product, &flavour) >= 0 && flavour == 2;
    }
    DxCtrlPresetMode mode{-1};
    return DxCtrlGetPresetMode(serial, product, &mode) >= 0 &&
           (mode.number == 28 || mode.number == 29 || mode.number == 30);
}

DxCtrlColorPatch MCHDefaultCalibratorDelegate::getPatchData(const char* serial, const char* product, void* sensor,
                                                            RGBColour rgb)
{
    DxCtrlColorPatch patch{};
    patch.R = rgb.R;
    patch.G = rgb.G;
    patch.B = rgb.B;
    patch.mode1 = 1;
    patch.mode2 = 0;
    unsigned w = 0, h = 0;
    if (DxCtrlGetNativeResolution(serial, product, &w, &h) < 0)
        w = h = 0;
    const int W = static_cast<int>(w), H = static_cast<int>(h);

    if (!MDGetHIDHandle(sensor)) {
        // An external sensor hangs in the middle of the screen.
        const int side = std::min(W, H) / 3;
        // On a 3840 x 2160 panel the side is 720, which puts the patch at 1560, 720.
        patch.x = (W - side) / 2;
        patch.y = (H - side) / 2;
        patch.width = patch.height = side;
        return patch;
    }
    // For a sensor with a HID handle, the area the monitor reports is taken as it is.
    DxCtrlSensorMeasurementRect rect{};
    if (DxCtrlGetSensorMeasurementRect(serial, product, &rect) >= 0) {
        patch.x = rect.x;
        patch.y = rect.y;
        patch.width = rect.width;
        patch.height = rect.height;
        return patch;
    }
    int px = 0, py = 0;
    DxCtrlGetSensorMeasurementPosition(serial, product, &px, &py, 1);
    // Without a reported area the patch is half the screen wide and 1/2.5 of the shorter side
    // high, around the sensor position. On 2560 x 1440 that is 1280 x 576; a sensor at 1280, 60
    // gives x 640, and y is held at 0.
    const int side = static_cast<int>(std::min(W, H) / 2.5 + 0.5);
    patch.x = px > W / 4 ? px - W / 4 : 0;
    patch.y = py > side / 2 ? py - side / 2 : 0;
    // Cut off at the right edge: with W 2560 and x 1760, only 800 of the 1280 columns remain.
    patch.width = patch.x + W / 2 > W ? W - patch.x : W / 2;
    patch.height = patch.y + side > H ? H - patch.y : side;
    return patch;
}

DxError MCHDefaultCalibratorDelegate::showColorPatch(const char* serial, const char* product, void* sensor,
                                                     colour patch)
{
    // Later patches of the same series skip the save, until a hide clears the flag.
    if (!colorPatchSaved) {
        DxCtrlSave(serial, product, isCalMode(serial, product) ? 0 : 1);
        colorPatchSaved = true;
    }
    return showPatchOnly(serial, product, sensor, patch);
}

DxError MCHDefaultCalibratorDelegate::showPatchOnly(const char* serial, const char* product, void* sensor, colour patch)
{
    const MDDeviceID device = MDGetDeviceID(sensor);
    int32_t result;
    // This device uses the fixed patch where the monitor has one, so no position is worked out.
    if (device == 305 && DxCtrlSupportedColorPatchFixed(serial, product)) {
        result = DxCtrlShowColorPatchFixed(serial, product, patch.red, patch.green, patch.blue, 5);
    } else {
        const DxCtrlColorPatch p = getPatchData(serial, product, sensor, RGBColour{patch.red, patch.green, patch.blue});
        result = DxCtrlShowColorPatch(serial, product, p.R, p.G, p.B, p.mode1, p.mode2, p.x, p.y, p.width, p.height);
    }
    if (!dxIsFailure(result))
        twqz::clock::wait(kPatchSettleMs);

    // Must come after the patch is up and settled, because the synchronisation works on the white
    // being shown.
    if (isSpectroradiometer(device) && syncPending && patch.red == 1.0 && patch.green == 1.0 && patch.blue == 1.0) {
        syncPending = false;
        synchronise(serial, product, sensor);
    }
    return dxIsFailure(result) ? MCCode::MonitorFailed : result;
}

DxError MCHDefaultCalibratorDelegate::hideColorPatch(const char* serial, const char* product, void*)
{
    DxCtrlSave(serial, product, isCalMode(serial, product) ? 0 : 1);
    // Makes the next show save again.
    colorPatchSaved = false;
    const int32_t result = DxCtrlHideColorPatch(serial, product);
    return dxIsFailure(result) ? MCCode::MonitorFailed : result;
}

DxError MCHDefaultCalibratorDelegate::measure(void* sensor, colour patch, colour* result)
{
    if (!result)
        return MCCode::SensorFailed;
    // Device 304 is also told the patch colour; the others read without it.
    const int32_t r =
        MDGetDeviceID(sensor) == 304 ? MDMeasureXYZWithPatch(sensor, patch, result) : MDMeasureXYZ(sensor, result);
    return dxIsFailure(r) ? MCCode::SensorFailed : r;
}

DxError MCHDefaultCalibratorDelegate::setCorrelationData(void* sensor, DxBool keep9Points, const colour* white)
{
    const uint32_t index = static_cast<uint32_t>(correlationIndex);
    // A given white selects the call that also recalculates the luminance correction.
    int32_t r = white ? MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection(sensor, index, *white)
                      : MDApplyCorrelationCorrection(sensor, index);
    // The nine-point data is cleared only once the correction has been applied, and the result of
    // clearing then becomes the answer.
    if (!keep9Points && !dxIsFailure(r))
        r = MDClear9PointsCorrelationCorrection(sensor);
    return dxIsFailure(r) ? MCCode::SensorFailed : r;
}
