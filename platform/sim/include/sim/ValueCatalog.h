// The built-in table of every value family a simulated monitor can store.
#pragma once

#include <string>
#include <vector>

#include "sim/ValueFamily.h"

namespace twqz::sim {

class ValueCatalog {
public:
    // Every family, in declaration order.
    static const std::vector<ValueFamily>& all();
    // The family of that name, or nullptr.
    static const ValueFamily* find(const std::string& name);
};

} // namespace twqz::sim
