// The failure carried inside the emulation library until an exported call turns it into its code.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vemu {

class VemuException : public std::runtime_error {
public:
    VemuException(int32_t code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int32_t code() const { return code_; }

private:
    int32_t code_;
};

} // namespace vemu
