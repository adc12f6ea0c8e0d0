// Measurement of the primaries, white and black through the calibrator's own sensor.
#pragma once

#include "tseq/MCTypes.h"

class MCCalibrator;

// Whether the black is measured: always, except on the one model whose sensor cannot read a black
// patch, where only when flag is set and the target asks for a black level.
bool MCSensorCanMeasureBlack(MCCalibrator* c, bool flag);
// White (3 readings), red, green, blue (1 each) and black (3 readings, or all zero when it cannot be
// measured), each only for a non-null pointer, with a cancel check after each.
void MCSensorMeasurePrimaryColors(MCCalibrator* c, colour* red, colour* green, colour* blue, colour* white,
                                  colour* black, bool flag);
void MCSensorMeasurePrimaryColors(MCCalibrator* c, PrimaryColours* colours, bool flag);
void MCSensorMeasurePrimaryColors(MCCalibrator* c, MCGamut* gamut, bool flag);
