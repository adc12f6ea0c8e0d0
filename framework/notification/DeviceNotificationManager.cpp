#include "vora/DeviceNotificationManager.h"

#include "vora/FlexMediator.h"
#include "vora/ScopedCriticalSection.h"

namespace vora {

namespace {

class ProcLock {
public:
    explicit ProcLock(FlexMediator* mediator) : mediator_(mediator) { mediator_->lockProc(); }
    ~ProcLock() { mediator_->unlockProc(); }
    ProcLock(const ProcLock&) = delete;
    ProcLock& operator=(const ProcLock&) = delete;

private:
    FlexMediator* mediator_;
};

} // namespace

DeviceNotificationManager& DeviceNotificationManager::Inst() {
    static DeviceNotificationManager instance;
    return instance;
}

void DeviceNotificationManager::registerMediator(FlexMediator* mediator) {
    if (!mediator)
        return;
    {
        // Re-entered at once on the connection's own command thread.
        ProcLock command(mediator);
        if (isRegistered(mediator)) {
            // An update that is under way holds the device-event lock and waits for
            // this connection's proc lock: waiting for its lock here would close a
            // cycle. Holding our proc lock already keeps any update from changing the
            // device lists, so the current devices can be sent without it.
            sendCurrentDevices(mediator);
        } else {
            ScopedCriticalSection hold(deviceLock_);
            NotificationManager::registerMediator(mediator);
            sendCurrentDevices(mediator);
        }
    }
    mediator->sendAsync("FlexRegisterDeviceNotificationComplete", std::vector<std::string>());
}

void DeviceNotificationManager::sendCurrentDevices(FlexMediator*) {
    // The monitor and sensor lists join here with their managers.
}

} // namespace vora
