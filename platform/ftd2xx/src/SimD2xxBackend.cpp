/*
 * Answers the back-end calls from the simulated world. The serial decides the path: a colorimeter
 * on USB takes bytes in write and hands its answer over later in receive, while a light box
 * answers at once through send.
 */
#include "SimD2xxBackend.h"

#include "clock/Clock.h"
#include "ftd2xx/ftd2xx.h"
#include "sim/Hooks.h"
#include "sim/LightBox.h"
#include "sim/SimError.h"
#include "sim/UsbColorimeter.h"
#include "sim/World.h"

namespace twqz::ftd2xx {

std::optional<std::int32_t> SimD2xxBackend::fault(const char* function)
{
    return sim::World::current()->hooks().enter(function);
}

void SimD2xxBackend::journal(const char* function, const std::string& args, std::int32_t status)
{
    sim::World::current()->hooks().record(function, args, status);
}

std::vector<D2xxDevice> SimD2xxBackend::devices()
{
    std::vector<D2xxDevice> out;
    auto cfg = sim::World::current()->config();
    // Light boxes come before colorimeters, which fixes the indexes callers see.
    for (const auto& b : cfg->pluggedLightBoxes(sim::LightBoxSpec::Transport::D2xx))
        out.push_back({b.serial, kDescription, FT_DEVICE_232R, kDeviceId});
    for (const auto& s : cfg->sensors)
        if (s.usb.present && s.plugged) {
            D2xxDevice d{s.serial, s.usb.description, FT_DEVICE_232R, kColorimeterId};
            // Follows the position in the list: after two light boxes the first colorimeter gets
            // 0x1002.
            d.locId = static_cast<std::uint32_t>(0x1000 + out.size());
            d.openElsewhere = s.usb.claimed;
            out.push_back(d);
        }
    return out;
}

std::shared_ptr<sim::UsbColorimeter> SimD2xxBackend::colorimeter(const std::string& serial)
{
    auto world = sim::World::current();
    const sim::SensorSpec* s = world->config()->sensor(serial);
    // Does not look at plugged, so an unplugged colorimeter is still not mistaken for a light box.
    return s && s->usb.present ? world->colorimeter(serial) : nullptr;
}

std::size_t SimD2xxBackend::write(const std::string& serial, const std::string& bytes, std::string* reply)
{
    auto c = colorimeter(serial);
    if (!c)
        return D2xxBackend::write(serial, bytes, reply);
    // The answer depends on the clock and is taken by receive, so none is given here.
    reply->clear();
    return c->write(bytes, clock::monotonicMs());
}

std::string SimD2xxBackend::receive(const std::string& serial)
{
    auto c = colorimeter(serial);
    return c ? c->take(clock::monotonicMs()) : std::string();
}

void SimD2xxBackend::purge(const std::string& serial)
{
    if (auto c = colorimeter(serial))
        c->purge();
}

void SimD2xxBackend::setLine(const std::string& serial, const D2xxLine& line)
{
    // Line settings for a light box have no effect.
    if (auto c = colorimeter(serial)) {
        sim::UsbColorimeter::Line l;
        l.baudRate = line.baudRate;
        l.dataBits = line.dataBits;
        l.stopBits = line.stopBits;
        l.parity = line.parity;
        l.dtr = line.dtr;
        l.rts = line.rts;
        l.latencyMs = line.latencyMs;
        c->setLine(l);
    }
}

std::string SimD2xxBackend::send(const std::string& serial, const std::string& bytes)
{
    auto world = sim::World::current();
    sim::LightBox box(*world, serial);
    // A box that exists but is on another transport is refused like an unknown device.
    if (box.spec().transport != sim::LightBoxSpec::Transport::D2xx)
        throw sim::SimError(sim::SimError::Kind::NotFound, "light box " + serial + " is not on USB");
    return box.receive(bytes);
}

} // namespace twqz::ftd2xx
