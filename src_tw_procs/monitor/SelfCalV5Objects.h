// The library's three objects of one self index's V5 result, released whichever way their reader ends.
#pragma once

#include "dxc/DxCtrl.h"

struct SelfCalV5Objects {
    DxCtrlSelfCalResultV5 result = nullptr;
    DxCtrlSelfCalResultSettingV5 setting = nullptr;
    DxCtrlSelfCalTargetV5 target = nullptr;

    SelfCalV5Objects() = default;
    SelfCalV5Objects(const SelfCalV5Objects&) = delete;
    SelfCalV5Objects& operator=(const SelfCalV5Objects&) = delete;
    ~SelfCalV5Objects()
    {
        if (result)
            DxCtrlReleaseSelfCalResultV5(result);
        if (setting)
            DxCtrlReleaseSelfCalResultSettingV5(setting);
        if (target)
            DxCtrlReleaseSelfCalTargetV5(target);
    }
};
