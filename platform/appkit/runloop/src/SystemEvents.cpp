/*
 * Connects an event backend to the main run loop. attach() fills the USB registry and registers
 * the backend's descriptor as a source; serving that source runs deliverPending(), which reads the
 * waiting events and passes them one by one to deliver(). From there device lists go to
 * UsbRegistry, screen changes to the observers kept here and notifications to the named centre.
 * lock_ guards the backend, the source id and the observers, and deliverPending() lets go of it
 * before delivering.
 */
#include "appkit/SystemEvents.h"

#include <vector>

#include "appkit/NotificationCenter.h"
#include "appkit/RunLoop.h"
#include "appkit/SimEventBackend.h"
#include "appkit/UsbRegistry.h"

namespace twqz::appkit {

SystemEvents& SystemEvents::Inst()
{
    static SystemEvents events;
    return events;
}

void SystemEvents::attach()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (backend_)
        return;
    // The move empties nextBackend_, so a backend serves for one attach; after a detach() the
    // simulated one is used again unless setBackend() supplied another.
    backend_ = nextBackend_ ? std::move(nextBackend_) : std::make_unique<SimEventBackend>();
    UsbRegistry::Inst().update(backend_->usbDevices());
    sourceId_ = RunLoop::Main().addSource(backend_->descriptor(), [this] { deliverPending(); });
}

void SystemEvents::detach()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!backend_)
        return;
    RunLoop::Main().removeSource(sourceId_);
    sourceId_ = 0;
    backend_.reset();
}

bool SystemEvents::isAttached() const
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return backend_ != nullptr;
}

void SystemEvents::setBackend(std::unique_ptr<EventBackend> backend)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    nextBackend_ = std::move(backend);
}

int SystemEvents::addScreenObserver(std::function<void()> observer)
{
    attach();
    std::lock_guard<std::recursive_mutex> hold(lock_);
    int id = nextObserver_++;
    screenObservers_[id] = std::move(observer);
    return id;
}

void SystemEvents::removeScreenObserver(int id)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    screenObservers_.erase(id);
}

void SystemEvents::deliverPending()
{
    std::vector<SystemEvent> events;
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        // The backend is null after detach(), so a delivery that comes late ends here.
        if (!backend_)
            return;
        events = backend_->readEvents();
    }
    for (const auto& event : events)
        deliver(event);
}

void SystemEvents::deliver(const SystemEvent& event)
{
    switch (event.kind) {
    case SystemEvent::Kind::UsbDevicesChanged: UsbRegistry::Inst().update(event.devices); break;
    case SystemEvent::Kind::ScreensChanged: {
        // The observers are copied under the lock and called without it, so one may add or remove
        // observers without disturbing this loop. An observer removed by an earlier one in the
        // same round is still called.
        std::vector<std::function<void()>> observers;
        {
            std::lock_guard<std::recursive_mutex> hold(lock_);
            for (const auto& entry : screenObservers_)
                observers.push_back(entry.second);
        }
        for (const auto& observer : observers)
            observer();
        break;
    }
    case SystemEvent::Kind::Notification:
        if (NotificationCenter* center = NotificationCenter::Named(event.center))
            center->post(event.name);
        break;
    }
}

} // namespace twqz::appkit
