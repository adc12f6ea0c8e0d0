// The part of a 192-byte user-proof calibration the simulated sensor applies: its counts-to-XYZ matrix.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace twqz::sensorio {

class UserProofCalibration {
public:
    static constexpr std::size_t kSize = 192;

    // Row-major, the first nine doubles; identity when they are all zero (no calibration).
    static std::array<double, 9> matrix(const std::uint8_t* calib)
    {
        std::array<double, 9> m{};
        std::memcpy(m.data(), calib, sizeof m);
        bool empty = true;
        for (double v : m)
            empty = empty && v == 0;
        if (empty)
            m = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        return m;
    }
};

} // namespace twqz::sensorio
