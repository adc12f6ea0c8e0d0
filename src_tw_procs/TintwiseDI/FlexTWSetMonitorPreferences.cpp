#include "TintwiseDI/FlexTWSetMonitorPreferences.h"

#include <functional>

#include "TintwiseDI/DIRequest.h"
#include "dxc/DxCtrl.h"
#include "dxc/DxcResultCodes.h"

namespace {

// What the monitor answers for a setting it does not have.
constexpr int32_t kNotSupported = DXC_E_INVALID_CONNECTION;

// Writes `wanted` only when the monitor has the preference and holds another value now; a
// current value that cannot be read counts as 0.
int32_t change(bool supported, int32_t wanted, const std::function<void(int32_t*)>& get,
               const std::function<int32_t(int32_t)>& set)
{
    if (!supported)
        return kNotSupported;
    int32_t current = 0;
    get(&current);
    return wanted == current ? 0 : set(wanted);
}

} // namespace

bool FlexTWSetMonitorPreferences::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWSetMonitorPreferences", data, len);
    const int32_t priority = request.args().readInt();
    const int32_t keyLock = request.args().readInt();
    const char* s = request.s();
    const char* p = request.p();
    const int32_t priorityCode = request.run([&] {
        return change(
            DxCtrlSupportedFlatfieldPriority(s, p) != 0, priority,
            [&](int32_t* v) { DxCtrlGetFlatfieldPriority(s, p, v); },
            [&](int32_t v) { return DxCtrlSetFlatfieldPriority(s, p, v); });
    });
    const int32_t keyLockCode = request.run([&] {
        return change(
            DxCtrlSupportedKeyLockSetting(s, p) != 0, keyLock, [&](int32_t* v) { DxCtrlGetKeyLockState(s, p, v); },
            [&](int32_t v) { return DxCtrlSetKeyLockState(s, p, v); });
    });
    request.reply().writeInt(priorityCode);
    request.reply().writeInt(keyLockCode);
    request.sendAs(mediator, "ReturnFlexTWSetMonitorFlexTWGetMonitorPreferences");
    return false;
}
