// The emulation 3D-LUT job that gives the monitor a film look from a film 3D LUT the front end sends.
#pragma once

#include <cstdint>
#include <vector>

#include "emu3d/Emu3DProc.h"

class Emu3DFilmProc : public Emu3DProc {
public:
    using Emu3DProc::Emu3DProc;

protected:
    // A byte count and that many bytes of film LUT, the film parameter, then two numbers kept as
    // int1 and int2 and not used further.
    Creation readArguments(vora::FlexByteArray& args) override;

private:
    int32_t filmParameter_ = 0;
};
