// The colour utilities built the way the profile library builds them, in namespace tw.
#define COLOUR_UTILS_NAMESPACE tw
#include "calibration/colour_utils.cpp" // NOLINT(bugprone-suspicious-include): compiled again in namespace tw
