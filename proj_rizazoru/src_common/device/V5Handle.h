// One fifth-generation self-calibration object of the library, released once: by release() or at scope end.
#pragma once

#include <cstdint>

#include "device/DeviceResultCodes.h"
#include "device/ResultCheck.h"
#include "dxc/DxCtrl.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

template <typename Handle, std::int32_t (*Release)(Handle)>
class V5Handle {
public:
    V5Handle() = default;
    explicit V5Handle(Handle handle) : handle_(handle) {}
    ~V5Handle()
    {
        // Reached only when an earlier step failed: the first failure is what the caller reports.
        if (handle_)
            Release(handle_);
    }
    V5Handle(const V5Handle&) = delete;
    V5Handle& operator=(const V5Handle&) = delete;

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    // Releases the object through the result check; the guard holds nothing afterwards, also when the
    // check raises.
    void release(int place)
    {
        Handle handle = handle_;
        handle_ = nullptr;
        if (handle)
            CheckResult(Release(handle), place);
    }

private:
    Handle handle_ = nullptr;
};

using TargetV5Handle = V5Handle<DxCtrlSelfCalTargetV5, DxCtrlReleaseSelfCalTargetV5>;
using ResultV5Handle = V5Handle<DxCtrlSelfCalResultV5, DxCtrlReleaseSelfCalResultV5>;
using ResultSettingV5Handle = V5Handle<DxCtrlSelfCalResultSettingV5, DxCtrlReleaseSelfCalResultSettingV5>;

} // namespace tw::rizazoru::device

// Releases the guarded object through the result check at this line.
#define TW_DX_RELEASE(handle) (handle).release(__LINE__)
