// What every toolkit result carries: its error (code 0 when the value is valid).
#pragma once

#include "Error.h"

namespace ozk {

class ResultBase {
public:
    explicit ResultBase(Error error) : error_(error) {}
    const Error& error() const { return error_; }
    std::int32_t code() const { return error_.code(); }
    bool ok() const { return error_.code() >= 0; }

protected:
    Error error_;
};

// The value of operations that return nothing.
struct Void {};

} // namespace ozk
