// Tone curves of the standards and the L* curve, as relative output per relative input.
#pragma once

namespace huecalc {
namespace tone {

// Relative output 0..1 of the standard's curve at input level v (0..1);
// returns false for an index without a curve.
bool standardCurve(int standard, double v, double* out);

// Relative output of the curve linear in L* between the two luminances.
double lstar(double v, double whiteY, double blackY);

} // namespace tone
} // namespace huecalc
