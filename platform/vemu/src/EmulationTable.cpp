/*
 * Bakes a look and the monitor's own tables and matrix into one grid of 16-bit entries in the
 * caller's buffer. The constructor settles grid size and node positions, and fill() relies on both
 * without checking again. Both records are kept by address, so they must outlive the object, and
 * the buffer must hold n * n * n entries.
 */
#include "EmulationTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "VemuException.h"
#include "vemu/LibVemu.h"

namespace vemu {

namespace {

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// A 256-entry table at v (0..1), linear between its entries.
double lookUp(const double (&table)[256], double v)
{
    const double pos = clamp01(v) * 255.0;
    // The cap keeps a + 1 inside the table: v = 1 gives pos 255, a 254 and f 1, hence table[255].
    const int a = std::min(static_cast<int>(pos), 254);
    const double f = pos - a;
    return clamp01(table[a] * (1 - f) + table[a + 1] * f);
}

} // namespace

EmulationTable::EmulationTable(twqz::dxc::Monitor& monitor, const EmulationData& monitorData, EmulationData* out)
    : monitor_(monitorData), out_(out)
{
    if (!out || !out->entries)
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "no output record or entry buffer");
    if (!monitor.has("3DLUTDirect"))
        throw VemuException(LIBVEMU_ERR_FAILED, "the monitor has no 3D LUT");
    const long n = monitor.fact("grid");
    if (n < 2 || n > kMaxGrid || out->gridPoints != n || monitorData.gridPoints != n)
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "grid size does not match the monitor");
    // The monitor places its nodes at 8-bit levels, as its physics reads them.
    for (double level : monitor.get("3DLUTGridLevels"))
        levels_.push_back(double(static_cast<long>(level) & 0xFF) * 257.0 / 65535.0);
    // fill() takes its node count from this list, so it must equal the grid size just accepted for
    // the entry buffer.
    if (levels_.size() != static_cast<std::size_t>(n))
        throw VemuException(LIBVEMU_ERR_FAILED, "the monitor's grid levels do not match its grid");
}

EmulationTable::Colour EmulationTable::present(const Colour& rgb) const
{
    Colour lin;
    for (int c = 0; c < 3; ++c)
        lin[static_cast<std::size_t>(c)] = lookUp(monitor_.tables[c], rgb[static_cast<std::size_t>(c)]);
    Colour out;
    for (int r = 0; r < 3; ++r) {
        double v = 0;
        for (int c = 0; c < 3; ++c)
            v += monitor_.matrix[r][c] * lin[static_cast<std::size_t>(c)];
        out[static_cast<std::size_t>(r)] = clamp01(v);
    }
    return out;
}

void EmulationTable::fill(const Look& look)
{
    const std::size_t n = levels_.size();
    for (std::size_t r = 0; r < n; ++r)
        for (std::size_t g = 0; g < n; ++g)
            for (std::size_t b = 0; b < n; ++b) {
                const Colour shown = present(look({levels_[r], levels_[g], levels_[b]}));
                // Blue runs fastest: with n = 17, node (1, 0, 2) is entry 291.
                EmulationEntry& e = out_->entries[(r * n + g) * n + b];
                // Truncates, so 0.5 becomes 32767; present() has already clamped each channel to
                // 0..1.
                e.R = static_cast<uint16_t>(shown[0] * 65535.0);
                e.G = static_cast<uint16_t>(shown[1] * 65535.0);
                e.B = static_cast<uint16_t>(shown[2] * 65535.0);
            }
    // Comes after the last node because present() still reads the monitor's tables and matrix,
    // which would be lost early if both records were one.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            out_->tables[c][i] = i / 255.0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out_->matrix[r][c] = r == c ? 1.0 : 0.0;
}

} // namespace vemu
