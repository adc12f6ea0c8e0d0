// An alert written to a terminal as plain text: its title, its message and its one button.
#pragma once

#include <ostream>

#include "AlertPort.h"

class TerminalAlert : public AlertPort {
public:
    explicit TerminalAlert(std::ostream& out) : out_(out) {}
    int run(const std::string& title, const std::string& message, const std::string& button) override;

private:
    std::ostream& out_;
};
