// The profile step of applying a target: reads the profile section of the request, judges it, then writes and applies
// it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "huecalc/ColourRecords.h"
#include "profile/IccProfCreateOptionType.h"
#include "profile/IccProfTRC.h"

namespace vora {
class FlexByteArray;
}

class ApplyTargetProfile {
public:
    struct Result {
        int32_t error = 0;
        int32_t profileResult = 0;
    };

    // Reads the profile section (form 1: the profile's bytes; any other: its parameters). A curve
    // the section cannot describe throws IccProfError before anything is written.
    ApplyTargetProfile(vora::FlexByteArray& request, int32_t form);

    // Whether the section is refused, judged without writing: bytes shorter than their count, a
    // destination outside the user's profile folder, or (built profiles) an HLG system-gamma value
    // other than 0 to 5. A refusal sets its answer.
    bool refused(uint32_t hlgValue, Result& answer) const;

    // Writes the profile into the user's profile folder under the name the client gave. A profile
    // that was not wholly written is never applied, nor is an older file of that name. hlgValue
    // non-zero adds the HLG table of that system-gamma value; rewriteCurves writes the tone curves
    // again after it.
    Result write(const std::string& product, uint32_t hlgValue, bool rewriteCurves) const;

    // Reads, judges and writes in one step.
    static Result write(vora::FlexByteArray& request, int32_t form, const std::string& product, uint32_t hlgValue,
                        bool rewriteCurves);

private:
    bool bytesForm_ = false;
    bool whole_ = false;
    std::vector<unsigned char> bytes_;
    IccProfCreateOptionType option_{};
    PrimaryColours primaries_{};
    IccProfTRC curves_[3]{};
    std::string description_;
    std::string path_; // empty when the client's name is refused
    std::string serial_;
    std::string deviceId_;
    bool apply_ = false;
};
