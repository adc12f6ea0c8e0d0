// The one exception type of the simulated world; the stand-ins map its kind to result codes.
#pragma once

#include <stdexcept>
#include <string>

namespace twqz::sim {

class SimError : public std::runtime_error {
public:
    enum class Kind {
        NotFound,    // no such device, family or file
        Unsupported, // the model does not have the feature
        BadArgument, // wrong size, index or a value out of range
        Corrupt,     // a stored file cannot be read
        Io,          // the file system refused
        Refused,     // the device will not do it now (locked, busy)
    };

    SimError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

} // namespace twqz::sim
