// The installer pane's search for other copies of the application, and the two warnings that list them.
#pragma once

#include <string>
#include <vector>

class AlertPort;
class FileSystemPort;
class SystemVersionPort;
class TextsPort;
class WorkspacePort;

// Everything the searches and warnings use.
struct PanePorts {
    FileSystemPort& files;
    WorkspacePort& workspace;
    AlertPort& alert;
    TextsPort& texts;
    SystemVersionPort& system;
    // The user's home folder, ending in "/"; its Trash is ".local/share/Trash/files/" below it.
    std::string home;
};

std::vector<std::string> GetContentsOfDirectoryAtPath(PanePorts& ports, const std::string& path);
// Every path at which an item of that name exists in the folder (ending in "/") or below it; application
// bundles (".app" folders) are not entered.
std::vector<std::string> GetFileExistsPathsUnderPath(PanePorts& ports, const std::string& folder,
                                                     const std::string& name);
// The other-volume warning: 0 without a window when no other volume's Applications folder holds a copy.
int CheckOtherVolumeApplication(PanePorts& ports, const std::string& name);
// The stray-copy warning over the usual download and trash folders: 0 without a window when none holds a copy.
int CheckLaunchVolumeApplication(PanePorts& ports, const std::string& name);
