/*
 * Carries a measuring job's colour patches to one of three outputs and puts the monitor into the
 * state the job needs. setupHardwarePatch comes first: it decides whether the monitor draws the
 * patch itself and, if so, works out the rectangle that later show calls pass on. Without a
 * hardware patch, each show or hide asks whether the native window applies and otherwise sends a
 * request to the front end. The monitor state is a separate pair of calls: the init call records
 * values in the object, and the restore call writes back what was recorded.
 */
#include "patch/CommonDoerDelegate.h"

#include <algorithm>
#include <utility>

#include "TWProcsConfig.h"
#include "appkit/WindowServer.h"
#include "caljob/ConnectionRegistry.h"
#include "clock/Clock.h"
#include "dxc/DxCtrl.h"
#include "meterhub/MeterHub.h"
#include "monitor/TWMonitorUtils.h"
#include "patch/TWPatchWindows.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"
#include "vora/LexicalCast.h"

namespace {

const double kHideHardwarePatchMs = 300;
const double kPresetModeSettleMs = 1000;
const double kFlavourSettleMs = 3000;
const double kRestoreSettleMs = 2500;

// Only these two codes count as failure; any other result, negative ones included, is taken as a
// patch shown or hidden.
bool shown(int32_t result)
{
    return result != static_cast<int32_t>(vora::kErrorGeneral) &&
           result != static_cast<int32_t>(vora::kErrorInvalidConnection);
}

// For these ids the patch is placed from the monitor's own sensor data; for other devices it is
// centred on the screen.
bool isBuiltInSensor(MDDeviceID id) { return id == 301 || id == 303 || id == 304 || id == 305; }

} // namespace

CommonDoerDelegate::CommonDoerDelegate(ConnectionHandle connection) : connection_(std::move(connection)) {}

CommonDoerDelegate::CommonDoerDelegate(void* mediator) : CommonDoerDelegate(ConnectionRegistry::handleFor(mediator)) {}

// Leaves the monitor and the screen as they are: a job hides its last patch itself.
CommonDoerDelegate::~CommonDoerDelegate() = default;

void CommonDoerDelegate::setScreenName(const std::string& name) { screenName_ = name; }

// True means the job can go on, not that the hardware patch is used: with the software patch
// configured it returns true with hardware_ false, and useHardwarePatch tells the two apart. False
// means the monitor has no colour patch of its own or gave no usable rectangle.
bool CommonDoerDelegate::setupHardwarePatch(const std::string& serial, const std::string& product, void* sensor,
                                            bool save)
{
    // Kept even for a software patch; showColorPatch asks for its device id again with each
    // hardware patch.
    sensor_ = sensor;
    MDDeviceID device = MDGetDeviceID(sensor);
    TWProcsConfig* config = TWProcsConfig::Inst();
    if (config->useSoftwarePatch()) {
        config->measureLog("Measure Log", "Use Software Patch");
        hardware_ = false;
        return true;
    }
    const char* s = serial.c_str();
    const char* p = product.c_str();
    if (!DxCtrlSupportedColorPatch(s, p))
        return false;

    config->measureLog("Measure Log", "Use Hardware Patch");
    hardware_ = true;
    serial_ = serial;
    product_ = product;

    unsigned W = 0, H = 0;
    if (DxCtrlGetNativeResolution(s, p, &W, &H) < 0)
        W = H = 0;
    unsigned m = std::min(W, H);
    // The side is the shorter edge divided by 2.5, rounded: 1920 by 1200 gives 480, and the
    // centred patch then starts at x 720, y 360.
    int side = static_cast<int>(m / 2.5 + 0.5);
    int w = static_cast<int>(W), h = static_cast<int>(H);

    if (!isBuiltInSensor(device)) {
        rect_.width = rect_.height = static_cast<uint16_t>(side);
        rect_.x = static_cast<uint16_t>(w / 2 - side / 2);
        rect_.y = static_cast<uint16_t>(h / 2 - side / 2);
    } else if (DxCtrlSupportedSensorMeasurementRect(s, p)) {
        DxCtrlSensorMeasurementRect r{};
        if (DxCtrlGetSensorMeasurementRect(s, p, &r) < 0 || r.width == 0 || r.height == 0) {
            // A patch under the sensor cannot be placed: the job must not go on believing it can.
            hardware_ = false;
            return false;
        }
        rect_ = {r.x, r.y, r.width, r.height};
    } else {
        // Only a position is known here, so the patch is half the screen wide and one side high
        // around it, clamped to the screen. On 1920 by 1200 with the sensor at 960, 100, x is 480,
        // y would be -140 and becomes 0, and the size is 960 by 480.
        int px = 0, py = 0;
        DxCtrlGetSensorMeasurementPosition(s, p, &px, &py, 1);
        int x = std::max(0, px - w / 4);
        int y = std::max(0, py - side / 2);
        rect_.x = static_cast<uint16_t>(x);
        rect_.y = static_cast<uint16_t>(y);
        rect_.width = static_cast<uint16_t>(std::min(w / 2, w - x));
        rect_.height = static_cast<uint16_t>(std::min(side, h - y));
    }

    if (save)
        DxCtrlSave(s, p, 0);
    return true;
}

// A name that is set must be a decimal number. With neither a name nor a main screen the result is
// 0.
unsigned int CommonDoerDelegate::displayIdentifier() const
{
    if (!screenName_.empty())
        return vora::lexical_cast<unsigned int>(screenName_);
    // No screen named: the main screen, where a patch is seen at all.
    auto main = twqz::appkit::WindowServer::current()->mainScreen();
    return main ? main->number : 0;
}

