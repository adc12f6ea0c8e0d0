#include "TintwiseDI/FlexTWGetMonitorPreferences.h"

#include "TintwiseDI/DIRequest.h"
#include "dxc/DxCtrl.h"

bool FlexTWGetMonitorPreferences::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWGetMonitorPreferences", data, len);
    // The same layout as the set command's: two values that mean nothing here.
    request.args().readInt();
    request.args().readInt();
    // The answer is the two values alone: a request that came up short acts on nothing and answers both as 0,
    // as for a monitor without either preference.
    int32_t priority = 0;
    DxCtrlKeyLockState keyLock = 0;
    if (!request.shortRead()) {
        if (DxCtrlSupportedFlatfieldPriority(request.s(), request.p()))
            DxCtrlGetFlatfieldPriority(request.s(), request.p(), &priority);
        if (DxCtrlSupportedKeyLockSetting(request.s(), request.p()))
            DxCtrlGetKeyLockState(request.s(), request.p(), &keyLock);
    }
    request.reply().writeInt(priority);
    request.reply().writeInt(keyLock);
    request.sendAs(mediator, "ReturnFlexTWGetMonitorPreferences");
    return false;
}
