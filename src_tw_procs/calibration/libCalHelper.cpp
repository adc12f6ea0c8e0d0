/*
 * C entry points that keep one grey-subduing parameter for the process and use it to find the
 * lowest tone of a curve that is bright enough. The setter must run before the tone search to have
 * an effect on it; otherwise the initial 0.03 applies.
 */
#include "libCalHelper.h"

#include "calibration/ColourFormulas.h"
#include "twbase/twerror_exception.h"
#include "vora/ErrorCode.h"

namespace {

// Only the calibration thread reads and writes it, one calibration at a time.
double g_subdueGrayColorParam = 0.03;

} // namespace

extern "C" {

int32_t LIBCALHELPER_LibCalHelperVersion(void) { return 0x1000000; }

int32_t LIBCALHELPER_SetSubdueGrayColorParam(double param)
{
    g_subdueGrayColorParam = param;
    return 0;
}

int32_t LIBCALHELPER_GetSubdueGrayColorParam(double* param)
{
    if (!param)
        return static_cast<int32_t>(vora::kErrorInvalidArgument);
    *param = g_subdueGrayColorParam;
    return 0;
}

int32_t LIBCALHELPER_GetSubdueGrayColorLowestCalTone(colour white, colour black, int lutKind, const double* trc,
                                                     int* tone)
{
    if (!trc || !tone)
        return static_cast<int32_t>(vora::kErrorInvalidArgument);
    double lk;
    try {
        lk = calc_formulas::lStar(black, white);
    } catch (const twerror_exception& e) {
        return static_cast<int32_t>(e.code); // a white without luminance
    }
    // Adds 1 / (4 * param) to the black's L*; 0.03 adds about 8.33. The next step turns the sum
    // back into luminance, by the cube above 6/29 and linearly below.
    const double f = (1.0 / (4.0 * g_subdueGrayColorParam) + lk + 16.0) / 116.0;
    const double threshold =
        f > 6.0 / 29.0 ? white.Y * f * f * f : white.Y * (116.0 * f - 16.0) * 0.0011070564598794539;
    // trc must hold 1024 entries for kind 1 and 256 for any other kind.
    const int n = lutKind == 1 ? 1024 : 256;
    for (int i = 0; i < n; ++i) {
        if (trc[i] * (white.Y - black.Y) + black.Y >= threshold) {
            *tone = i;
            return 0;
        }
    }
    *tone = 12;
    return 0;
}

} // extern "C"
