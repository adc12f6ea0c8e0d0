// The process-wide list of screens; lookups hand out copies, rebuilds swap the list under a lock.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "vora/Exception.h"
#include "vora/Screen.h"

namespace vora {

class Monitor;

class ScreenManager {
public:
    static ScreenManager& Inst();

    // update(nullptr).
    void detect();
    // Replaces the list by a fresh detection, then re-attaches the monitors through the attacher
    // the monitor list installed; every monitor whose screen changed is appended to `changed`.
    void update(std::vector<Monitor*>* changed);

    std::vector<Screen> getScreens() const;
    // The first screen whose serial (or, when it has 7 characters or fewer, that serial
    // left-padded with "0" to 8) equals `serial` and whose product equals `product` unless that
    // is empty. Throws vora::no_data when none does.
    Screen getScreen(const std::string& serial, const std::string& product) const;
    Screen getScreenFromScreenID(const std::string& id) const;

    // How update() reaches the monitor list (which lives beside the screens, not under them).
    using MonitorAttacher = std::function<void(ScreenManager&, std::vector<Monitor*>*)>;
    void setMonitorAttacher(MonitorAttacher attacher);

    // Gives each monitor a copy of its screen by serial, or none; appends those whose screen
    // changed. M offers getSerial(), getScreen() (a pointer or null) and setScreen(const Screen*).
    template <typename M>
    void attachMonitors(const std::vector<M*>& monitors, std::vector<M*>* changed) const
    {
        for (M* m : monitors) {
            try {
                Screen found = getScreen(m->getSerial(), "");
                if (changed && (!m->getScreen() || *m->getScreen() != found))
                    changed->push_back(m);
                m->setScreen(&found);
            } catch (const no_data&) {
                if (changed && m->getScreen())
                    changed->push_back(m);
                m->setScreen(nullptr);
            }
        }
    }

private:
    ScreenManager() = default;

    mutable std::mutex mutex_;
    std::vector<Screen> screens_;
    MonitorAttacher attacher_;
};

} // namespace vora
