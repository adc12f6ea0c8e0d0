// The colour-matrix round of the gamut adjustment (its chromaticity-plane geometry is in chromaticity_geometry.h).
#pragma once

#include <cstdint>

#include "chromaticity_geometry.h"
#include "huecalc/ColourRecords.h"
#include "twbase/MatrixTmp.h"

// One colour-matrix round for the primary in `column` (0 red, 1 green, 2 blue):
// true when within tolerance. Otherwise moves that column and rescales the
// matrix so every row sums to 1. Throws twerror_exception TWCode::kColourCalculation for
// degenerate primaries or a singular updated matrix (the matrix then holds
// the moved column), vora::kErrorInvalidArgument for a bad column or non-finite result.
bool GamutCalibration(colour target, colour measured, colour red, colour green, colour blue, colour white,
                      double tolerance, int column, matrixtmp<double>* matrix);
