// InstallOptionPaneQZ: the package set-up's step after its question. Records the update-check answer as
// InstallOption.xml, warns about other copies on old systems and starts the installed application.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "EnglishTexts.h"
#include "EnvironmentSystemVersion.h"
#include "InstallOptionPane.h"
#include "LinuxFileSystem.h"
#include "LinuxWorkspace.h"
#include "TerminalAlert.h"

namespace {

// Only an absolute path is taken from the environment; an unset, empty or relative value falls
// back to otherwise.
std::string environment(const char* name, const std::string& otherwise)
{
    const char* v = std::getenv(name);
    return v && *v == '/' ? std::string(v) : otherwise;
}

std::string executableFolder()
{
    char path[PATH_MAX] = {0};
    // readlink writes no terminating zero, so the string below is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    std::string p(path, static_cast<std::size_t>(n));
    // "/opt/twqz/bin/InstallOptionPaneQZ" gives "/opt/twqz/bin", the folder in which main looks
    // for the core host.
    return p.substr(0, p.find_last_of('/'));
}

int usage()
{
    std::cerr << "usage: InstallOptionPaneQZ --check-update=true|false\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool checkUpdate = true;
    // An unknown argument ends the program with status 2 before the pane is built or anything is
    // changed. When the option is repeated, the last one wins.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check-update=true") == 0)
            checkUpdate = true;
        else if (std::strcmp(argv[i], "--check-update=false") == 0)
            checkUpdate = false;
        else
            return usage();
    }
    // TWQZ_HOME goes before HOME, and "/root" is the last resort, so home is not empty when back()
    // is called.
    std::string home = environment("TWQZ_HOME", environment("HOME", "/root"));
    if (home.back() != '/')
        home += "/";
    const std::string options = environment("TWQZ_COMMON_DATA_DIR", "/var/lib") + "/VORA/Tintwise QZ/";

    // The pane's ports are references to these objects, so they are declared before it and
    // destroyed after it.
    LinuxFileSystem files("/", home);
    LinuxWorkspace workspace("/proc/self/mounts", std::cout);
    TerminalAlert alert(std::cout);
    EnglishTexts texts;
    EnvironmentSystemVersion system;
    InstallOptionPane pane(PanePorts{files, workspace, alert, texts, system, home}, options,
                           executableFolder() + "/twqz_ovcore", std::cerr);
    pane.awakeFromNib();
    std::cout << pane.title() << ": " << pane.message() << "\n";
    pane.didEnterPane();
    // The answer is set between entering and leaving: awakeFromNib comes first and leaves the
    // choice on, and didExitPane acts on whatever is set by then.
    pane.setCheckUpdate(checkUpdate);
    pane.didExitPane();
    return 0;
}
