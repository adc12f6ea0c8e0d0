#include "TerminalAlert.h"

int TerminalAlert::run(const std::string& title, const std::string& message, const std::string& button)
{
    // Nobody answers a package set-up: the only button is taken.
    out_ << title << "\n" << message << "[" << button << "]\n";
    return 1;
}
