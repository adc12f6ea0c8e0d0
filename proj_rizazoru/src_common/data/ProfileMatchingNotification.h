// Posted after the local watch compared a monitor's assigned profile with the expected one.
#pragma once

#include <Poco/AutoPtr.h>

#include <string>

#include "data/MonitorNotification.h"
#include "data/ResultCodes.h"
#include "tw/property.h"

namespace tw {
namespace rizazoru {

class ProfileMatchingNotification : public MonitorNotification {
public:
    using Ptr = Poco::AutoPtr<ProfileMatchingNotification>;

    ProfileMatchingNotification(const std::string& serial, const std::string& product, bool matches)
        : MonitorNotification(serial, product), matches{matches, true}
    {
    }

    tw::property<bool> matches;

protected:
    ~ProfileMatchingNotification() override = default;
};

} // namespace rizazoru
} // namespace tw
