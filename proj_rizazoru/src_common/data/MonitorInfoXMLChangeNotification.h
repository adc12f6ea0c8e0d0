// Posted after a remote command changed the data stored in a monitor.
#pragma once

#include <Poco/AutoPtr.h>

#include <string>

#include "data/MonitorNotification.h"
#include "data/ResultCodes.h"
#include "tw/property.h"

namespace tw {
namespace rizazoru {

class MonitorInfoXMLChangeNotification : public MonitorNotification {
public:
    using Ptr = Poco::AutoPtr<MonitorInfoXMLChangeNotification>;

    MonitorInfoXMLChangeNotification(const std::string& serial, const std::string& product)
        : MonitorNotification(serial, product)
    {
    }

protected:
    ~MonitorInfoXMLChangeNotification() override = default;
};

} // namespace rizazoru
} // namespace tw
