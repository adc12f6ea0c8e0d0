// Writing the tags of a display profile through ProfileKit: header, texts, white, colorants, tone curves.
#pragma once

#include <cstdint>
#include <string>

#include "huecalc/ColourRecords.h"
#include "profilekit/ProfileKit.h"
#include "twcommon/IccProfCreateOptionType.h"
#include "twcommon/IccProfTRC.h"

namespace tw {

// Throws code unless it is 0.
void throw_proferror(IccProfError code);

// The cprt text: the configured notice (TWQZ_PROFILE_NOTICE, else the built-in one) with its first
// "{year}" replaced by year. The text is never read as a format.
std::string ProfileNoticeText(int year);

// A new, unsaved profile with every tag written; the colours are measured XYZ in cd/m2. 0 on any
// failure, the partial profile closed.
int IccProf_CreateTWProfile(colour red, colour green, colour blue, colour white, colour black, const IccProfTRC& r,
                            const IccProfTRC& g, const IccProfTRC& b, const char* description,
                            const IccProfCreateOptionType& options);

// The channel's TRC tag (any channel above green writes blue); the ProfileKit result.
int IccProf_SetTRC(int handle, ColourName channel, const IccProfTRC& trc);
// The three TRC tags, red first; throws the first non-zero result, else 0.
int IccProf_SetTRC_RGB(int handle, const IccProfTRC& r, const IccProfTRC& g, const IccProfTRC& b);

// The colorants of a display: the measured red, green and blue scaled so that they add up to the
// white, with the black level k of the other two channels folded in (columns red, green, blue, XYZ
// row by row). Throws IccProfError 5 when the measured colorants have no inverse.
void IccProf_CalcColorants(const colour& red, const colour& green, const colour& blue, const colour& white, double k,
                           double out[9]);

} // namespace tw
