// Display ICC profiles from profile records: the tone curves of the targets and the whole profile file.
#pragma once

#include "huecalc/ColourRecords.h"
#include "tw/ProfileData.h"
#include "twcommon/IccProfTRC.h"

namespace tw {

// The relative level (0 at step 0, 1 at step == steps) whose luminance between blackY and whiteY
// lies at that step of a scale linear in CIE L*.
double GetLStarGrayLevel(double whiteY, double blackY, int step, int steps);

namespace profile {

// Writes the display profile of the two records (XML texts) to outputPath: 0 when written, else
// an IccProfError code (5 unusable input) or 1; no file is written on failure. hlgSystemGamma > 0
// adds the 33 x 33 x 33 HLG tables; tenBitLut selects 1024-entry tables.
int CreateICCProfile(const char* profileDataXml, const char* profilePolicyXml, const char* outputPath,
                     double hlgSystemGamma, bool tenBitLut);

// One channel's curve from its target; reflectBlack 1 lifts the curve's zero to blackY / whiteY.
// Throws IccProfError 5 for a curve that does not fit the kind.
void GetIccProfTRCFromTargetCurve(tw::ProfileData::target_curve curve, double whiteY, double blackY,
                                  signed char reflectBlack, tw::ProfileTRCType kind, bool tenBitLut,
                                  tw::IccProfTRC* out);

} // namespace profile
} // namespace tw
