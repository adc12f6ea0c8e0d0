// The pane's workspace on Linux: local file systems from a mounts table, and the installed core host started.
#pragma once

#include <ostream>

#include "WorkspacePort.h"

class LinuxWorkspace : public WorkspacePort {
public:
    // mounts: a table in the form of /proc/self/mounts. Without a user session the command that starts the
    // application is written to out instead.
    LinuxWorkspace(std::string mounts, std::ostream& out);

    std::vector<std::string> mountedLocalVolumePaths() override;
    bool openFile(const std::string& path) override;

    // Whether a user's desktop session runs this program (not a package set-up as root).
    static bool inUserSession();

private:
    std::string mounts_;
    std::ostream& out_;
};
