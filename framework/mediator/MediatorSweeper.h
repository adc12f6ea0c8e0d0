// Owns the accepted connections' mediators and frees each one as soon as its receive loop has ended.
#pragma once
#include <condition_variable>
#include <mutex>
#include <vector>

#include "vora/Thread.h"
#include "vora/ThreadDelegateInterface.h"
#include "vora/Uncopyable.h"

namespace vora {

class FlexMediator;

class MediatorSweeper : public ThreadDelegateInterface, Uncopyable {
public:
    MediatorSweeper();
    // Frees every mediator still held (stop()).
    ~MediatorSweeper() override;

    // Starts the thread that frees ended connections; without it they are freed at the next adopt().
    bool start();
    // Takes the mediator, not yet begun, and starts its receive thread; one that cannot start is
    // freed at once. When its receive loop ends the mediator goes, with whatever its delegate holds.
    void adopt(FlexMediator* mediator);
    // Joins the thread, then frees every mediator still held, in the order they came.
    void stop();

    int proc() override;

private:
    // Called on a receive thread as its loop ends.
    void connectionEnded();
    // Takes the ended mediators out of the list.
    std::vector<FlexMediator*> takeEnded();
    static void free(const std::vector<FlexMediator*>& mediators);

    std::mutex lock_;
    std::condition_variable wake_;
    bool pending_ = false;
    bool stopping_ = false;
    bool running_ = false;
    std::vector<FlexMediator*> mediators_;
    Thread thread_;
};

} // namespace vora
