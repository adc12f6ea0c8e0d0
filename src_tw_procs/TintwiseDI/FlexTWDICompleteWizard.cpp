/*
 * Writes what the adjustment wizard settled on. A mode index, the monitor parameters and a
 * colour-mode setting are all read, but the kind of monitor decides which are used: one with modes
 * takes either the parameters or the setting's own, and another takes the parameters and then the
 * index.
 */
#include "TintwiseDI/FlexTWDICompleteWizard.h"

#include "MonitorParameter.h"
#include "TintwiseDI/ColorModeSetting.h"
#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"
#include "dxc/DxCtrl.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"

bool FlexTWDICompleteWizard::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDICompleteWizard", data, len);
    const std::string& serial = request.serial();
    const std::string& product = request.product();
    const int32_t index = request.args().readInt();
    MonitorParameter parameter;
    const bool whole = parameter.initWithBytes(request.args());
    ColorModeSetting setting;
    // Read even when it goes unused, ahead of run(), so that a request cut short anywhere is
    // refused before anything is written.
    setting.readFromBytes(request.args(), request.s(), request.p());
    request.reply().writeInt(request.run([&] {
        if (!whole)
            return static_cast<int32_t>(vora::kErrorInvalidArgument);
        if (DxCtrlSupportedMode(request.s(), request.p())) {
            // A calibration mode keeps its mode: only its adjustable state is written.
            if (setting.calibrationMode)
                dxCheck(TintwiseDIUtil::SetMonitorParameter(serial, product, parameter));
            else
                dxCheck(TintwiseDIUtil::SetParameterSetting(serial, product, setting.parameterSetting));
        } else {
            dxCheck(TintwiseDIUtil::SetMonitorParameter(serial, product, parameter));
            // Follows the parameters, so a failure there leaves the index unset.
            dxCheck(TintwiseDIUtil::SetColorModeIndex(serial, product, static_cast<unsigned>(index), false));
        }
        return 0;
    }));
    request.send(mediator);
    return false;
}
