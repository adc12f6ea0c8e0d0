#include "MediatorSweeper.h"

#include "vora/FlexMediator.h"

namespace vora {

MediatorSweeper::MediatorSweeper() = default;

MediatorSweeper::~MediatorSweeper() { stop(); }

bool MediatorSweeper::start()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = false;
    }
    running_ = thread_.begin(this);
    return running_;
}

void MediatorSweeper::adopt(FlexMediator* mediator)
{
    mediator->setEndedCallback([this] { connectionEnded(); });
    // Listed only once begun: the sweep never frees a mediator whose begin() is still under way.
    if (!mediator->begin()) {
        delete mediator;
        return;
    }
    {
        std::lock_guard<std::mutex> hold(lock_);
        mediators_.push_back(mediator);
        // Its loop may have ended before it was listed.
        pending_ = true;
    }
    wake_.notify_all();
    if (!running_)
        free(takeEnded());
}

void MediatorSweeper::connectionEnded()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        pending_ = true;
    }
    wake_.notify_all();
}

std::vector<FlexMediator*> MediatorSweeper::takeEnded()
{
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<FlexMediator*> ended;
    for (auto it = mediators_.begin(); it != mediators_.end();) {
        if (!(*it)->isConnected()) {
            ended.push_back(*it);
            it = mediators_.erase(it);
        } else {
            ++it;
        }
    }
    return ended;
}

void MediatorSweeper::free(const std::vector<FlexMediator*>& mediators)
{
    // Each joins its receive thread and releases its delegate's contexts (a plug-in stops its jobs).
    for (FlexMediator* mediator : mediators)
        delete mediator;
}

int MediatorSweeper::proc()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(lock_);
            wake_.wait(hold, [this] { return pending_ || stopping_; });
            if (stopping_)
                return 0;
            pending_ = false;
        }
        free(takeEnded());
    }
}

void MediatorSweeper::stop()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (running_) {
        thread_.end();
        running_ = false;
    }
    std::vector<FlexMediator*> all;
    {
        std::lock_guard<std::mutex> hold(lock_);
        all.swap(mediators_);
    }
    free(all);
}

} // namespace vora
