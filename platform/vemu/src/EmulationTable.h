// Fills a monitor's 3D LUT node by node: the look to emulate, then the monitor's present tables and matrix.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "dxc/Monitor.h"
#include "vemu/LibVemuEmulation.h"

namespace vemu {

class EmulationTable {
public:
    using Colour = std::array<double, 3>;
    // What the emulation makes of a node's RGB (0..1 each): the RGB the monitor is to show instead.
    using Look = std::function<Colour(const Colour&)>;

    static constexpr int kMaxGrid = 65;

    // Checks the output record against the monitor (its N, a buffer) and reads the node positions;
    // VemuException when they do not fit.
    EmulationTable(twqz::dxc::Monitor& monitor, const EmulationData& monitorData, EmulationData* out);

    // Every node through the look and the present pipeline; the output's tables and matrix become
    // identity, since the table alone now carries the whole pipeline.
    void fill(const Look& look);

private:
    Colour present(const Colour& rgb) const;

    const EmulationData& monitor_;
    EmulationData* out_;
    std::vector<double> levels_;
};

} // namespace vemu
