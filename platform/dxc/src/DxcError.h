// A failure inside the library that carries the result code its exported function answers.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace twqz::dxc {

class DxcError : public std::runtime_error {
public:
    DxcError(std::int32_t code, const std::string& message) : std::runtime_error(message), code_(code) {}
    std::int32_t code() const { return code_; }

private:
    std::int32_t code_;
};

} // namespace twqz::dxc
