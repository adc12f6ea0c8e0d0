// A script's result value: nothing, an integer, a text or a list, read through the views callers use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace twqz::osa {

class Descriptor {
public:
    enum class Kind { None, Integer, Text, List };

    Descriptor() = default;
    static Descriptor integer(std::int32_t value);
    static Descriptor text(std::string value);
    static Descriptor list(std::vector<Descriptor> items);

    Kind kind() const { return kind_; }
    // An integer as it is, a text read as a decimal number (0 when it is none), else 0.
    std::int32_t int32Value() const;
    // A text as it is, an integer in decimal, else empty.
    std::string stringValue() const;
    // The n-th item (from 1) of a list; nothing outside it or for a value that is no list.
    Descriptor descriptorAtIndex(long index) const;
    long numberOfItems() const { return kind_ == Kind::List ? static_cast<long>(items_.size()) : 0; }

private:
    Kind kind_ = Kind::None;
    std::int32_t integer_ = 0;
    std::string text_;
    std::vector<Descriptor> items_;
};

} // namespace twqz::osa
