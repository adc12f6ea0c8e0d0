/*
 * Keeps the list of present USB devices and tells subscribers how it changes. update() compares a
 * new list with the stored one, sends a termination message to those interested in a vanished
 * path, then stores the list and calls the matching callbacks for what arrived. Both kinds of
 * subscription draw ids from one counter, and a refused one gets 0. Callbacks run with the
 * recursive lock_ held, so they may call back into the registry on the same thread while other
 * threads wait.
 */
#include "appkit/UsbRegistry.h"

#include <cstdlib>

#include "appkit/SystemEvents.h"

namespace twqz::appkit {

bool MatchingDictionary::matches(const UsbDevice& device) const
{
    if (device.className != className)
        return false;
    for (const auto& key : keys) {
        auto found = device.numbers.find(key.first);
        if (found == device.numbers.end())
            return false;
        if (key.second == "*")
            continue;
        char* end = nullptr;
        long long wanted = std::strtoll(key.second.c_str(), &end, 10);
        // The whole text must be a decimal number: an empty string leaves end at the start and
        // "12x" leaves it at the x, so both fail instead of passing as 0 or 12.
        if (end == key.second.c_str() || *end || wanted != found->second)
            return false;
    }
    return true;
}

UsbRegistry& UsbRegistry::Inst()
{
    static UsbRegistry registry;
    return registry;
}

std::uint64_t UsbRegistry::addMatchingNotification(const MatchingDictionary& matching, MatchCallback onArrival,
                                                   std::vector<UsbDevice>* existing)
{
    if (matching.className != "IOUSBDevice" && matching.className != "IOHIDDevice")
        return 0;
    // Called before lock_ is taken, because attach() holds its own lock while it calls update(),
    // which takes this one; the opposite order here could deadlock two threads.
    SystemEvents::Inst().attach();
    std::lock_guard<std::recursive_mutex> hold(lock_);
    std::uint64_t id = next_++;
    matching_[id] = {matching, std::move(onArrival)};
    // Devices already present are reported only through existing, and onArrival is for later ones.
    // Registering and listing under one hold of the lock means no device falls between the two.
    if (existing)
        for (const auto& device : devices_)
            if (matching.matches(device))
                existing->push_back(device);
    return id;
}

void UsbRegistry::removeMatchingNotification(std::uint64_t id)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    matching_.erase(id);
}

std::uint64_t UsbRegistry::addInterestNotification(const std::string& path, InterestCallback onMessage)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    bool listed = false;
    for (const auto& device : devices_)
        listed = listed || device.path == path;
    // Interest is tied to a device listed now; a path that is not present cannot be watched in
    // advance.
    if (!listed)
        return 0;
    std::uint64_t id = next_++;
    interest_[id] = {path, std::move(onMessage)};
    return id;
}

void UsbRegistry::removeInterestNotification(std::uint64_t id)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    interest_.erase(id);
}

bool UsbRegistry::lookup(const std::string& path, UsbDevice* out) const
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    for (const auto& device : devices_) {
        if (device.path == path) {
            if (out)
                *out = device;
            return true;
        }
    }
    return false;
}

std::vector<UsbDevice> UsbRegistry::devices() const
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return devices_;
}

std::size_t UsbRegistry::notificationCount() const
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return matching_.size() + interest_.size();
}

void UsbRegistry::update(const std::vector<UsbDevice>& devices)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // Whole devices are compared, not just paths, so an entry that compares unequal under the same
    // path counts as both gone and arrived.
    auto listedIn = [](const std::vector<UsbDevice>& list, const UsbDevice& device) {
        for (const auto& d : list)
            if (d == device)
                return true;
        return false;
    };
    std::vector<UsbDevice> gone, arrived;
    for (const auto& device : devices_)
        if (!listedIn(devices, device))
            gone.push_back(device);
    for (const auto& device : devices)
        if (!listedIn(devices_, device))
            arrived.push_back(device);
    if (gone.empty() && arrived.empty())
        return;

    // Removal: the device answers its properties while its watchers are told.
    for (const auto& device : gone) {
        // Ids are collected first and looked up again before each call, since a callback may
        // remove subscriptions, which could break a running iteration over the map.
        std::vector<std::uint64_t> ids;
        for (const auto& entry : interest_)
            if (entry.second.first == device.path)
                ids.push_back(entry.first);
        for (auto id : ids) {
            auto found = interest_.find(id);
            if (found == interest_.end())
                continue;
            // The copy keeps the function alive while it runs, even if it removes its own entry.
            InterestCallback callback = found->second.second;
            callback(kServiceIsTerminated);
        }
    }
    // Stored before the arrival callbacks, so that one of them can already look up its device or
    // register interest in its path.
    devices_ = devices;
    for (const auto& device : arrived) {
        std::vector<std::uint64_t> ids;
        for (const auto& entry : matching_)
            if (entry.second.first.matches(device))
                ids.push_back(entry.first);
        for (auto id : ids) {
            auto found = matching_.find(id);
            if (found == matching_.end())
                continue;
            MatchCallback callback = found->second.second;
            callback(device);
        }
    }
}

} // namespace twqz::appkit
