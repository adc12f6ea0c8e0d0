// Base of the notifications about one monitor, named by its serial and product.
#pragma once

#include <Poco/Notification.h>

#include <string>

#include "tw/property.h"
#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {

class MonitorNotification : public Poco::Notification {
public:
    MonitorNotification(const std::string& serial, const std::string& product)
        : serial{serial, true}, product{product, true}
    {
    }

    tw::property<std::string> serial;
    tw::property<std::string> product;

protected:
    ~MonitorNotification() override = default;
};

} // namespace rizazoru
} // namespace tw
