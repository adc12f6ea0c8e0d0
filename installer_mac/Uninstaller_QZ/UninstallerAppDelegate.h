// The uninstaller in a terminal: its message and the Uninstall / Cancel choice; Uninstall runs the package's
// uninstall script with administrator rights and quits once the script has written its first line.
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

    // Shows the window's texts, then answers choices until the program should end. 0 always: a refusal or a
    // failed start only shows the choice again.
    int run();

    void applicationDidFinishLaunching();
    void clickCancelButton() { terminated_ = true; }
    void clickUninstallButton();
    bool terminated() const { return terminated_; }

    // The script's first line is read up to this many characters.
    static const int kFirstLineMax = 127;

private:
    void showChoice();

    TextsPort& texts_;
    AuthoriserPort& authoriser_;
    std::string script_;
    std::istream& in_;
    std::ostream& out_;
    bool terminated_ = false;
};
