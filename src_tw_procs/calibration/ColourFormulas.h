// The few colour-arithmetic library formulas the calibration steps use, in one place.
#pragma once

#include "huecalc/ColourRecords.h"

namespace calc_formulas {

// CIE 1976 delta E*ab between target and measured against the D50 white of Y = 100.
double deltaE76(const colour& target, const colour& measured);

// CIE 1976 L* of sample's XYZ against white's XYZ.
double lStar(const colour& sample, const colour& white);

// Fills x, y from X, Y, Z.
void fillXy(colour& c);

// Fills X, Z from Y, x, y.
void fillXZ(colour& c);

} // namespace calc_formulas
