/*
 * Keeps a boolean state under a mutex and lets threads block until it becomes true or a time limit
 * runs out. The state is level-triggered: wait() does not reset it, so it lets callers through
 * until setState(false).
 */
#include "StandbySignalImplUnix.h"

#include <time.h>

#include "vora/StandbySignal.h"

namespace vora {

StandbySignalImplUnix::StandbySignalImplUnix(bool initial) : state_(initial)
{
    pthread_mutex_init(&mutex_, nullptr);
    // A monotonic clock so that a change of the wall clock does not stretch a limit.
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&cond_, &attr);
    pthread_condattr_destroy(&attr);
}

StandbySignalImplUnix::~StandbySignalImplUnix()
{
    pthread_cond_destroy(&cond_);
    pthread_mutex_destroy(&mutex_);
}

void StandbySignalImplUnix::setState(bool state)
{
    pthread_mutex_lock(&mutex_);
    state_ = state;
    // Clearing the state wakes nobody, since waiters leave early only for true.
    if (state)
        pthread_cond_broadcast(&cond_);
    pthread_mutex_unlock(&mutex_);
}

bool StandbySignalImplUnix::wait(unsigned long limitMs)
{
    pthread_mutex_lock(&mutex_);
    if (limitMs == StandbySignal::kInfinite || limitMs == ~0ul) {
        while (!state_)
            pthread_cond_wait(&cond_, &mutex_);
    } else {
        // An absolute deadline, so waking early does not restart the limit. With 2500 ms at 10 s
        // and 700000000 ns, the sum is 12 s and 1200000000 ns, carried to 13 s and 200000000 ns.
        timespec deadline;
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += static_cast<time_t>(limitMs / 1000);
        deadline.tv_nsec += static_cast<long>(limitMs % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        while (!state_) {
            if (pthread_cond_timedwait(&cond_, &mutex_, &deadline) != 0 && !state_)
                break;
        }
    }
    bool result = state_;
    pthread_mutex_unlock(&mutex_);
    return result;
}

} // namespace vora
