// Uninstaller: removes the installed package, with administrator rights asked of the user through polkit.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <iostream>
#include <string>

#include "EnglishTexts.h"
#include "PkexecAuthoriser.h"
#include "UninstallScript.h"
#include "UninstallerAppDelegate.h"

namespace {

std::string executableFolder()
{
    char path[PATH_MAX] = {0};
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    std::string p(path, static_cast<std::size_t>(n));
    return p.substr(0, p.find_last_of('/'));
}

} // namespace

int main()
{
    EnglishTexts texts;
    // TWQZ_PKEXEC names another authorising program, as where no polkit agent runs.
    const char* pkexec = std::getenv("TWQZ_PKEXEC");
    PkexecAuthoriser authoriser(pkexec ? pkexec : "");
    UninstallerAppDelegate delegate(texts, authoriser, UninstallScript::besideProgram(executableFolder()), std::cin,
                                    std::cout);
    return delegate.run();
}
