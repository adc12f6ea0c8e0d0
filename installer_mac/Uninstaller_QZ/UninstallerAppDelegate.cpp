#include "UninstallerAppDelegate.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <utility>

#include "AuthoriserPort.h"
#include "TextsPort.h"
#include "UninstallScript.h"

namespace {

std::string lowered(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Trailing white space goes too, so "U \r" becomes "u". Leading spaces stay: " u" matches
    // nothing and the choice is shown again.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.pop_back();
    return s;
}

} // namespace

UninstallerAppDelegate::UninstallerAppDelegate(TextsPort& texts, AuthoriserPort& authoriser, std::string script,
                                               std::istream& in, std::ostream& out)
    : texts_(texts), authoriser_(authoriser), script_(std::move(script)), in_(in), out_(out)
{
}

void UninstallerAppDelegate::applicationDidFinishLaunching() { out_ << texts_.text("MessageInitial") << "\n\n"; }

void UninstallerAppDelegate::showChoice()
{
    out_ << "[U] " << texts_.text("Uninstall") << "    [C] " << texts_.text("Cancel") << "\n> " << std::flush;
}

int UninstallerAppDelegate::run()
{
    applicationDidFinishLaunching();
    while (!terminated_) {
        showChoice();
        std::string line;
        // The end of input closes the window.
        if (!std::getline(in_, line)) {
            clickCancelButton();
            break;
        }
        const std::string choice = lowered(line);
        if (choice == "u" || choice == lowered(texts_.text("Uninstall")))
            clickUninstallButton();
        else if (choice == "c" || choice == lowered(texts_.text("Cancel")))
            clickCancelButton();
    }
    out_ << std::flush;
    return result_;
}

void UninstallerAppDelegate::clickUninstallButton()
{
    // Only the installed package's own script is ever given administrator rights.
    std::string reason;
    if (!UninstallScript::trusted(script_, &reason)) {
        out_ << "Nothing was run: " << reason << ".\n";
        return;
    }
    if (!authoriser_.create())
        return;
    if (!authoriser_.copyRights("system.privilege.admin", script_)) {
        authoriser_.free();
        return;
    }
    // The descriptor belongs to this method, which closes it after the last read. A negative value
    // means there is no output to read and no script to wait for.
    const int output = authoriser_.executeWithPrivileges(script_);
    if (output < 0) {
        authoriser_.free();
        return;
    }
    // To its end: the script goes on removing after its first line, and a closed pipe would kill it midway.
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(output, buffer, sizeof buffer);
        // A signal that interrupts the read is not the end of the output, so the read is tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out_.write(buffer, n).flush();
    }
    ::close(output);
    // Asked only once the output has ended. Anything but 0 counts as a failure, a negative status
    // being an end that is not known.
    const int status = authoriser_.wait();
    authoriser_.free();
    if (status == 0) {
        out_ << "Tintwise QZ was removed.\n";
    } else {
        out_ << "The removal failed: ";
        if (status < 0)
            out_ << "how the uninstall script ended is not known.\n";
        else
            out_ << "the uninstall script ended with status " << status << ".\n";
        result_ = 1;
    }
    terminated_ = true;
}
