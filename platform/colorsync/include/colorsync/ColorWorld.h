// A concatenated colour transform through a set of profiles, converting 16-bit RGB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace twqz::colorsync {

class ProfileRef;

// How a profile of a set is used.
enum class TransformTag : std::uint32_t {
    DeviceToPCS = 1,
    PCSToDevice = 2,
    PCSToPCS = 3, // through the device space and back: the profile's gamut is applied
};

struct ProfileSetEntry {
    std::uint32_t intent = 0; // ICC rendering intent
    TransformTag tag = TransformTag::DeviceToPCS;
    const ProfileRef* profile = nullptr; // null makes the concatenation fail
};

class ColorWorld {
public:
    // The set's transform, or null when a profile is missing or the profiles do not chain.
    static std::unique_ptr<ColorWorld> concatenate(const std::vector<ProfileSetEntry>& set);
    ~ColorWorld();
    ColorWorld(const ColorWorld&) = delete;
    ColorWorld& operator=(const ColorWorld&) = delete;

    // Converts `count` RGB triples in place; false leaves them unchanged.
    bool matchRGB16(std::uint16_t* rgb, std::size_t count) const;

private:
    explicit ColorWorld(void* transform) : transform_(transform) {}
    void* transform_;
};

} // namespace twqz::colorsync
