// Exported CIE colour differences.
#include "Boundary.h"
#include "Colorimetry.h"
#include "huecalc/huecalc.h"

using namespace huecalc;

extern "C" {

// Both colours are converted to L*a*b* against the same white before an output is written, so an
// error in a pointer, a colour or the white leaves all four results untouched.
int32_t Colour_cieDeltaE(colour target, colour measured, colour white, double* deltaE, double* deltaL, double* deltaC,
                         double* deltaH)
{
    return guarded([&] {
        required(deltaE, "deltaE");
        required(deltaL, "deltaL");
        required(deltaC, "deltaC");
        required(deltaH, "deltaH");
        // Argument order sets the sign: deltaL, deltaC and deltaH are measured minus target, so a
        // sample lighter than its target gives a positive deltaL.
        const cie::Difference76 d = cie::difference76(cie::labOf(target, white), cie::labOf(measured, white));
        *deltaE = d.deltaE;
        *deltaL = d.deltaL;
        *deltaC = d.deltaC;
        *deltaH = d.deltaH;
    });
}

// Swapping target and measured can change the result, because the chroma of the target alone sets
// the weights.
int32_t Colour_cieDeltaE94(colour target, colour measured, colour white, double kL, double kC, double kH,
                           double* deltaE)
{
    return guarded([&] {
        required(deltaE, "deltaE");
        // Each factor divides one term of the CIE 1994 formula, so zero must be refused along with
        // negative values.
        for (double k : {kL, kC, kH}) {
            requireFinite(k, "weighting factor");
            if (!(k > 0.0))
                badArgument("weighting factor must be positive");
        }
        *deltaE = cie::deltaE94(cie::labOf(target, white), cie::labOf(measured, white), kL, kC, kH);
    });
}

// The three parametric factors are fixed at 1, the reference conditions of CIEDE2000.
int32_t Colour_cieDeltaE2000(colour target, colour measured, colour white, double* deltaE)
{
    return guarded([&] {
        required(deltaE, "deltaE");
        const cmsCIELab t = cie::labOf(target, white);
        const cmsCIELab m = cie::labOf(measured, white);
        *deltaE = cmsCIE2000DeltaE(&t, &m, 1.0, 1.0, 1.0);
    });
}

} // extern "C"
