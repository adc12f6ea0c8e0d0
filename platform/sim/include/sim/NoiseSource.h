// A seeded normal-noise generator with the same sequence on every build, so runs repeat exactly.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace twqz::sim {

class NoiseSource {
public:
    explicit NoiseSource(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ULL) {}

    // Seed mixed from a world seed and a device name.
    static std::uint64_t seedFor(std::uint64_t worldSeed, const std::string& name)
    {
        std::uint64_t h = 1469598103934665603ULL ^ worldSeed;
        for (unsigned char c : name)
            h = (h ^ c) * 1099511628211ULL;
        return h;
    }

    // Uniform in (0, 1).
    double uniform()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        return (double(z >> 11) + 0.5) / 9007199254740992.0;
    }

    // Standard normal (Box-Muller).
    double normal()
    {
        double u1 = uniform(), u2 = uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }

private:
    std::uint64_t state_;
};

} // namespace twqz::sim
