// The plug-in's colour utilities, compiled again in namespace tw.
#define COLOUR_UTILS_NAMESPACE tw
#include "calibration/chromaticity_geometry.cpp" // NOLINT(bugprone-suspicious-include)
#include "calibration/colour_utils.cpp"          // NOLINT(bugprone-suspicious-include): one source, two namespaces
