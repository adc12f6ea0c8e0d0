/*
 * Corrects one column of the colour matrix per call, from the measured colour of one primary. The
 * XYZ error is converted to RGB shares, a damped part of it is added to the chosen column, and all
 * columns are then rescaled together. A caller repeats this with fresh measurements until it
 * returns true.
 */
#include "calibration/AGamutCalibration.h"

#include <algorithm>

#include "TWResultCodes.h"
#include "calibration/ACalibrationUtil.h"
#include "calibration/CalcChecks.h"
#include "calibration/ColourFormulas.h"

bool GamutCalibration(colour target, colour measured, colour red, colour green, colour blue, colour white,
                      double tolerance, int column, matrixtmp<double>* matrix)
{
    // Checked first, because the column is later used as an index into the nine entries.
    if (column < 0 || column > 2)
        throw twerror_exception(vora::kErrorInvalidArgument);
    const double dE = calc_formulas::deltaE76(target, measured);
    if (tolerance > dE)
        return true;

    const double e[3] = {target.X - measured.X, target.Y - measured.Y, target.Z - measured.Z};
    // NaN as the start value makes the finite check throw if the copy delivers nothing.
    double d[3] = {NAN, NAN, NAN};
    (CalcXYZtoRGBMatrix(red, green, blue, white) * matrixtmp<double>(e, 3, 1)).copyToArray(d, 3);
    calc_checks::requireFinite({d[0], d[1], d[2]});

    double m[9];
    if (!matrix->copyToArray(m, 9))
        throw twerror_exception(vora::kErrorInvalidArgument);
    calc_checks::requireFinite({m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]});
    for (int i = 0; i < 3; ++i)
        m[i * 3 + column] = std::max(0.0, m[i * 3 + column] + 0.7 * d[i]);
    *matrix = matrixtmp<double>(m, 3, 3);

    // Solves matrix * s = (1, 1, 1) and multiplies column j by s[j], which makes each row sum to
    // 1. A diagonal of 0.5, 1, 2 gives s = 2, 1, 0.5 and thus the identity.
    const double ones[3] = {1.0, 1.0, 1.0};
    double s[3] = {NAN, NAN, NAN};
    try {
        (~*matrix * matrixtmp<double>(ones, 3, 1)).copyToArray(s, 3);
    } catch (const twerror_exception&) {
        throw twerror_exception(TWCode::kColourCalculation);
    }
    double scaled[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            scaled[i * 3 + j] = m[i * 3 + j] * s[j];
    calc_checks::requireFinite(
        {scaled[0], scaled[1], scaled[2], scaled[3], scaled[4], scaled[5], scaled[6], scaled[7], scaled[8]});
    *matrix = matrixtmp<double>(scaled, 3, 3);
    return false;
}
