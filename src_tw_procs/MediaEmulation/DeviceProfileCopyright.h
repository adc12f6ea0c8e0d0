// The copyright text every device profile the plug-in writes carries (one setting for the whole plug-in).
#pragma once

inline constexpr const char* kDeviceProfileCopyright = "Copyright Vora. All rights reserved.";
