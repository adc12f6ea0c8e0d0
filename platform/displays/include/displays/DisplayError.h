// The one exception of the display services: unknown display, refused table, failed query.
#pragma once

#include <stdexcept>
#include <string>

namespace twqz::displays {

class DisplayError : public std::runtime_error {
public:
    explicit DisplayError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace twqz::displays
