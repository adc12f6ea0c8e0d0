/*
 * Converts between curves of 256 points per colour and a display's gamma table, whose length
 * depends on the display. Setting spreads the points over the table and fills the gaps by linear
 * interpolation; getting samples the table at 256 evenly spaced places. Callers therefore always
 * pass three arrays of 256 doubles.
 */
#include <new>

#include "PlatformCall.h"
#include "displays/DisplayService.h"
#include "vora/ColorManagement.h"

namespace vora {

namespace {

// 256 points of a table of N entries, linear between neighbours.
void get8bitLut(const std::vector<float>& t, double* out)
{
    const std::size_t n = t.size();
    for (int i = 0; i < 256; ++i) {
        // With 1024 entries, point 128 falls at about 513.5, halfway between entries 513 and 514.
        // The table must not be empty, or n - 1 would wrap.
        double x = i / 255.0 * double(n - 1);
        std::size_t k = static_cast<std::size_t>(x);
        // The last point falls on the last entry, which has no right neighbour, so it is paired
        // with itself.
        std::size_t k2 = std::min(k + 1, n - 1);
        float diff = t[k2] - t[k];
        out[i] = t[k] + diff * (x - double(k));
    }
}

} // namespace

ErrorCode CMMSetVideoCardGamma(const std::string& deviceId, const double* red, const double* green, const double* blue)
{
    if (!red || !green || !blue)
        return kErrorGeneral;
    return cmm::platformCall([&] {
        auto displays = twqz::displays::DisplayService::current();
        std::uint32_t display = cmm::displayOf(deviceId);
        const std::size_t n = displays->gammaCapacity(display);
        if (n == 0)
            return kErrorGeneral;
        twqz::displays::GammaTable table;
        try {
            for (auto& t : table)
                t.assign(n, 0.0f);
        } catch (const std::bad_alloc&) {
            return kErrorGeneral;
        }
        const double* curve[3] = {red, green, blue};
        std::size_t p = 0;
        // The zeros are never blended in: point 0 lands on entry 0 and leaves no gap to fill.
        double prev[3] = {0, 0, 0};
        for (int j = 0; j < 256; ++j) {
            // Adding 0.5 rounds to the nearest entry. With 1024 entries, point 1 goes to entry 4,
            // and entries 1 to 3 get a quarter, half and three quarters of the step from point 0.
            // In a table under 256 entries several points share an entry and the last one stays.
            std::size_t pos = static_cast<std::size_t>(j / 255.0 * double(n - 1) + 0.5);
            for (int c = 0; c < 3; ++c) {
                table[c][pos] = static_cast<float>(curve[c][j]);
                for (std::size_t q = p + 1; q < pos; ++q)
                    table[c][q] =
                        static_cast<float>(prev[c] + (curve[c][j] - prev[c]) / double(pos - p) * double(q - p));
                prev[c] = curve[c][j];
            }
            // Moved on only after the three colours are done, since each needs the previous
            // position for its gap.
            p = pos;
        }
        displays->setGammaTable(display, table);
        return kErrorSuccess;
    });
}

ErrorCode CMMGetVideoCardGamma(const std::string& deviceId, double* red, double* green, double* blue)
{
    if (!red || !green || !blue)
        return kErrorGeneral;
    return cmm::platformCall([&] {
        auto displays = twqz::displays::DisplayService::current();
        twqz::displays::GammaTable table = displays->gammaTable(cmm::displayOf(deviceId));
        // Checked before anything is written, so a missing table leaves the caller's arrays
        // unchanged.
        for (const auto& t : table)
            if (t.empty())
                return kErrorGeneral;
        get8bitLut(table[0], red);
        get8bitLut(table[1], green);
        get8bitLut(table[2], blue);
        return kErrorSuccess;
    });
}

} // namespace vora
