#include "SimD2xxBackend.h"

#include "ftd2xx/ftd2xx.h"
#include "sim/Hooks.h"
#include "sim/LightBox.h"
#include "sim/SimError.h"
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
    for (const auto& b : sim::World::current()->config()->pluggedLightBoxes(sim::LightBoxSpec::Transport::D2xx))
        out.push_back({b.serial, kDescription, FT_DEVICE_232R, kDeviceId});
    return out;
}

std::string SimD2xxBackend::send(const std::string& serial, const std::string& bytes)
{
    auto world = sim::World::current();
    sim::LightBox box(*world, serial);
    if (box.spec().transport != sim::LightBoxSpec::Transport::D2xx)
        throw sim::SimError(sim::SimError::Kind::NotFound, "light box " + serial + " is not on USB");
    // The box acts on each whole command; bytes outside "<...>" are line noise to it.
    std::string reply;
    std::size_t start = bytes.find('<');
    while (start != std::string::npos) {
        std::size_t end = bytes.find('>', start);
        if (end == std::string::npos)
            break;
        reply += box.exchange(bytes.substr(start, end - start + 1));
        start = bytes.find('<', end);
    }
    return reply;
}

} // namespace twqz::ftd2xx
