// The toolkit's error: one 32-bit result code, 0 when there is none.
#pragma once

#include <cstdint>
#include <exception>

#include "ozk/ozk.h"

namespace ozk {

class Error : public std::exception {
public:
    explicit Error(std::int32_t code = 0) : code_(code) {}
    std::int32_t code() const { return code_; }
    const char* what() const noexcept override;

private:
    std::int32_t code_;
};

} // namespace ozk
