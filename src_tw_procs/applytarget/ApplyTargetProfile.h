// The profile step of applying a target: writes or builds the display profile of the request and applies it.
#pragma once

#include <cstdint>
#include <string>

namespace vora {
class FlexByteArray;
}

class ApplyTargetProfile {
public:
    struct Result {
        int32_t error = 0;
        int32_t profileResult = 0;
    };

    // Reads the profile section (form 1: the profile's bytes; any other: its parameters) and writes
    // the profile into the user's profile folder under the plain file name the client gave. A
    // profile that was not wholly written is never applied, nor is an older file of that name.
    // hlgValue non-zero adds the HLG table of that system-gamma value (1 to 5; others are a bad
    // argument and nothing is written); rewriteCurves writes the tone curves again after it.
    static Result write(vora::FlexByteArray& request, int32_t form, const std::string& product, uint32_t hlgValue,
                        bool rewriteCurves);
};
