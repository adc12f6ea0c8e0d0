// Reading tone curves, white, primaries and luminance from display ICC profiles, and building them.
#pragma once

#include <string>

#include "huecalc/ColourRecords.h"
#include "profile/IccProfCreateOptionType.h"
#include "profile/IccProfTRC.h"
#include "profilekit/ProfileKit.h"
#include "twbase/MatrixTmp.h"

namespace vora {
class FlexByteArray;
}

// Throws a non-zero ProfileKit result as its IccProfError value.
void throw_proferror(IccProfError result);

double GetIccProfTRCOutputTone(IccProfTRC curve, double x);

// 0 when the channel's curve was read into out, 1 otherwise.
int32_t IccProf_GetTRC(int32_t handle, ColourName channel, IccProfTRC* out);

// Null colour outputs are skipped. 0 or the first failing ProfileKit result.
int32_t IccProf_GetRGBWXYZ(int32_t handle, colour* red, colour* green, colour* blue, colour* white, double* luminance,
                           double blackRed, double blackGreen, double blackBlue);

colour IccProf_CalcRGBSrcXYZ(ColourName channel, colour red, colour green, colour blue, matrixtmp<double> chad,
                             double luminance, double blackRed, double blackGreen, double blackBlue);

// The curves' outputs at 0 count as the channels' black.
int32_t IccProf_GetCalibrationTarget(int32_t handle, double* luminance, PrimaryColours* colours, IccProfTRC* red,
                                     IccProfTRC* green, IccProfTRC* blue);
// The pure colorants, without black.
int32_t IccProf_GetValidationTarget(int32_t handle, double* luminance, PrimaryColours* colours, IccProfTRC* red,
                                    IccProfTRC* green, IccProfTRC* blue);

// A new, unsaved profile; 0 when ProfileKit refused any part of it.
int32_t IccProf_CreateTWProfile(colour red, colour green, colour blue, colour white, colour black,
                                const IccProfTRC& redCurve, const IccProfTRC& greenCurve, const IccProfTRC& blueCurve,
                                const char* description, const IccProfCreateOptionType& option);

int32_t IccProf_SetTRC(int32_t handle, ColourName channel, const IccProfTRC& curve);
// Throws the first non-zero result; 0 otherwise.
int32_t IccProf_SetTRC_RGB(int32_t handle, const IccProfTRC& red, const IccProfTRC& green, const IccProfTRC& blue);

IccProfCreateOptionType IccProf_ParseProfCreateOption(vora::FlexByteArray& request);

IccProfTRC getIccProfTRC(vora::FlexByteArray& request, double whiteLuminance, double blackLuminance,
                         bool reflectBlackLevels, ProfileTRCType type);

double getLStarGrayLevel(double whiteLuminance, double blackLuminance, int step, int count);

bool isFileExist(std::string path);

// Writes (and optionally applies) the profile a request describes. path receives the written
// file on success; existed tells whether it was there before.
int32_t IccProf_WriteTWProfileFromFlexByteArray(vora::FlexByteArray& request, std::string& path, bool& existed);
// Reads the same description and writes its profile to target, a path of the caller's own;
// the description's file name and apply flag are read but not used.
int32_t IccProf_WriteTWProfileFromFlexByteArrayTo(vora::FlexByteArray& request, const std::string& target);
