// Posted after the local watch compared the input signal with the monitor's settings.
#pragma once

#include <Poco/AutoPtr.h>

#include <string>

#include "data/MonitorNotification.h"
#include "data/ResultCodes.h"
#include "tw/property.h"

namespace tw {
namespace rizazoru {

class SignalMatchingNotification : public MonitorNotification {
public:
    using Ptr = Poco::AutoPtr<SignalMatchingNotification>;

    // Each flag is stored with its present mark set, so false means that the value was compared
    // and differs, not that it is missing.
    SignalMatchingNotification(const std::string& serial, const std::string& product, bool rangeMatches,
                               bool depthMatches, bool eotfMatches)
        : MonitorNotification(serial, product), rangeMatches{rangeMatches, true}, depthMatches{depthMatches, true},
          eotfMatches{eotfMatches, true}
    {
    }

    tw::property<bool> rangeMatches;
    tw::property<bool> depthMatches;
    tw::property<bool> eotfMatches;

protected:
    // Poco counts the references to a notification and deletes it on the last release; the
    // protected destructor keeps it off the stack and out of a plain delete.
    ~SignalMatchingNotification() override = default;
};

} // namespace rizazoru
} // namespace tw
