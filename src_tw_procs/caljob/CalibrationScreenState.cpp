/*
 * Puts the display into a known state before a calibration run and back afterwards. prepare must
 * come first: it fills the device name and the saved gamma that restore uses, and creates the
 * patch delegate that restore hides and destroys. Library models skip showing and hiding a patch
 * through the delegate.
 */
#include "caljob/CalibrationScreenState.h"

#include <cstdint>
#include <cstring>

#include "dxc/DxCtrl.h"
#include "ovframe/OVFrame.h"
#include "patch/CommonDoerDelegate.h"
#include "vora/ColorManagement.h"
#include "vora/OSUtilities.h"

void CalibrationScreenState::prepare(const CalibrationRequest& request, const ConnectionHandle& connection,
                                     std::unique_ptr<CommonDoerDelegate>& doer)
{
    const char* s = request.serial.c_str();
    const char* p = request.product.c_str();
    if (DxCtrlSupportedColorDisable(s, p))
        DxCtrlSetColorDisable(s, p, 0);

    OVFrameScreenGetDeviceName(request.displayId.c_str(), deviceName_);
    // The patch delegate asks the front end through the run's handle: nothing once the connection has ended.
    doer = std::make_unique<CommonDoerDelegate>(connection);
    doer->setScreenName(deviceName_);
    doer->setupHardwarePatch(request.serial, request.product, request.sensor.handle, true);
    if (!request.libraryModel())
        doer->showColorPatch(colour{});

    // The name is read afresh after the patch setup, and the gamma calls here and in restore use
    // this second reading.
    std::memset(deviceName_, 0, sizeof deviceName_);
    OVFrameScreenGetDeviceName(request.displayId.c_str(), deviceName_);
    vora::CMMGetVideoCardGamma(deviceName_, savedR_, savedG_, savedB_);

    char deviceId[256] = {0};
    OVFrameScreenGetDeviceID(request.displayId.c_str(), deviceId);
    vora::CMMInitProfileForColorPatch(deviceId);
    vora::HideSystemUI();

    double linear[256];
    bool isLinear = true;
    for (int i = 0; i < 256; ++i) {
        linear[i] = i / 255.0;
        // Comparing as 16-bit values ignores tiny floating-point differences: entry 128 is 128 /
        // 255 * 65535 = 32896 on a linear ramp. One deviating entry in any channel replaces all
        // three curves.
        const uint16_t want = static_cast<uint16_t>(static_cast<long>(linear[i] * 65535.0 + 0.5));
        for (const double* saved : {savedR_, savedG_, savedB_})
            if (static_cast<uint16_t>(static_cast<long>(saved[i] * 65535.0 + 0.5)) != want)
                isLinear = false;
    }
    if (!isLinear)
        vora::CMMSetVideoCardGamma(deviceName_, linear, linear, linear);
}

void CalibrationScreenState::restore(const CalibrationRequest& request, bool failed,
                                     std::unique_ptr<CommonDoerDelegate>& doer)
{
    // After a successful run the saved curves are deliberately not written, and the video card
    // keeps its present gamma.
    if (failed)
        vora::CMMSetVideoCardGamma(deviceName_, savedR_, savedG_, savedB_);
    vora::RestoreSystemUI();
    vora::CMMRestoreProfile();
    if (!request.libraryModel())
        doer->hideColorPatch(true);
    // Destroyed last, since hiding the patch above still goes through it.
    doer.reset();
}
