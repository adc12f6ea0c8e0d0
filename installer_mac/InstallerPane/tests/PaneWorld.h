// A private root for the installer pane: its file system, recorded workspace and alerts, and a chosen system version.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AlertPort.h"
#include "EnglishTexts.h"
#include "InstallOptionPane.h"
#include "LinuxFileSystem.h"
#include "SystemVersionPort.h"
#include "WorkspacePort.h"
#include "twqz_test/TempDir.h"

struct Alert {
    std::string title, message, button;
};

// Plays three ports itself, so that a test can set what they answer and read back what they were
// asked.
class PaneWorld : public WorkspacePort, public AlertPort, public SystemVersionPort {
public:
    PaneWorld() : files_(dir_.path(), "/home/user/") {}

    std::vector<std::string> mountedLocalVolumePaths() override { return volumes; }
    bool openFile(const std::string& path) override
    {
        opened.push_back(path);
        return true;
    }
    int run(const std::string& title, const std::string& message, const std::string& button) override
    {
        alerts.push_back({title, message, button});
        // The same answer as TerminalAlert gives: the only button was taken.
        return 1;
    }
    unsigned version() override { return systemVersion; }

    // A file at a path of the private root (folders made on the way).
    void put(const std::string& path, const std::string& content = "x")
    {
        const std::string real = dir_.path() + path;
        std::string folder = real.substr(0, real.find_last_of('/'));
        std::string made;
        std::stringstream parts(folder);
        // Builds the path one part at a time, as mkdir makes a single level. A folder that already
        // exists makes mkdir fail, which is ignored.
        for (std::string part; std::getline(parts, part, '/');) {
            made += "/" + part;
            ::mkdir(made.c_str(), 0755);
        }
        std::ofstream(real) << content;
    }
    std::string read(const std::string& path)
    {
        // A missing file reads as an empty string, so a test that must tell the two apart calls
        // exists as well.
        std::ifstream in(dir_.path() + path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool exists(const std::string& path) { return files_.exists(path); }
    std::string real(const std::string& path) const { return dir_.path() + path; }

    // The pane's ports refer to this world, which must therefore outlive it.
    InstallOptionPane pane(std::ostream& log)
    {
        return InstallOptionPane(ports(), kOptions, "/opt/twqz/bin/twqz_ovcore", log);
    }
    PanePorts ports() { return PanePorts{files_, *this, *this, texts_, *this, "/home/user/"}; }

    static constexpr const char* kOptions = "/var/lib/VORA/Tintwise QZ/";

    std::vector<std::string> volumes = {"/"};
    std::vector<std::string> opened;
    std::vector<Alert> alerts;
    // Above 0x105F, so no warnings appear unless a test lowers it.
    unsigned systemVersion = 0x1060;

private:
    // Declared before files_, whose constructor takes the folder's path: members are initialised
    // in this order.
    twqz_test::TempDir dir_;
    LinuxFileSystem files_;
    EnglishTexts texts_;
};
