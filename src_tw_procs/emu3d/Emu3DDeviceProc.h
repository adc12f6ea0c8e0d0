// The emulation 3D-LUT job that emulates another device, through its profile, on the monitor.
#pragma once

#include "emu3d/Emu3DProc.h"

class Emu3DDeviceProc : public Emu3DProc {
public:
    using Emu3DProc::Emu3DProc;

protected:
    // text1 the profile to emulate, text2 the monitor's profile, int1 the rendering intent, int2 the
    // transform flags.
    Creation readArguments(vora::FlexByteArray& args) override;
};
