/*
 * Maps setting names and numbers to the codes of the monitor-control library, and some numbers
 * back. Names are searched in constant tables, while numeric values go through range checks and
 * simple arithmetic. Unknown input raises no exception: it gives zero, or kDeviceFailure from
 * GetHLGSystemGammaEnum. The functions keep no state, so they can be called in any order.
 */
#include "device/CodeTables.h"

#include <cmath>
#include <utility>

#include "device/DeviceResultCodes.h"

namespace tw::rizazoru::device {
namespace {

using NameCode = std::pair<const char*, std::int32_t>;

// The table size is deduced from the array, so a new row needs no count to be updated. The search
// is linear and the first match wins.
template <std::size_t N>
std::int32_t lookUp(const NameCode (&table)[N], const std::string& name)
{
    for (const NameCode& entry : table)
        if (name == entry.first)
            return entry.second;
    return 0;
}

const NameCode kColorTemperatures[] = {
    {"Adobe RGB", DXC_CT_ADOBE_RGB},
    {"sRGB", DXC_CT_SRGB},
    {"EBU", DXC_CT_EBU},
    {"REC709", DXC_CT_REC709},
    {"REC1886", DXC_CT_REC1886},
    {"SMPTE-C", DXC_CT_SMPTEC},
    {"DCI", DXC_CT_DCI},
    {"REC2020", DXC_CT_REC2020},
    {"D50", DXC_CT_D50},
    {"D65", DXC_CT_D65},
    {"Native", DXC_CT_NATIVE},
    {"User", DXC_CT_USER},
    {"Standard", DXC_CT_STANDARD},
};

const NameCode kGammas[] = {
    {"Adobe RGB", DXC_GAMMA_ADOBE_RGB},
    {"sRGB", DXC_GAMMA_SRGB},
    {"EBU", DXC_GAMMA_EBU},
    {"REC709", DXC_GAMMA_REC709},
    {"REC1886", DXC_GAMMA_REC1886},
    {"SMPTE-C", DXC_GAMMA_SMPTEC},
    {"DCI", DXC_GAMMA_DCI},
    {"Paper", DXC_GAMMA_PAPER},
    {"REC2020", DXC_GAMMA_REC2020},
    {"User", DXC_GAMMA_USER},
    {"Standard", DXC_GAMMA_STANDARD},
    {"HLG", DXC_GAMMA_HLG},
};

const NameCode kPQClippings[] = {
    {"PQ_300", DXC_GAMMA_PQ300},   {"PQ_500", DXC_GAMMA_PQ500},     {"PQ_1000", DXC_GAMMA_PQ1000},
    {"PQ_4000", DXC_GAMMA_PQ4000}, {"PQ_10000", DXC_GAMMA_PQ10000},
};

const NameCode kGamuts[] = {
    {"Native", DXC_GAMUT_NATIVE},   {"Adobe RGB", DXC_GAMUT_ADOBE_RGB},
    {"sRGB", DXC_GAMUT_SRGB},       {"EBU", DXC_GAMUT_EBU},
    {"REC709", DXC_GAMUT_REC709},   {"REC1886", DXC_GAMUT_REC1886},
    {"SMPTE-C", DXC_GAMUT_SMPTEC},  {"DCI", DXC_GAMUT_DCI},
    {"REC2020", DXC_GAMUT_REC2020},
};

constexpr unsigned kHLGGammaCount = 6; // 1.0 to 1.5 in tenths

} // namespace

std::int32_t ColorTemperatureIndexFromString(const std::string& name) { return lookUp(kColorTemperatures, name); }

std::int32_t GammaIndexFromString(const std::string& name, const std::string& clipping)
{
    // "PQ" has no row of its own in kGammas; the clipping text chooses the code, so "PQ_1000"
    // gives DXC_GAMMA_PQ1000 and an unknown text gives 0.
    if (name == "PQ")
        return lookUp(kPQClippings, clipping);
    return lookUp(kGammas, name);
}

std::int32_t GamutIndexFromString(const std::string& name) { return lookUp(kGamuts, name); }

DxCtrlKeyLockState KeyLockStateFromValue(const unsigned& value) { return value == 1 || value == 2 ? value : 0; }

// This index runs one below the enum in the next function: gamma 2.2 is index 8 here and value 9
// there.
double GammaFromSelfCalibrationGammaIndex(const unsigned& index) { return index <= 13 ? (index + 14) / 10.0 : 0.0; }

double GammaFromSelfCalibrationGammaEnum(const unsigned& value)
{
    // One decimal, as the table writes the gammas.
    return value >= 1 && value <= 17 ? (13 + value) / 10.0 : 0.0;
}

DxCtrlHLGSystemGamma GetHLGSystemGammaEnum(const unsigned& hundredths)
{
    // 120 becomes (120 - 100) / 10 = 2. 125 fails the remainder test, and 160 would become 6, one
    // past the last code.
    if (hundredths < 100 || hundredths % 10 != 0 || (hundredths - 100) / 10 >= kHLGGammaCount)
        return kDeviceFailure;
    return static_cast<DxCtrlHLGSystemGamma>((hundredths - 100) / 10);
}

int GetHLGSystemGammaValue(const DxCtrlHLGSystemGamma& value)
{
    // Code 2 gives 120. The 0 for an unknown code cannot be mistaken for a gamma, as the lowest is
    // 100.
    if (value < 0 || static_cast<unsigned>(value) >= kHLGGammaCount)
        return 0;
    return 100 + 10 * value;
}

// Knows only three curve types: "LStar" is accepted here but not by GammaIndexFromString, while
// names such as "sRGB" give 0.
std::int32_t GetGammaEnumSelfV5(const tw::TargetSetting::gamma_t::gamma_color& curve, const std::string& clipping)
{
    if (curve.Type == "LStar")
        return DXC_GAMMA_LSTAR;
    if (curve.Type == "PQ")
        return lookUp(kPQClippings, clipping);
    if (curve.Type == "HLG")
        return DXC_GAMMA_HLG;
    return 0;
}

} // namespace tw::rizazoru::device
