// Colour arithmetic of the calibration steps: D50 white, colour difference, matrices of measured primaries.
#pragma once

#include "huecalc/ColourRecords.h"
#include "twbase/MatrixTmp.h"

// D50 white of luminance Y with its chromaticity.
colour ColourD50(double Y);
// CIE 1976 colour difference, both colours taken against the D50 white of Y = 100.
// NaN when it cannot be computed, so a precision check never passes on it.
double CIEDeltaE(const colour& a, const colour& b);
matrixtmp<double> IdentityMatrix();
// XYZ-to-RGB drive matrix of the measured primaries, scaled so their luminances add up
// to the white's; throws MCCode::NoColourMatrix when they give no usable matrix.
matrixtmp<double> MCXYZtoRGBMatrix(const PrimaryColours& primaries);
