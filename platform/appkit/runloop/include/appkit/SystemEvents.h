// Carries the event back end's events to the main run loop: USB registry, notification centres, screen observers.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "appkit/EventBackend.h"

namespace twqz::appkit {

class RunLoop;

class SystemEvents {
public:
    static SystemEvents& Inst();

    // Starts watching (the simulated world unless a back end was set) on the
    // main run loop; the USB registry gets the present devices. Does nothing
    // when already attached.
    void attach();
    // Stops watching and drops the back end; the next attach() starts afresh.
    void detach();
    bool isAttached() const;
    // The back end of the next attach().
    void setBackend(std::unique_ptr<EventBackend> backend);

    // Called on the main run loop after the screens changed (the
    // screen-parameters delegate call).
    int addScreenObserver(std::function<void()> observer);
    void removeScreenObserver(int id);

    // Reads the back end and delivers what it has (on the calling thread).
    void deliverPending();

private:
    SystemEvents() = default;
    void deliver(const SystemEvent& event);

    mutable std::recursive_mutex lock_;
    std::unique_ptr<EventBackend> backend_;
    std::unique_ptr<EventBackend> nextBackend_;
    int sourceId_ = 0;
    std::map<int, std::function<void()>> screenObservers_;
    int nextObserver_ = 1;
};

} // namespace twqz::appkit
