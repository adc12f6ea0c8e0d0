// Folders the plug-in finds beside the host program's executable.
#pragma once

#include <string>

// The folder of the running program's executable, without a trailing "/";
// empty when it cannot be found.
std::string GetExecutableDirectory();
// The executable folder's parent followed by "/libs"; empty as above.
std::string GetStandardLibsDirectory();
// The executable folder's parent followed by "/Frameworks"; empty as above.
std::string GetStandardFrameworksDirectory();
