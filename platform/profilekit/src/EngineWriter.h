// The engine's serialisation of a profile in one run: asking it for the size first would write every tag a
// third time, and a 33x33x33 grid profile spends most of its save there.
#pragma once

#include <cstdint>
#include <vector>

#include <lcms2.h>

namespace profilekit {

class EngineWriter {
public:
    // The bytes the engine writes for profile, exactly those of cmsSaveProfileToMem. Throws ProfileKitException
    // (engine) when the engine cannot write it.
    static std::vector<uint8_t> bytes(cmsHPROFILE profile);
};

} // namespace profilekit
