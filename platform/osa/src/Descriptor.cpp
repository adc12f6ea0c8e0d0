/*
 * Holds a script value under a kind tag: the factories set the tag together with its matching
 * field, and the readers test it first, so a mismatch yields a neutral value instead of an error.
 */
#include "osa/Descriptor.h"

#include <cstdlib>

namespace twqz::osa {

Descriptor Descriptor::integer(std::int32_t value)
{
    Descriptor d;
    d.kind_ = Kind::Integer;
    d.integer_ = value;
    return d;
}

Descriptor Descriptor::text(std::string value)
{
    Descriptor d;
    d.kind_ = Kind::Text;
    d.text_ = std::move(value);
    return d;
}

Descriptor Descriptor::list(std::vector<Descriptor> items)
{
    Descriptor d;
    d.kind_ = Kind::List;
    d.items_ = std::move(items);
    return d;
}

std::int32_t Descriptor::int32Value() const
{
    if (kind_ == Kind::Integer)
        return integer_;
    if (kind_ == Kind::Text) {
        char* end = nullptr;
        const long v = std::strtol(text_.c_str(), &end, 10);
        // The whole text must be consumed: "42" gives 42, while "42a" and empty text give 0.
        return end && *end == '\0' && !text_.empty() ? static_cast<std::int32_t>(v) : 0;
    }
    return 0;
}

std::string Descriptor::stringValue() const
{
    if (kind_ == Kind::Text)
        return text_;
    if (kind_ == Kind::Integer)
        return std::to_string(integer_);
    return {};
}

Descriptor Descriptor::descriptorAtIndex(long index) const
{
    // Indexes count from 1, so index 1 reads items_[0]; 0 or size + 1 gives a default descriptor.
    if (kind_ != Kind::List || index < 1 || index > static_cast<long>(items_.size()))
        return {};
    return items_[static_cast<std::size_t>(index - 1)];
}

} // namespace twqz::osa
