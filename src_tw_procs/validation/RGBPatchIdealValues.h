// Ideal X, Y, Z and L*a*b* of RGB patches as a display profile describes them, and the reply that carries them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "huecalc/ColourRecords.h"
#include "profile/IccProfTRC.h"

namespace vora {
class FlexByteArray;
}

class RGBPatchIdealValues {
public:
    // The R, G, B of the patches that follow a request's count; false (nothing read) when the
    // count is negative or more patches than the bytes left could hold.
    static bool readPatches(vora::FlexByteArray& request, std::vector<colour>& patches);
    // Whether the path names a readable regular file with an ICC profile's signature.
    static bool isProfileFile(const std::string& path);

    // The white's X, Y, Z are the Lab white; its Y the luminance of a profile that has none.
    explicit RGBPatchIdealValues(const colour& white);
    ~RGBPatchIdealValues();
    RGBPatchIdealValues(const RGBPatchIdealValues&) = delete;
    RGBPatchIdealValues& operator=(const RGBPatchIdealValues&) = delete;

    // Opens the profile and reads its target; false (every ideal value 0) when it cannot.
    bool open(const std::string& path);

    // transform: through the profile's colour-management transform and chromatic adaptation;
    // otherwise its tone curves and primaries. X, Y, Z and L*, a*, b* of the ideal colour.
    colour ideal(const colour& patch, bool transform);

    // "ReturnFlexTWValidationCalcRGBPatchIdealValues": the count, then X, Y, Z, L*, a*, b* of each.
    void reply(void* mediator, const std::vector<colour>& patches, bool transform);

private:
    void close();
    colour throughTransform(const colour& patch);
    colour throughToneCurves(const colour& patch) const;

    colour white_;
    std::string path_;
    int32_t handle_ = 0;
    bool read_ = false;
    double luminance_ = 0.0;
    colour primaries_[3];
    IccProfTRC curves_[3];
};
