/*
 * Replies with the code and the key lock state, in that order; the state is 0 when the arguments
 * came up short and no query ran.
 */
#include "TintwiseDI/FlexTWDIGetKeyLockState.h"

#include "TintwiseDI/DIRequest.h"
#include "dxc/DxCtrl.h"

bool FlexTWDIGetKeyLockState::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDIGetKeyLockState", data, len);
    DxCtrlKeyLockState state = 0;
    request.reply().writeInt(request.run([&] { return DxCtrlGetKeyLockState(request.s(), request.p(), &state); }));
    request.reply().writeInt(state);
    request.send(mediator);
    return false;
}
