// Display services with hand-made displays and EDID blocks, installed for one test.
#pragma once

#include <map>
#include <mutex>

#include "displays/DisplayService.h"

class FakeDisplays : public twqz::displays::DisplayService {
public:
    struct Display {
        twqz::displays::DisplayBounds bounds;
        bool mirrored = false;
        double scale = 1.0;
        std::optional<std::vector<std::uint8_t>> edid;
    };

    // Installs a fresh set as the process's display services; uninstall() brings the simulated ones back.
    static std::shared_ptr<FakeDisplays> install();
    static void uninstall();

    void add(std::uint32_t id, const Display& d);
    void clear();

    std::vector<std::uint32_t> activeDisplays(std::size_t max) override;
    std::uint32_t mainDisplay() override;
    twqz::displays::DisplayBounds bounds(std::uint32_t display) override;
    bool isInMirrorSet(std::uint32_t display) override;
    double scaleFactor(std::uint32_t display) override;
    std::optional<std::vector<std::uint8_t>> edid(std::uint32_t display) override;
    std::size_t gammaCapacity(std::uint32_t display) override;
    twqz::displays::GammaTable gammaTable(std::uint32_t display) override;
    void setGammaTable(std::uint32_t display, const twqz::displays::GammaTable& table) override;

private:
    const Display& get(std::uint32_t id);

    std::mutex mutex_;
    std::vector<std::uint32_t> order_;
    std::map<std::uint32_t, Display> displays_;
};
