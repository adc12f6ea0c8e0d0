// A modal message with one button, shown to the person installing.
#pragma once

#include <string>

class AlertPort {
public:
    virtual ~AlertPort() = default;
    // The message is shown as it stands, never used as a format. The button's result (1 for the only button).
    virtual int run(const std::string& title, const std::string& message, const std::string& button) = 0;
};
