// Posted once per run, at the end of the main polling task's first completed cycle.
#pragma once

#include <Poco/AutoPtr.h>
#include <Poco/Notification.h>

#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {

class InitialProcessNotification : public Poco::Notification {
public:
    using Ptr = Poco::AutoPtr<InitialProcessNotification>;

    InitialProcessNotification() = default;

protected:
    ~InitialProcessNotification() override = default;
};

} // namespace rizazoru
} // namespace tw
