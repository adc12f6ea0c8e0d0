// The failure carried inside the profile library until an exported call turns it into its code.
#pragma once

#include <stdexcept>
#include <string>

#include "profilekit/ProfileKit.h"

namespace profilekit {

class ProfileKitException : public std::runtime_error {
public:
    ProfileKitException(IccProfError code, const std::string& what) : std::runtime_error(what), code_(code) {}
    IccProfError code() const { return code_; }

private:
    IccProfError code_;
};

} // namespace profilekit
