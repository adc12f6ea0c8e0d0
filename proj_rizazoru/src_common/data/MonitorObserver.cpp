/*
 * Passes notifications from a Poco notification centre on to the host's observer as plain calls
 * with C strings and simple values. Registering the adapter ties each notification type to one
 * handler; a posted notification then reaches its handler, which unpacks the properties and makes
 * a single host call. The handlers share just the owned observer pointer and do nothing when it is
 * null. The adapter has to be taken off the centre before it is destroyed, because its destructor
 * does not do so.
 */
#include "data/MonitorObserver.h"

#include <Poco/NObserver.h>

#include <string>

namespace tw {
namespace rizazoru {

namespace {

// Poco::NObserver hands the handler a counted pointer, so the notification stays alive while the
// handler runs. The type argument selects which notifications arrive, and derived types match too.
template <typename N>
using Handler = Poco::NObserver<MonitorObserver, N>;

} // namespace

// The shared pointer starts its own count on the raw pointer. Giving the same raw pointer to a
// second adapter would start another count and delete the observer twice.
MonitorObserver::MonitorObserver(ApplicationObserver* observer) : observer_(observer) {}

const ApplicationObserver* MonitorObserver::observer() const { return observer_.get(); }

MonitorObserver::~MonitorObserver() {}

void MonitorObserver::didChangeMonitorXML(const Poco::AutoPtr<MonitorInfoXMLChangeNotification>& notification)
{
    if (!observer_)
        return;
    // These locals keep the character pointers valid until the host call returns; a host that
    // needs the text later must copy it.
    const std::string serial = notification->serial.value, product = notification->product.value;
    observer_->applicationDidChangeMonitorInfoXML(serial.c_str(), product.c_str());
}

void MonitorObserver::didChangeColorMode(const Poco::AutoPtr<MonitorColorModeChangeNotification>& notification)
{
    if (!observer_)
        return;
    const std::string serial = notification->serial.value, product = notification->product.value;
    observer_->monitorDidChangeColorMode(serial.c_str(), product.c_str(), notification->colorModeIndex.value);
}

void MonitorObserver::didChangeProfile(const Poco::AutoPtr<ApplicationChangeProfileNotification>& notification)
{
    if (!observer_)
        return;
    const std::string serial = notification->serial.value, product = notification->product.value;
    const std::string path = notification->profilePath.value;
    // The error code goes along with the path, so the host hears of failed profile changes through
    // this same call.
    observer_->applicationDidChangeICCProfile(serial.c_str(), product.c_str(), path.c_str(),
                                              notification->errorCode.value);
}

void MonitorObserver::didCheckProfileMatching(const Poco::AutoPtr<ProfileMatchingNotification>& notification)
{
    if (!observer_)
        return;
    const std::string serial = notification->serial.value, product = notification->product.value;
    observer_->applicationDidCheckICCProfileMatching(serial.c_str(), product.c_str(), notification->matches.value);
}

void MonitorObserver::didCheckSignalMatching(const Poco::AutoPtr<SignalMatchingNotification>& notification)
{
    if (!observer_)
        return;
    const std::string serial = notification->serial.value, product = notification->product.value;
    observer_->applicationDidCheckSignalMatching(serial.c_str(), product.c_str(), notification->rangeMatches.value,
                                                 notification->depthMatches.value, notification->eotfMatches.value);
}

// The notification's content is not used; its arrival is the whole message.
void MonitorObserver::didFinishInitialProcess(const Poco::AutoPtr<InitialProcessNotification>&)
{
    if (observer_)
        observer_->applicationDidFinishInitialProcess();
}

// The centre keeps its own clone of each handler object, so temporaries are fine here, but the
// clones point to this adapter without owning it. Calling this twice registers each handler twice,
// and each event would then reach the host twice.
void MonitorObserver::addTo(Poco::NotificationCenter& center)
{
    center.addObserver(Handler<MonitorInfoXMLChangeNotification>(*this, &MonitorObserver::didChangeMonitorXML));
    center.addObserver(Handler<MonitorColorModeChangeNotification>(*this, &MonitorObserver::didChangeColorMode));
    center.addObserver(Handler<ApplicationChangeProfileNotification>(*this, &MonitorObserver::didChangeProfile));
    center.addObserver(Handler<ProfileMatchingNotification>(*this, &MonitorObserver::didCheckProfileMatching));
    center.addObserver(Handler<SignalMatchingNotification>(*this, &MonitorObserver::didCheckSignalMatching));
    center.addObserver(Handler<InitialProcessNotification>(*this, &MonitorObserver::didFinishInitialProcess));
}

// The centre finds an entry by comparing object and method, so freshly built handlers match the
// ones added earlier. Keep this list equal to the one in addTo: a handler missing here would leave
// the centre calling a destroyed adapter. One call takes away one registration of each handler.
void MonitorObserver::removeFrom(Poco::NotificationCenter& center)
{
    center.removeObserver(Handler<MonitorInfoXMLChangeNotification>(*this, &MonitorObserver::didChangeMonitorXML));
    center.removeObserver(Handler<MonitorColorModeChangeNotification>(*this, &MonitorObserver::didChangeColorMode));
    center.removeObserver(Handler<ApplicationChangeProfileNotification>(*this, &MonitorObserver::didChangeProfile));
    center.removeObserver(Handler<ProfileMatchingNotification>(*this, &MonitorObserver::didCheckProfileMatching));
    center.removeObserver(Handler<SignalMatchingNotification>(*this, &MonitorObserver::didCheckSignalMatching));
    center.removeObserver(Handler<InitialProcessNotification>(*this, &MonitorObserver::didFinishInitialProcess));
}

} // namespace rizazoru
} // namespace tw
