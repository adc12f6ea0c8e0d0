// A record value with a presence flag, so a record can tell an absent value from an empty one.
#pragma once

namespace tw {

template <typename T>
struct property {
    T value{};
    bool present = false;
};

} // namespace tw
