// Black level, black balance, table interpolation and gray balance: one feedback round each.
#pragma once

#include <vector>

#include "huecalc/ColourRecords.h"
#include "twbase/MatrixTmp.h"

// Black offsets lie in [0, 0.045] and are written in `steps` levels. steps
// is the run's table size minus one (255 or 1023) for the base engine and
// the table size itself (256 or 1024) for the front-sensor engine; any
// other count throws twerror_exception vora::kErrorInvalidArgument.
constexpr double kBlackLevelMax = 0.045;
constexpr unsigned kMaxBlackLevelSteps = 1024;

// The step count of the base engine for a run with tables of lutSize entries.
unsigned BlackLevelStepsForTableSize(unsigned lutSize);

// One candidate black luminance.
struct targetYPair {
    double Y;
    bool negative; // needs a negative amount of a channel
};

// Ascending Y.
bool Y_asc(const targetYPair& a, const targetYPair& b);

unsigned LutValueToBlackLevel(double value, unsigned steps);
double BlackLevelToLutValue(unsigned level, unsigned steps);

// Y of the black moved to chromaticity (x, y) by adding the two primaries
// other than fixedChannel (0 red, 1 green, else blue). Throws
// twerror_exception TWCode::kColourCalculation when those primaries cannot reach (x, y).
double CalcTargetBlackYWithNoChangeOfOneColor(double x, double y, colour red, colour green, colour blue, colour black,
                                              int fixedChannel, bool* negative);

// Target black of chromaticity (x, y), at least minimumY when minimumY >= 0.
colour RecalcTargetBlackXYZ(double x, double y, double minimumY, colour red, colour green, colour blue, colour black);

// One black-level round on the common offset *value; true when done.
bool BlackLevelCalibration(double targetY, double measuredY, double slope, double tolerance, unsigned steps,
                           double* value);

// One black-balance round on the three offsets; true when done.
bool BlackBalanceCalibration(colour targetBlack, colour measuredBlack, colour red, colour green, colour blue,
                             colour white, double tolerance, bool quantise, unsigned steps, double* redOffset,
                             double* greenOffset, double* blueOffset);

// Interpolates table between consecutive anchors, linear in x (the tone
// targets). Throws twerror_exception vora::kErrorInvalidArgument, table unchanged, for an
// anchor outside the tables or a result that is not finite.
void FillLUT(std::vector<unsigned> anchors, std::vector<double> x, std::vector<double>& table);
void FillLUT(std::vector<unsigned> anchors, const double (*x)[256], double (*table)[256]);

// One gray-balance round at tone index; true when done. No table changes
// when it throws.
bool GrayBalanceCalibration(unsigned tone, colour measured, const std::vector<unsigned>& anchors, colour red,
                            colour green, colour blue, colour white, colour black, std::vector<double> toneTargets,
                            double lowToneTolerance, double highToneTolerance, matrixtmp<double> colourMatrix,
                            std::vector<double>* redTable, std::vector<double>* greenTable,
                            std::vector<double>* blueTable);
bool GrayBalanceCalibration(unsigned tone, colour measured, const std::vector<unsigned>& anchors, colour red,
                            colour green, colour blue, colour white, colour black, const double (*toneTargets)[256],
                            double lowToneTolerance, double highToneTolerance, matrixtmp<double> colourMatrix,
                            double (*redTable)[256], double (*greenTable)[256], double (*blueTable)[256]);
