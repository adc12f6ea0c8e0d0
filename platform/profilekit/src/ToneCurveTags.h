// Reading and writing the red, green and blue tone-curve tags in the forms callers ask for.
#pragma once

#include <cstdint>
#include <vector>

#include <lcms2.h>

namespace profilekit {

class ToneCurveTags {
public:
    static constexpr uint32_t kCurv = 0x63757276; // 'curv'
    static constexpr uint32_t kPara = 0x70617261; // 'para'

    struct Info {
        uint32_t type = 0;
        int32_t count = 0;
    };

    // Parameters of ICC parametric function types 0..4; -1 for any other type.
    static int parameterCount(int functionType);

    static void setGamma(cmsHPROFILE h, cmsTagSignature sig, double gamma);
    static void setEntries(cmsHPROFILE h, cmsTagSignature sig, int32_t count, const double* entries);
    static void setParametric(cmsHPROFILE h, cmsTagSignature sig, int32_t functionType, const double* params);

    static Info info(cmsHPROFILE h, cmsTagSignature sig);
    static double gamma(cmsHPROFILE h, cmsTagSignature sig);
    static std::vector<double> entries(cmsHPROFILE h, cmsTagSignature sig);
    static void parametric(cmsHPROFILE h, cmsTagSignature sig, uint16_t* functionType, double params[7]);
};

} // namespace profilekit
