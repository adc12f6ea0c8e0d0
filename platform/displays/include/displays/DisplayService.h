// The display services the system asks of the platform: the active displays and their EDID and gamma tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "displays/DisplayError.h"

namespace twqz::displays {

// Display bounds in the global space (origin at the main display's top-left corner), points.
struct DisplayBounds {
    double x = 0, y = 0, width = 0, height = 0;
};

// Three single-precision tables (red, green, blue) of the display's gamma-table capacity, 0..1.
using GammaTable = std::array<std::vector<float>, 3>;

// Every call about a display that is not active throws DisplayError, as does a failed query.
class DisplayService {
public:
    virtual ~DisplayService() = default;

    // Identifiers of the active displays, main display first, at most `max` of them.
    virtual std::vector<std::uint32_t> activeDisplays(std::size_t max) = 0;
    virtual std::uint32_t mainDisplay() = 0;
    virtual DisplayBounds bounds(std::uint32_t display) = 0;
    // Whether the display belongs to a mirror set.
    virtual bool isInMirrorSet(std::uint32_t display) = 0;
    // Backing pixels per point; 1 when the display does not say.
    virtual double scaleFactor(std::uint32_t display) = 0;
    // The data under "IODisplayEDID" of the display's I/O service, as the display reports it (any
    // length); nothing when the display reports no EDID.
    virtual std::optional<std::vector<std::uint8_t>> edid(std::uint32_t display) = 0;
    // Entries per channel of the video-card gamma table.
    virtual std::size_t gammaCapacity(std::uint32_t display) = 0;
    virtual GammaTable gammaTable(std::uint32_t display) = 0;
    // Loads three tables of exactly gammaCapacity() entries each; DisplayError otherwise.
    virtual void setGammaTable(std::uint32_t display, const GammaTable& table) = 0;

    // The process's display services: the simulated displays unless a test installed others.
    static std::shared_ptr<DisplayService> current();
    // Replaces the process's display services (tests); nullptr brings the simulated ones back.
    static void install(std::shared_ptr<DisplayService> service);
};

} // namespace twqz::displays
