// Posted when the agent applied the new colour mode's ICC profile, with its path and the outcome.
#pragma once

#include <Poco/AutoPtr.h>

#include <string>

#include "data/MonitorNotification.h"
#include "data/ResultCodes.h"
#include "tw/property.h"

namespace tw {
namespace rizazoru {

class ApplicationChangeProfileNotification : public MonitorNotification {
public:
    using Ptr = Poco::AutoPtr<ApplicationChangeProfileNotification>;

    ApplicationChangeProfileNotification(const std::string& serial, const std::string& product,
                                         const std::string& profilePath, ErrorCode errorCode)
        : MonitorNotification(serial, product), profilePath{profilePath, true}, errorCode{errorCode, true}
    {
    }

    tw::property<std::string> profilePath;
    tw::property<ErrorCode> errorCode;

protected:
    ~ApplicationChangeProfileNotification() override = default;
};

} // namespace rizazoru
} // namespace tw
