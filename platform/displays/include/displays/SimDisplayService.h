// Display services over the displays of the simulated world (the world of $TWQZ_SIM_DIR at each call).
#pragma once

#include "displays/DisplayService.h"

namespace twqz::displays {

class SimDisplayService : public DisplayService {
public:
    std::vector<std::uint32_t> activeDisplays(std::size_t max) override;
    std::uint32_t mainDisplay() override;
    DisplayBounds bounds(std::uint32_t display) override;
    bool isInMirrorSet(std::uint32_t display) override;
    double scaleFactor(std::uint32_t display) override;
    std::optional<std::vector<std::uint8_t>> edid(std::uint32_t display) override;
    std::size_t gammaCapacity(std::uint32_t display) override;
    GammaTable gammaTable(std::uint32_t display) override;
    void setGammaTable(std::uint32_t display, const GammaTable& table) override;
};

} // namespace twqz::displays
