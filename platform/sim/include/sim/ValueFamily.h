// The declaration of one kind of value a monitor stores: its type, scope, size, range and default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace twqz::sim {

enum class ValueKind {
    Int,   // integral numbers (signed or unsigned 32-bit markers alike)
    Real,  // doubles
    Bytes, // an opaque record
};

// Where one stored value lives.
enum class ValueScope {
    Monitor, // one per monitor
    Mode,    // one per colour mode (colour-mode monitors) or preset mode (preset-mode monitors)
    Slot,    // one per self-calibration slot, the slot selected at the time of the call
};

// How the default of a sized family is built.
enum class DefaultShape {
    Constant, // every element `defaults` (repeated when shorter), bytes `fill` after `prefix`
    Ramp,     // identity tables: `count / channels` entries per channel running 0..1
    Identity, // 3x3 identity matrices, repeated
    Grid3D,   // identity 3D LUT: N^3 entries of three 16-bit values (N from the model's grid)
    Levels,   // N grid levels 0..255 spread evenly
};

struct ValueFamily {
    std::string name;
    ValueKind kind = ValueKind::Int;
    ValueScope scope = ValueScope::Monitor;
    // Numbers (Int, Real) or bytes (Bytes) per value; 0 = any length up to maxCount.
    std::size_t count = 1;
    std::size_t maxCount = 0;
    double min = std::numeric_limits<double>::lowest();
    double max = std::numeric_limits<double>::max();
    std::vector<double> defaults{0.0};
    std::vector<std::uint8_t> prefix; // first bytes of a Bytes default
    std::uint8_t fill = 0;
    DefaultShape shape = DefaultShape::Constant;
    int channels = 1;
    // Indexed families (LUT kinds, matrices, records) accept indexMin..indexMax; 0..0 = not indexed.
    long indexMin = 0;
    long indexMax = 0;
    // Model facts that size or index the family ("lut10", "matrices", "grid", ...); empty = fixed.
    std::string countKey;
    std::size_t countFactor = 1;
    std::string indexKey;
    // Feature the model must list for the family to exist; empty = every model has it.
    std::string feature;
    // A second feature that also brings the family (the store a self-correction monitor shares).
    std::string alsoFeature;
    // Reset group of the monitor (1 colour settings, 3 the 3D LUT, 4/5 emulation tables); 0 none.
    int resetGroup = 0;

    bool indexed() const { return indexMin != 0 || indexMax != 0; }
};

} // namespace twqz::sim
