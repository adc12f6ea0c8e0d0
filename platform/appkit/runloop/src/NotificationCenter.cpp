/*
 * Keeps observers by notification name and calls them on the thread that posts. The two shared
 * centres are found by name, which is how a system event's centre text can be turned into an
 * object. Adding an observer also makes sure that the system events are being watched.
 */
#include "appkit/NotificationCenter.h"

#include <vector>

#include "appkit/SystemEvents.h"

namespace twqz::appkit {

const char* const kSessionDidBecomeActiveNotification = "SessionDidBecomeActive";
const char* const kSessionDidResignActiveNotification = "SessionDidResignActive";
const char* const kClockNotification = "com.apple.MenuBarClock.ClockNotification";
const char* const kTimeZoneDidChangeNotification = "NSSystemTimeZoneDidChangeDistributedNotification";

NotificationCenter& NotificationCenter::Workspace()
{
    static NotificationCenter center("workspace");
    return center;
}

NotificationCenter& NotificationCenter::Distributed()
{
    static NotificationCenter center("distributed");
    return center;
}

NotificationCenter* NotificationCenter::Named(const std::string& center)
{
    if (center == Workspace().name())
        return &Workspace();
    if (center == Distributed().name())
        return &Distributed();
    return nullptr;
}

int NotificationCenter::addObserver(const std::string& notification, Observer observer)
{
    // Attaching happens before lock_ is taken, so the centre is not locked while the back end
    // starts; when already attached it does nothing.
    SystemEvents::Inst().attach();
    std::lock_guard<std::mutex> hold(lock_);
    int id = next_++;
    observers_[id] = {notification, std::move(observer)};
    return id;
}

void NotificationCenter::removeObserver(int id)
{
    std::lock_guard<std::mutex> hold(lock_);
    observers_.erase(id);
}

void NotificationCenter::removeAllObservers()
{
    std::lock_guard<std::mutex> hold(lock_);
    observers_.clear();
}

std::size_t NotificationCenter::observerCount() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return observers_.size();
}

void NotificationCenter::post(const std::string& notification)
{
    // Matching observers are copied under the lock and called without it, so they may add or
    // remove observers. One removed during the round is still called in it. Ids grow, so the map's
    // order is the order of adding.
    std::vector<Observer> called;
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (const auto& entry : observers_)
            if (entry.second.first == notification)
                called.push_back(entry.second.second);
    }
    for (const auto& observer : called)
        observer(notification);
}

} // namespace twqz::appkit
