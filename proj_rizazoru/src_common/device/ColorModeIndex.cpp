/*
 * Reads a monitor's current colour mode by one of two routes, depending on whether the product
 * supports numbered modes. Failing library calls are raised inside the function and leave it as a
 * return code.
 */
#include "device/ColorModeIndex.h"

#include "device/DeviceResultCodes.h"
#include "device/DxErrorException.h"
#include "device/ResultCheck.h"

namespace tw::rizazoru::device {

int GetColorModeIndex(const std::string& serial, const std::string& product, unsigned long* index)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    try {
        if (DxCtrlSupportedMode(s, p)) {
            std::int32_t mode = 0;
            TW_DX_CHECK(DxCtrlGetMode(s, p, &mode));
            *index = static_cast<unsigned long>(mode);
        } else {
            // The -1 only fills the variable until the library writes the current preset into it.
            DxCtrlPresetMode preset{-1};
            TW_DX_CHECK(DxCtrlGetPresetMode(s, p, &preset));
            *index = GetColorModeIndexToPresetMode(serial, product, preset);
        }
    } catch (const tw::netagent::DxErrorException& e) {
        return e.code();
    }
    return kDeviceOk;
}

} // namespace tw::rizazoru::device
