// The world a new user gets: two displays, a model with and one without a built-in sensor, a colorimeter.
#pragma once

#include <string>

namespace twqz::sim {

class DefaultWorld {
public:
    static const std::string& xml();
};

} // namespace twqz::sim
