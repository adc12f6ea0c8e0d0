// Posted when the local watch sees a monitor's colour mode change.
#pragma once

#include <Poco/AutoPtr.h>

#include <string>

#include "data/MonitorNotification.h"
#include "data/ResultCodes.h"
#include "tw/property.h"

namespace tw {
namespace rizazoru {

class MonitorColorModeChangeNotification : public MonitorNotification {
public:
    using Ptr = Poco::AutoPtr<MonitorColorModeChangeNotification>;

    MonitorColorModeChangeNotification(const std::string& serial, const std::string& product,
                                       unsigned int colorModeIndex)
        : MonitorNotification(serial, product), colorModeIndex{colorModeIndex, true}
    {
    }

    tw::property<unsigned int> colorModeIndex;

protected:
    ~MonitorColorModeChangeNotification() override = default;
};

} // namespace rizazoru
} // namespace tw
