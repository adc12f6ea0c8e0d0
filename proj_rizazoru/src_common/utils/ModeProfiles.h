// A monitor's display profile per colour mode in the profile folder, and the copy of the current mode's that its
// display uses.
#pragma once

#include <string>
#include <vector>

#include "data/ResultCodes.h"
#include "tw/CalibrationModeResult.h"
#include "tw/ColorModeSettings.h"
#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {

// What became of a monitor's profile files as a whole.
enum ProfileFolderResult : int {
    ProfileFolderDone = 0,
    // The profile folder is missing, no folder, or could not be listed or pruned.
    ProfileFolderUnusable = 1,
};

// Writes "product(serial)_TW_<mode>.icc" for each mode 0 .. n-1 that has settings, a profile policy,
// availability and profile data; applies the current mode's profile and deletes the monitor's
// other profile files, keeping the one in use when applying failed. Nothing for a monitor
// without a controller.
ProfileFolderResult CreateProfilesWithMonitorInfo(const std::string& serial, const std::string& product,
                                                  const tw::ColorModeSettings& settings,
                                                  const tw::CalibrationModeResult& results);

// Assigns the current colour mode's profile to the monitor's display and refreshes the copy
// "product(serial)_TW_CurrentColorMode.icc" under the description "<mode file>_Current".
ErrorCode ApplyCurrentColorModeProfile(const std::string& serial, const std::string& product);

// Deletes the monitor's profile files (file names that begin with "product(serial)_TW_") whose
// paths are not on the keep list, compared without regard to letter case.
ProfileFolderResult RemoveExisitingProfiles(const std::string& serial, const std::string& product,
                                            const std::vector<std::string>& keep);

} // namespace rizazoru
} // namespace tw
