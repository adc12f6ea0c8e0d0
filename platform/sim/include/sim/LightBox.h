// A simulated light box: answers the light-box ASCII protocol and lights a surface a sensor can lie on.
#pragma once

#include <string>

#include "sim/Pipeline.h"
#include "sim/WorldConfig.h"

namespace twqz::sim {

class World;

class LightBox {
public:
    LightBox(World& world, std::string serial);

    const std::string& serial() const { return serial_; }
    // The box's entry in the world as it is now; SimError NotFound once it is gone.
    LightBoxSpec spec();

    // One command as the box receives it ("<S>", "<H050100>", ...); the bytes it sends back, empty for the
    // commands it does not answer. Changes land in the world file. SimError NotFound while unplugged.
    std::string exchange(const std::string& command);
    // Bytes written to the box's line: each whole command ("<...>") in turn, bytes outside them line noise to it;
    // what it sends back.
    std::string receive(const std::string& bytes);

    // What the box's light gives now: cd/m2, and as XYZ of its chromaticity.
    double luminance();
    Vec3 xyz();

    // The 22-byte status reply of a box in that state.
    static std::string statusText(const LightBoxSpec& box);
    // Sets both channels at the world time nowMs; a change of brightness 1 starts the lamp's lag from the light
    // it gives now.
    static void setBrightness(LightBoxSpec& box, int brightness1, int brightness2, double nowMs);
    // The light a box in that state gives at the world time nowMs.
    static double luminanceOf(const LightBoxSpec& box, double nowMs);

private:
    World& world_;
    std::string serial_;
};

} // namespace twqz::sim
