/*
 * Decides whether an input signal's range, bit depth and EOTF suit a colour mode. The three rules
 * share no state, and a value without a rule of its own counts as a match.
 */
#include "device/SignalMatchingRules.h"

namespace {

constexpr int kEOTFUnknown = -1;
constexpr int kEOTFPQ = 2;
constexpr int kEOTFHLG = 3;

bool isHDRName(const std::string& name) { return name == "PQ" || name == "HLG"; }

} // namespace

bool checkRangeExtensionMatching(int rangeExtension, int inputRange)
{
    switch (rangeExtension) {
    case 1: return inputRange != 1;
    case 2: return inputRange != 0;
    default: return true;
    }
}

bool checkColorDepthMatching(const std::string& eotfName, int bitDepth)
{
    if (!isHDRName(eotfName))
        return true;
    return bitDepth != 6 && bitDepth != 8;
}

bool checkEOTFMatching(const std::string& eotfName, int eotf)
{
    // Tested first, so an unknown EOTF passes even for HLG or PQ.
    if (eotf == kEOTFUnknown)
        return true;
    if (eotfName == "HLG")
        return eotf == kEOTFHLG;
    if (eotfName == "PQ")
        return eotf == kEOTFPQ;
    return eotf != kEOTFPQ && eotf != kEOTFHLG;
}
