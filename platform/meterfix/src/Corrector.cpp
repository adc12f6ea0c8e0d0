/*
 * Hands out fixed 3x3 corrections and applies them to measured colours. find() keeps one object
 * per kind, device id, product and revision in a registry guarded by a mutex, and check() tells
 * whether a pointer belongs to it.
 */
#include "Corrector.h"

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace twqz::meterfix {

namespace {

// 2-degree to 10-degree observer for a typical wide-gamut LED panel: a small shift toward blue.
constexpr std::array<double, 9> k10For2 = {1.0120, -0.0080, 0.0040, -0.0030, 1.0050, -0.0020, 0.0010, -0.0040, 1.0210};

// Cofactors divided by the determinant, which must not be 0; for k10For2 it is about 1.038.
std::array<double, 9> inverse(const std::array<double, 9>& a)
{
    double c00 = a[4] * a[8] - a[5] * a[7], c01 = a[5] * a[6] - a[3] * a[8], c02 = a[3] * a[7] - a[4] * a[6];
    double det = a[0] * c00 + a[1] * c01 + a[2] * c02;
    return {c00 / det, (a[2] * a[7] - a[1] * a[8]) / det, (a[1] * a[5] - a[2] * a[4]) / det,
            c01 / det, (a[0] * a[8] - a[2] * a[6]) / det, (a[2] * a[3] - a[0] * a[5]) / det,
            c02 / det, (a[1] * a[6] - a[0] * a[7]) / det, (a[0] * a[4] - a[1] * a[3]) / det};
}

// The map owns the objects and no entry is removed, so pointers handed out stay valid as it grows.
struct Registry {
    std::mutex mutex;
    std::map<std::tuple<int, std::int32_t, std::string, std::uint16_t>, std::unique_ptr<Corrector>> byKey;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

Corrector* Corrector::find(Kind kind, std::int32_t deviceId, const char* product, std::uint16_t revision)
{
    if (deviceId <= 0 || !product || !*product)
        return nullptr;
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    auto key = std::make_tuple(static_cast<int>(kind), deviceId, std::string(product), revision);
    auto it = r.byKey.find(key);
    if (it != r.byKey.end())
        return it->second.get();
    std::array<double, 9> m = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (kind == Kind::TenDegFor2Deg)
        m = k10For2;
    else if (kind == Kind::TwoDegFor10Deg)
        m = inverse(k10For2);
    // The constructor is private, so std::make_unique can't call it.
    Corrector* c = new Corrector(m);
    r.byKey.emplace(key, std::unique_ptr<Corrector>(c));
    return c;
}

// Only compares addresses and never follows p, so a pointer of unknown origin may be passed.
Corrector* Corrector::check(void* p)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.mutex);
    for (auto& [key, c] : r.byKey)
        if (c.get() == p)
            return c.get();
    return nullptr;
}

void Corrector::apply(const colour& in, colour& out) const
{
    // Worked out before any output is written, as in and out may be the same object.
    double X = m_[0] * in.X + m_[1] * in.Y + m_[2] * in.Z;
    double Y = m_[3] * in.X + m_[4] * in.Y + m_[5] * in.Z;
    double Z = m_[6] * in.X + m_[7] * in.Y + m_[8] * in.Z;
    out.X = X;
    out.Y = Y;
    out.Z = Z;
    double sum = X + Y + Z;
    // A sum of 0, as for black, would otherwise divide by zero.
    out.x = sum > 0 ? X / sum : 0;
    out.y = sum > 0 ? Y / sum : 0;
}

} // namespace twqz::meterfix
