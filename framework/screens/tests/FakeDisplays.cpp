/*
 * Serves display queries from a map that the test fills, with a separate vector for the order of
 * listing. Queries for an unknown id throw DisplayError, as a display that has gone away would,
 * and the gamma calls throw for every id. The public members that touch the map or the order take
 * the mutex themselves.
 */
#include "FakeDisplays.h"

#include <string>

using twqz::displays::DisplayError;

std::shared_ptr<FakeDisplays> FakeDisplays::install()
{
    // Ownership is shared: the service keeps the set in use while the test goes on changing it
    // through the returned pointer.
    auto f = std::make_shared<FakeDisplays>();
    twqz::displays::DisplayService::install(f);
    return f;
}

void FakeDisplays::uninstall() { twqz::displays::DisplayService::install(nullptr); }

void FakeDisplays::add(std::uint32_t id, const Display& d)
{
    std::lock_guard<std::mutex> g(mutex_);
    // Adding a known id replaces its data but keeps its place in the list, so a test can alter a
    // display without reordering the screens.
    if (!displays_.count(id))
        order_.push_back(id);
    displays_[id] = d;
}

void FakeDisplays::clear()
{
    std::lock_guard<std::mutex> g(mutex_);
    order_.clear();
    displays_.clear();
}

// The caller must hold mutex_ and copy what it needs before releasing it, since the reference
// points into the map.
const FakeDisplays::Display& FakeDisplays::get(std::uint32_t id)
{
    auto it = displays_.find(id);
    if (it == displays_.end())
        throw DisplayError("no display " + std::to_string(id));
    return it->second;
}

std::vector<std::uint32_t> FakeDisplays::activeDisplays(std::size_t max)
{
    std::lock_guard<std::mutex> g(mutex_);
    std::vector<std::uint32_t> ids = order_;
    // Cuts the list to the first max displays in order of adding.
    if (ids.size() > max)
        ids.resize(max);
    return ids;
}

std::uint32_t FakeDisplays::mainDisplay()
{
    std::lock_guard<std::mutex> g(mutex_);
    if (order_.empty())
        throw DisplayError("no display");
    // The display added first counts as the main one.
    return order_.front();
}

twqz::displays::DisplayBounds FakeDisplays::bounds(std::uint32_t display)
{
    std::lock_guard<std::mutex> g(mutex_);
    return get(display).bounds;
}

bool FakeDisplays::isInMirrorSet(std::uint32_t display)
{
    std::lock_guard<std::mutex> g(mutex_);
    return get(display).mirrored;
}

double FakeDisplays::scaleFactor(std::uint32_t display)
{
    std::lock_guard<std::mutex> g(mutex_);
    return get(display).scale;
}

std::optional<std::vector<std::uint8_t>> FakeDisplays::edid(std::uint32_t display)
{
    std::lock_guard<std::mutex> g(mutex_);
    return get(display).edid;
}

// No gamma data is kept here, so gamma tests need the simulated world instead.
std::size_t FakeDisplays::gammaCapacity(std::uint32_t) { throw DisplayError("no gamma table"); }

twqz::displays::GammaTable FakeDisplays::gammaTable(std::uint32_t) { throw DisplayError("no gamma table"); }

void FakeDisplays::setGammaTable(std::uint32_t, const twqz::displays::GammaTable&)
{
    throw DisplayError("no gamma table");
}