bool CommonDoerDelegate::request(const char* name, const unsigned char* bytes, unsigned length)
{
    return connection_.sendBytes(name, bytes, length);
}

bool CommonDoerDelegate::showColorPatch(const colour& patch)
{
    if (hardware_) {
        const char* s = serial_.c_str();
        const char* p = product_.c_str();
        int32_t result;
        // The fixed patch takes no rectangle, so rect_ plays no part for this device when the
        // monitor supports it.
        if (MDGetDeviceID(sensor_) == 305 && DxCtrlSupportedColorPatchFixed(s, p))
            result = DxCtrlShowColorPatchFixed(s, p, patch.red, patch.green, patch.blue, 5);
        else
            result = DxCtrlShowColorPatch(s, p, patch.red, patch.green, patch.blue, 1, 0, rect_.x, rect_.y, rect_.width,
                                          rect_.height);
        return shown(result);
    }
    if (TW_ShouldUseNativeColorPatch()) {
        // The window is made on the first patch and then reused. A screen name set later takes
        // effect only after hideColorPatch has cleared native_.
        if (!native_) {
            if (!TW_CreateNativeColorPatch(displayIdentifier()))
                return false;
            native_ = true;
        }
        return TW_ShowNativeColorPatch(patch);
    }
    vora::FlexByteArray body;
    body.writeDouble(patch.red, 6);
    body.writeDouble(patch.green, 6);
    body.writeDouble(patch.blue, 6);
    return request("FlexTWShowColorPatch", body.data(), static_cast<unsigned>(body.size()));
}

// The save flag matters only for a hardware patch, where the save comes before the wait and the
// hide. The other two paths ignore it.
bool CommonDoerDelegate::hideColorPatch(bool save)
{
    if (hardware_) {
        if (save)
            DxCtrlSave(serial_.c_str(), product_.c_str(), 0);
        twqz::clock::wait(kHideHardwarePatchMs);
        return shown(DxCtrlHideColorPatch(serial_.c_str(), product_.c_str()));
    }
    if (TW_ShouldUseNativeColorPatch()) {
        bool released = TW_ReleaseNativeColorPatch();
        native_ = false;
        return released;
    }
    return request("FlexTWHideColorPatch", nullptr, 0);
}

// Sent without waiting for an answer, unlike the patch requests, so reporting progress does not
// hold up the job. The current step goes first, then the total.
void CommonDoerDelegate::progress(unsigned int step, unsigned int steps)
{
    vora::FlexByteArray body;
    body.writeInt(static_cast<int>(step));
    body.writeInt(static_cast<int>(steps));
    connection_.sendBytesAsync("FlexTWProgress", body.data(), static_cast<unsigned>(body.size()));
}

// With luminanceWarningOnly the monitor is only read, not changed. Otherwise the preset mode is
// noted first, since the steps after it may switch the mode.
void CommonDoerDelegate::initMonitorStateForStdCal(const std::string& serial, const std::string& product,
                                                   bool luminanceWarningOnly)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    if (luminanceWarningOnly) {
        if (DxCtrlSupportedLuminanceWarning(s, p)) {
            int32_t value = 0;
            if (DxCtrlGetLuminanceWarning(s, p, &value) >= 0) {
                savedLuminanceWarning_ = value;
                luminanceWarningRead_ = true;
            }
        }
        return;
    }

    // Clears the mode of an earlier call, so that a failed read cannot leave a stale one to be
    // restored.
    savedPresetMode_ = -1;
    if (!DxCtrlSupportedMode(s, p)) {
        DxCtrlPresetMode mode{-1};
        if (DxCtrlGetPresetMode(s, p, &mode) >= 0)
            savedPresetMode_ = mode.number;
    }

    // Such a monitor is calibrated in mode 3 and needs neither the usage mode nor the flavour
    // step. The one-second wait is spent only when the mode really changes.
    if (DxCtrlHasPresetMode(s, p, 3) && !DxCtrlSupportedMaxCandela(s, p)) {
        if (savedPresetMode_ != 3) {
            DxCtrlSetPresetMode(s, p, DxCtrlPresetMode{3});
            twqz::clock::wait(kPresetModeSettleMs);
        }
        return;
    }

    DxCtrlPresetMode usage{-1};
    if (TWMonitorGetUsagePresetModeFromCurrentInput(serial, product, &usage, false) == 0 &&
        usage.number != savedPresetMode_) {
        DxCtrlSetPresetMode(s, p, usage);
        twqz::clock::wait(kPresetModeSettleMs);
    }
    int32_t flavour = 0;
    if (DxCtrlSupportedFlavor(s, p) && DxCtrlGetFlavor(s, p, &flavour) == 0 && flavour != DXC_FLAVOR_CALIBRATION) {
        DxCtrlSetFlavor(s, p, DXC_FLAVOR_CALIBRATION);
        twqz::clock::wait(kFlavourSettleMs);
    }
}

// Works from what initMonitorStateForStdCal stored in this same object. Without that call the
// fields keep their defaults and nothing is written. The settling wait comes first in either case.
void CommonDoerDelegate::restoreMonitorStateForStdCal(const std::string& serial, const std::string& product, void*,
                                                      bool luminanceWarningOnly) const
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    twqz::clock::wait(kRestoreSettleMs);
    if (luminanceWarningOnly) {
        if (DxCtrlSupportedLuminanceWarning(s, p) && luminanceWarningRead_)
            DxCtrlSetLuminanceWarning(s, p, savedLuminanceWarning_);
        return;
    }
    // A mode that was never read is not written back.
    if (savedPresetMode_ != -1)
        DxCtrlSetPresetMode(s, p, DxCtrlPresetMode{savedPresetMode_});
}
