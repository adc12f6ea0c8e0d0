// Shared calibration arithmetic: range clamping, the panel's XYZ-to-RGB matrix, CIE L* tone curves, offset LUTs.
#pragma once

#include <vector>

#include "huecalc/ColourRecords.h"
#include "twbase/MatrixTmp.h"

// upper when value > upper, else lower when lower > value, else value.
double RoundToRange(double value, double upper, double lower);
int RoundToRange(int value, int upper, int lower);

// Inverse of the primaries' XYZ columns scaled so the white's Y is reached
// when the three primaries add up. Throws twerror_exception TWCode::kColourCalculation when
// the primaries' Y add up to 0 or their matrix is singular.
matrixtmp<double> CalcXYZtoRGBMatrix(colour red, colour green, colour blue, colour white);

// CIE L* tone curve between the black and white luminances, relative to the
// black..white range: entry 0 is 0, the last entry is 1. The vector form
// appends 256 values. Throws twerror_exception vora::kErrorInvalidArgument when the range is
// empty or not finite.
void CalcLStarTRC(double white, double black, std::vector<double>& out);
void CalcLStarTRC(double white, double black, double (*out)[256]);
void CalcLStarTRC(double white, double black, double (*out)[1024]);

// Appends trc_i * (1 - offset) + offset for every value of trc.
void CalcLUTWithOffsetAndTRC(double offset, std::vector<double> trc, std::vector<double>& out);

// The L* curve for (white, black) lifted onto the first entry of lut.
void RecalcLStarLUT(double white, double black, const double (*lut)[256], double (*out)[256]);
void RecalcLStarLUT(double white, double black, const double (*lut)[1024], double (*out)[1024]);
