// Which paths a front end may name for the agent: only inside the agent's data folder or the user's ICC folder.
#pragma once

#include <string>
#include <vector>

class RizAzoruPaths {
public:
    // The agent's data folder with its "log" and "Adjustmentdata" folders (made when missing), and
    // the user's ICC folder.
    static std::vector<std::string> folders();
    // A file inside them: an existing regular file, or a new name in an accepted folder. No
    // symbolic link on the way.
    static bool fileAllowed(const std::string& path);
    // One of them, or a folder inside one, with no symbolic link on the way.
    static bool folderAllowed(const std::string& path);
    // Run's paths may be empty (the agent then takes its own default inside its data folder).
    static bool optionalFileAllowed(const std::string& path) { return path.empty() || fileAllowed(path); }
    static bool optionalFolderAllowed(const std::string& path) { return path.empty() || folderAllowed(path); }
};
