// Uninstaller: removes the installed package, with administrator rights asked of the user through polkit.
#include <unistd.h>

#include <climits>
#include <csignal>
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
    // A closed terminal must not end the uninstaller while the script it reads from is still removing.
    std::signal(SIGPIPE, SIG_IGN);
    // TWQZ_PKEXEC names another authorising program, as where no polkit agent runs; only for root, who has the
    // rights already, so no other user's environment can choose what asks for the password.
    const char* pkexec = ::getuid() == 0 && ::geteuid() == 0 ? std::getenv("TWQZ_PKEXEC") : nullptr;
    PkexecAuthoriser authoriser(pkexec ? pkexec : "");
    UninstallerAppDelegate delegate(texts, authoriser, UninstallScript::besideProgram(executableFolder()), std::cin,
                                    std::cout);
    return delegate.run();
}
