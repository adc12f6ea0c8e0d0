// The uninstaller in a terminal: its message and the Uninstall / Cancel choice; Uninstall runs the package's
// uninstall script with administrator rights, shows what it writes, and quits once it has ended.
#pragma once

#include <istream>
#include <ostream>
#include <string>

class AuthoriserPort;
class TextsPort;

class UninstallerAppDelegate {
public:
    UninstallerAppDelegate(TextsPort& texts, AuthoriserPort& authoriser, std::string script, std::istream& in,
                           std::ostream& out);

    // Shows the window's texts, then answers choices until the program should end. 0 unless the script ran and
    // failed (1): a refusal or a failed start only shows the choice again.
    int run();

    void applicationDidFinishLaunching();
    void clickCancelButton() { terminated_ = true; }
    void clickUninstallButton();
    bool terminated() const { return terminated_; }

private:
    void showChoice();

    TextsPort& texts_;
    AuthoriserPort& authoriser_;
    std::string script_;
    std::istream& in_;
    std::ostream& out_;
    bool terminated_ = false;
    int result_ = 0;
};
