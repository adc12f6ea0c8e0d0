// The exception of the measurement libraries: a failure carrying the result code its exported function answers.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace twqz::meterfix {

class MeterError : public std::runtime_error {
public:
    MeterError(std::int32_t code, const std::string& message) : std::runtime_error(message), code_(code) {}
    std::int32_t code() const { return code_; }

private:
    std::int32_t code_;
};

} // namespace twqz::meterfix
