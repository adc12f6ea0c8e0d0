// Tone-curve arithmetic of the calibration steps: target curves, resampling, offsets, clipping.
#pragma once

#include <vector>

#include "MCTarget.h"
#include "huecalc/ColourRecords.h"

// Clipping marker written into a LUT for the luminance warning.
constexpr double kMCLUTClippingMarker = 32768.0;

// Fills trc (its size kept) with a curve linear in CIE L* from black to white.
void MCCalcLStarTRC(double whiteY, double blackY, std::vector<double>& trc);
// Fills trc (its size kept) with the target curve; a table curve without a table throws MCCode::Missing.
void MCCalcTargetTRC(const MCTarget::Gamma& gamma, double whiteY, double blackY, std::vector<double>& trc);
void MCCalcTargetRGBTRC(const MCTarget::RGBGamma& gamma, double whiteY, double blackY, std::vector<double>& red,
                        std::vector<double>& green, std::vector<double>& blue);
// Resamples a table to n entries.
std::vector<double> MCConvertLUT(const std::vector<double>& in, size_t n);
// lut[i] = trc[i] * (1 - offset) + offset.
void MCCalcLUTWithOffsetAndTRC(double offset, const std::vector<double>& trc, std::vector<double>& lut);
// The lowest LUT level worth adjusting in the gray balance.
unsigned MCSubdueGrayColorLowestTone(const colour& white, const colour& black, const std::vector<double>& trc,
                                     const std::vector<unsigned>& tones, double minimumY);
// Marks a trailing run of at least two saturated values (but not the whole table) as clipped.
void MCApplyLUTClipping(std::vector<double>& lut);
