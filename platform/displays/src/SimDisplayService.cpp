/*
 * Answers display queries from the simulated world, which is looked up anew for each call, so
 * nothing is cached between calls. A method passes a lambda to inWorld, which supplies the world
 * and translates its errors; per-display methods first go through spec, which rejects an unknown
 * id. Geometry, scale and mirroring come from the configuration, while EDID and gamma tables come
 * from the world itself.
 */
#include "displays/SimDisplayService.h"

#include <string>

#include "sim/SimError.h"
#include "sim/World.h"

namespace twqz::displays {

namespace {

// Runs a world query, turning the world's own errors into DisplayError.
template <typename F>
auto inWorld(F f)
{
    // A DisplayError thrown inside f passes through untouched, as it does not derive from
    // SimError. The world from current() is held until f has returned.
    try {
        return f(*sim::World::current());
    } catch (const sim::SimError& e) {
        throw DisplayError(e.what());
    }
}

const sim::DisplaySpec& spec(const sim::WorldConfig& cfg, std::uint32_t display)
{
    // Identifiers from 0x80000000 up would turn negative in the cast to int, so they count as
    // unknown without a lookup.
    const sim::DisplaySpec* d = display > 0x7FFFFFFFu ? nullptr : cfg.display(static_cast<int>(display));
    if (!d)
        throw DisplayError("no active display " + std::to_string(display));
    // The reference points into the configuration, so callers that keep it hold the configuration
    // in a local first.
    return *d;
}

} // namespace

std::vector<std::uint32_t> SimDisplayService::activeDisplays(std::size_t max)
{
    return inWorld([&](sim::World& w) {
        auto cfg = w.config();
        std::vector<std::uint32_t> ids;
        // Two passes put the main display in front and leave the others in configuration order.
        // Trimming comes last, so the main display survives a max of 1; a max of 0 gives an empty
        // list.
        for (const auto& d : cfg->displays)
            if (d.main)
                ids.push_back(static_cast<std::uint32_t>(d.id));
        for (const auto& d : cfg->displays)
            if (!d.main)
                ids.push_back(static_cast<std::uint32_t>(d.id));
        if (ids.size() > max)
            ids.resize(max);
        return ids;
    });
}

std::uint32_t SimDisplayService::mainDisplay()
{
    return inWorld([&](sim::World& w) {
        auto cfg = w.config();
        for (const auto& d : cfg->displays)
            if (d.main)
                return static_cast<std::uint32_t>(d.id);
        // A world without a marked main display: the first one plays it.
        if (cfg->displays.empty())
            throw DisplayError("the world has no display");
        // Agrees with activeDisplays, which then also starts with the first configured display.
        return static_cast<std::uint32_t>(cfg->displays.front().id);
    });
}

DisplayBounds SimDisplayService::bounds(std::uint32_t display)
{
    return inWorld([&](sim::World& w) {
        auto cfg = w.config();
        const auto& d = spec(*cfg, display);
        DisplayBounds b;
        b.x = double(d.x);
        b.y = double(d.y);
        b.width = double(d.width);
        b.height = double(d.height);
        return b;
    });
}

bool SimDisplayService::isInMirrorSet(std::uint32_t display)
{
    return inWorld([&](sim::World& w) {
        auto cfg = w.config();
        const auto& d = spec(*cfg, display);
        // Membership runs both ways: with display 3 mirroring 1, display 3 answers here and
        // display 1 in the loop below. Zero means the display mirrors nothing.
        if (d.mirrorOf != 0)
            return true;
        for (const auto& other : cfg->displays)
            if (other.mirrorOf == d.id)
                return true;
        return false;
    });
}

double SimDisplayService::scaleFactor(std::uint32_t display)
{
    return inWorld([&](sim::World& w) {
        auto cfg = w.config();
        double s = spec(*cfg, display).scale;
        return s > 0 ? s : 1.0;
    });
}

std::optional<std::vector<std::uint8_t>> SimDisplayService::edid(std::uint32_t display)
{
    return inWorld([&](sim::World& w) -> std::optional<std::vector<std::uint8_t>> {
        // Called for its exception alone: an unknown id must be an error, not a display without
        // EDID.
        spec(*w.config(), display);
        std::vector<std::uint8_t> e = w.edid(static_cast<int>(display));
        if (e.empty())
            return std::nullopt;
        return e;
    });
}

std::size_t SimDisplayService::gammaCapacity(std::uint32_t display)
{
    return inWorld([&](sim::World& w) {
        // Checked before the pointer from w.display is followed.
        spec(*w.config(), display);
        return static_cast<std::size_t>(w.display(static_cast<int>(display))->gammaSize());
    });
}

GammaTable SimDisplayService::gammaTable(std::uint32_t display)
{
    return inWorld([&](sim::World& w) {
        spec(*w.config(), display);
        return w.display(static_cast<int>(display))->gammaTable();
    });
}

void SimDisplayService::setGammaTable(std::uint32_t display, const GammaTable& table)
{
    inWorld([&](sim::World& w) {
        spec(*w.config(), display);
        auto d = w.display(static_cast<int>(display));
        std::size_t n = static_cast<std::size_t>(d->gammaSize());
        // All three sizes are checked before anything is loaded, so a refused call leaves the old
        // tables in place.
        for (const auto& t : table)
            if (t.size() != n)
                throw DisplayError("a gamma table of display " + std::to_string(display) + " takes " +
                                   std::to_string(n) + " entries per channel");
        d->setGammaTable(table[0], table[1], table[2]);
        return 0;
    });
}

} // namespace twqz::displays
