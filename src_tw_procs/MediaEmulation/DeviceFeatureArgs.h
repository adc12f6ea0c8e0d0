// The device features a profile request carries, read into a feature record that owns its level tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "MediaEmulation/VSUBPIXEL_DEVICE_FEATURE.h"
#include "vora/FlexByteArray.h"

class DeviceFeatureArgs {
public:
    // A level table holds at most one entry per level.
    static constexpr std::size_t kMaxLevels = 256;

    DeviceFeatureArgs() = default;
    DeviceFeatureArgs(const DeviceFeatureArgs&) = delete;
    DeviceFeatureArgs& operator=(const DeviceFeatureArgs&) = delete;

    // The primaries, the white and the black (X, Y, Z each), then four level tables of a count
    // and that many (int32 level, double value) pairs. False when a read came up short or a count
    // is negative, above kMaxLevels or more than the bytes left hold.
    bool read(vora::FlexByteArray& args);
    // Its tables point into this object, which must outlive every use of it.
    const VSUBPIXEL_DEVICE_FEATURE& feature() const { return feature_; }

private:
    VSUBPIXEL_DEVICE_FEATURE feature_{};
    std::vector<int32_t> levels_[4];
    std::vector<double> values_[4];
};
