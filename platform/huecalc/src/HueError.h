// Exception carrying the result code that an exported function hands back.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace huecalc {

class HueError : public std::runtime_error {
public:
    HueError(int32_t code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int32_t code() const { return code_; }

private:
    int32_t code_;
};

} // namespace huecalc
