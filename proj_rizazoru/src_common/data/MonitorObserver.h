// Adapter that receives the agent's notifications and calls the host's observer, which it owns.
#pragma once

#include <Poco/AutoPtr.h>
#include <Poco/NotificationCenter.h>
#include <Poco/SharedPtr.h>

#include "data/ApplicationChangeProfileNotification.h"
#include "data/ApplicationObserver.h"
#include "data/InitialProcessNotification.h"
#include "data/MonitorColorModeChangeNotification.h"
#include "data/MonitorInfoXMLChangeNotification.h"
#include "data/ProfileMatchingNotification.h"
#include "data/SignalMatchingNotification.h"

namespace tw {
namespace rizazoru {

class MonitorObserver {
public:
    // Takes the observer over; it is deleted with the last adapter that holds it. Null is allowed
    // and makes every handler do nothing.
    explicit MonitorObserver(ApplicationObserver* observer);
    virtual ~MonitorObserver();

    MonitorObserver(const MonitorObserver&) = delete;
    MonitorObserver& operator=(const MonitorObserver&) = delete;

    // Each runs on the posting thread; the texts handed on are copies valid during the call.
    void didChangeMonitorXML(const Poco::AutoPtr<MonitorInfoXMLChangeNotification>& notification);
    void didChangeColorMode(const Poco::AutoPtr<MonitorColorModeChangeNotification>& notification);
    void didChangeProfile(const Poco::AutoPtr<ApplicationChangeProfileNotification>& notification);
    void didCheckProfileMatching(const Poco::AutoPtr<ProfileMatchingNotification>& notification);
    void didCheckSignalMatching(const Poco::AutoPtr<SignalMatchingNotification>& notification);
    void didFinishInitialProcess(const Poco::AutoPtr<InitialProcessNotification>& notification);

    // The six handlers on a notification centre, in the order of the notifications above; the
    // adapter must stay alive until they are removed again.
    void addTo(Poco::NotificationCenter& center);
    void removeFrom(Poco::NotificationCenter& center);

    // The host's observer this adapter owns.
    const ApplicationObserver* observer() const;

private:
    Poco::SharedPtr<ApplicationObserver> observer_;
};

} // namespace rizazoru
} // namespace tw
