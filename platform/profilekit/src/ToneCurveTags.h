// Reading and writing the red, green and blue tone-curve tags in the forms callers ask for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <lcms2.h>

namespace profilekit {

class ToneCurveTags {
public:
    static constexpr uint32_t kCurv = 0x63757276; // 'curv'
    static constexpr uint32_t kPara = 0x70617261; // 'para'
    // Entries of a parametric curve written into a version 2 profile.
    static constexpr size_t kSampledEntries = 1024;

    struct Info {
        uint32_t type = 0;
        int32_t count = 0;
    };

    // Parameters of ICC parametric function types 0..4; -1 for any other type.
    static int parameterCount(int functionType);

    static void setGamma(cmsHPROFILE h, cmsTagSignature sig, double gamma);
    static void setEntries(cmsHPROFILE h, cmsTagSignature sig, int32_t count, const double* entries);
    // In a version 4 profile a 'para'; in version 2, which lacks that type, the curve sampled into a 'curv'.
    static void setParametric(cmsHPROFILE h, cmsTagSignature sig, int32_t functionType, const double* params);

    static Info info(cmsHPROFILE h, cmsTagSignature sig);
    static double gamma(cmsHPROFILE h, cmsTagSignature sig);
    static std::vector<double> entries(cmsHPROFILE h, cmsTagSignature sig);
    static void parametric(cmsHPROFILE h, cmsTagSignature sig, uint16_t* functionType, double params[7]);
};

} // namespace profilekit
