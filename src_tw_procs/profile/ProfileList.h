// The process-wide list of the profiles installed on the system, shared by all connections.
#pragma once

#include <vector>

#include "profile/ICCProfileInfo.h"

class ProfileList {
public:
    // Rebuilds the list when asked to or when it is empty, and gives a copy of it.
    static std::vector<ICCProfileInfo> get(bool refresh);
    // Empties the list (tests).
    static void clear();
};

// Fills the list from the system's profile folders.
void CreateProfileArrayFromSystem();
