// One monitor's identity: its serial and product, ordered by the two texts joined.
#pragma once

#include <string>

#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

struct monitor_t {
    std::string serial;  // at most 8 characters
    std::string product; // at most 16 characters

    // Byte-wise order of serial + product, so "AB" + "CDE" and "ABC" + "DE" are equivalent.
    bool operator<(const monitor_t& other) const { return serial + product < other.serial + other.product; }
};

} // namespace tw::rizazoru::device
