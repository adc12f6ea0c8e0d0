/*
 * Keeps the process's current screen list and looks screens up by serial and product or by screen
 * ID. detect() and update() replace the whole list, then call the attacher so that monitors can be
 * tied to the new screens. The mutex guards both the list and the attacher, and readers receive
 * copies that stay valid after a rebuild.
 */
#include "vora/ScreenManager.h"

#include "vora/DetectScreens.h"

namespace vora {

namespace {

const char* const kNotFound = "specified screen is not found.";

// An empty product matches any screen.
bool productMatches(const Screen& s, const std::string& product)
{
    return product.empty() || s.getProduct() == product;
}

} // namespace

ScreenManager& ScreenManager::Inst()
{
    static ScreenManager instance;
    return instance;
}

void ScreenManager::detect() { update(nullptr); }

void ScreenManager::update(std::vector<Monitor*>* changed)
{
    // Detect outside the lock; readers keep the old list until the new one is swapped in.
    std::vector<Screen> fresh = DetectScreens();
    MonitorAttacher attacher;
    {
        std::lock_guard<std::mutex> g(mutex_);
        screens_.swap(fresh);
        attacher = attacher_;
    }
    // Called on a copy with the mutex released, because an attacher that looks up screens here
    // would otherwise lock the same non-recursive mutex again.
    if (attacher)
        attacher(*this, changed);
}

std::vector<Screen> ScreenManager::getScreens() const
{
    std::lock_guard<std::mutex> g(mutex_);
    return screens_;
}

Screen ScreenManager::getScreen(const std::string& serial, const std::string& product) const
{
    std::lock_guard<std::mutex> g(mutex_);
    // The first match in list order wins.
    for (const Screen& s : screens_) {
        if (!productMatches(s, product))
            continue;
        if (s.getSerial() == serial)
            return s;
        // An empty serial (no EDID) is not padded: such a display matches only an empty serial.
        if (!s.getSerial().empty() && s.getSerial().size() <= 7 &&
            std::string(8 - s.getSerial().size(), '0') + s.getSerial() == serial)
            return s;
    }
    throw no_data(kNotFound);
}

Screen ScreenManager::getScreenFromScreenID(const std::string& id) const
{
    std::lock_guard<std::mutex> g(mutex_);
    for (const Screen& s : screens_)
        if (s.getScreenID() == id)
            return s;
    throw no_data(kNotFound);
}

void ScreenManager::setMonitorAttacher(MonitorAttacher attacher)
{
    std::lock_guard<std::mutex> g(mutex_);
    attacher_ = std::move(attacher);
}

} // namespace vora
