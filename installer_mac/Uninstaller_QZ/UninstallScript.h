// Which uninstall script the uninstaller may run with administrator rights: the installed package's own.
#pragma once

#include <string>

class UninstallScript {
public:
    // The script of the package installed with this program: "<program folder>/../share/twqz/uninstall".
    static std::string besideProgram(const std::string& programFolder);
    // A regular file (not a link) owned by root that only root can change, named by its plain absolute path, in
    // folders that all, up to "/", belong to root and only root can change; otherwise false with the reason.
    static bool trusted(const std::string& path, std::string* reason);
};
