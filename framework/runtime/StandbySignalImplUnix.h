// vora::StandbySignal on a POSIX mutex and condition variable.
#pragma once
#include <pthread.h>

#include "StandbySignalImpl.h"

namespace vora {

class StandbySignalImplUnix : public StandbySignalImpl {
public:
    explicit StandbySignalImplUnix(bool initial);
    ~StandbySignalImplUnix() override;
    void setState(bool state) override;
    bool wait(unsigned long limitMs) override;

private:
    pthread_mutex_t mutex_;
    pthread_cond_t cond_;
    bool state_;
};

} // namespace vora
