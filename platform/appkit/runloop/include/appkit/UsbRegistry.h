// The device registry's matching and interest notifications, fed by the event back end on the main run loop.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "appkit/UsbDevice.h"

namespace twqz::appkit {

// A matching dictionary: the class, and per key either "*" (any value) or a
// decimal number; a key left out is not filtered on.
struct MatchingDictionary {
    std::string className;
    std::map<std::string, std::string> keys;

    bool matches(const UsbDevice& device) const;
};

class UsbRegistry {
public:
    // The message of an interest notification when the device has gone.
    static const std::uint32_t kServiceIsTerminated = 0xE0000010;

    typedef std::function<void(const UsbDevice& device)> MatchCallback;
    typedef std::function<void(std::uint32_t message)> InterestCallback;

    static UsbRegistry& Inst();

    // First-match notifications: the devices that match now go into existing
    // (no callback), each later arrival that matches calls onArrival. 0 when
    // the dictionary is refused (an unknown class).
    std::uint64_t addMatchingNotification(const MatchingDictionary& matching, MatchCallback onArrival,
                                          std::vector<UsbDevice>* existing);
    void removeMatchingNotification(std::uint64_t id);
    // General-interest notifications of one listed device; 0 when the path names none.
    std::uint64_t addInterestNotification(const std::string& path, InterestCallback onMessage);
    void removeInterestNotification(std::uint64_t id);
    // The listed device of that path (its present properties), false when it has gone.
    bool lookup(const std::string& path, UsbDevice* out) const;

    // The back end's present list: removals first (interest messages), then
    // arrivals (first-match notifications), each in list order.
    void update(const std::vector<UsbDevice>& devices);
    std::vector<UsbDevice> devices() const;
    std::size_t notificationCount() const;

private:
    mutable std::recursive_mutex lock_;
    std::vector<UsbDevice> devices_;
    std::map<std::uint64_t, std::pair<MatchingDictionary, MatchCallback>> matching_;
    std::map<std::uint64_t, std::pair<std::string, InterestCallback>> interest_;
    std::uint64_t next_ = 1;
};

} // namespace twqz::appkit
