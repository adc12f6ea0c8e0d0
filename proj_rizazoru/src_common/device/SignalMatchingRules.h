// The rules that say whether a monitor's input signal suits its colour mode (the watch and the plug-in link these).
#pragma once

#include <string>

// Each rule answers whether its pair of values matches. They live in the agent library, which the
// plug-in links, so both signal checks use the one definition.

// Range extension 1 wants an input range other than 1, 2 one other than 0; others always match.
bool checkRangeExtensionMatching(int rangeExtension, int inputRange);
// "PQ" and "HLG" need more than 8 bits (neither 6 nor 8); every other name matches.
bool checkColorDepthMatching(const std::string& eotfName, int bitDepth);
// An unknown EOTF (-1) always matches; "HLG" needs 3, "PQ" 2, any other name neither.
bool checkEOTFMatching(const std::string& eotfName, int eotf);
