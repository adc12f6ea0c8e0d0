// What the installer pane asks of the user's workspace: the mounted local volumes and opening the application.
#pragma once

#include <string>
#include <vector>

class WorkspacePort {
public:
    virtual ~WorkspacePort() = default;
    virtual std::vector<std::string> mountedLocalVolumePaths() = 0;
    // Starts the application at that path; false when it could not.
    virtual bool openFile(const std::string& path) = 0;
};
