/*
 * Readies the monitor for the wizard and replies with the code, the mode index and the adjustable
 * state. A monitor without modes is first saved and switched to the preset that fits its signal.
 * The first failing step ends the preparation, and the reply still carries both values.
 */
#include "TintwiseDI/FlexTWDIInitializeWizard.h"

#include "MonitorParameter.h"
#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"
#include "dxc/DxCtrl.h"
#include "twbase/dxerror_exception.h"

bool FlexTWDIInitializeWizard::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDIInitializeWizard", data, len);
    const std::string& serial = request.serial();
    const std::string& product = request.product();
    unsigned index = 0;
    MonitorParameter parameter;
    request.reply().writeInt(request.run([&] {
        // Read before any switch, so the reply names the mode the monitor was in beforehand.
        dxCheck(TintwiseDIUtil::GetColorModeIndex(serial, product, &index));
        if (!DxCtrlSupportedMode(request.s(), request.p())) {
            // A preset-mode monitor starts the wizard from its stored settings in the preset that fits the signal.
            dxCheck(DxCtrlSave(request.s(), request.p(), 1));
            DxCtrlPresetMode preset{0};
            dxCheck(TintwiseDIUtil::GetPresetModeForCurrentSignal(serial, product, &preset));
            dxCheck(DxCtrlSetPresetMode(request.s(), request.p(), preset));
        }
        // Comes last, so that the parameters are read with the fitting preset already selected.
        dxCheck(TintwiseDIUtil::GetMonitorParameter(serial, product, &parameter));
        return 0;
    }));
    request.reply().writeInt(static_cast<int32_t>(index));
    parameter.writeToBytes(&request.reply());
    request.send(mediator);
    return false;
}
