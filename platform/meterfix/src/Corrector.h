// A fixed 3x3 correction of measured XYZ for one sensor kind and panel, handed out as an opaque pointer.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "huecalc/ColourRecords.h"

namespace twqz::meterfix {

class Corrector {
public:
    enum class Kind { Emission, Plain2Deg, TwoDegFor10Deg, TenDegFor2Deg };

    // The one corrector of that look-up, created on first use and kept for the life of the process;
    // nullptr when no correction applies (no sensor kind or no panel).
    static Corrector* find(Kind kind, std::int32_t deviceId, const char* product, std::uint16_t revision);
    // Whether `p` is a corrector that find() handed out.
    static Corrector* check(void* p);

    void apply(const colour& in, colour& out) const;
    const std::array<double, 9>& matrix() const { return m_; }

private:
    explicit Corrector(const std::array<double, 9>& m) : m_(m) {}

    std::array<double, 9> m_;
};

} // namespace twqz::meterfix
