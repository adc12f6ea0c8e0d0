/*
 * Wraps colour-library calls so that a negative result becomes a twerror_exception with
 * vora::kErrorInvalidArgument; zero and positive results pass.
 */
#include "calibration/ColourFormulas.h"

#include "calibration/CalcChecks.h"
#include "colour_utils.h"
#include "huecalc/huecalc.h"

namespace calc_formulas {

namespace {

void require(int32_t result)
{
    if (result < 0)
        throw twerror_exception(vora::kErrorInvalidArgument);
}

} // namespace

double deltaE76(const colour& target, const colour& measured)
{
    double dE = 0, dL = 0, dC = 0, dH = 0;
    require(Colour_cieDeltaE(target, measured, Colour_D50(100.0), &dE, &dL, &dC, &dH));
    return dE;
}

double lStar(const colour& sample, const colour& white)
{
    // The conversion writes through its pointer, so a copy takes the Lab values and sample stays
    // unchanged.
    colour lab = sample;
    require(COLOUR_XYZ2Lab(&lab, white));
    return lab.L;
}

void fillXy(colour& c) { require(Colour_XYZ2xy(&c)); }

void fillXZ(colour& c) { require(Colour_Yxy2XZ(&c)); }

} // namespace calc_formulas
