// Platform side of vora::StandbySignal.
#pragma once

namespace vora {

class StandbySignalImpl {
public:
    virtual ~StandbySignalImpl() = default;
    virtual void setState(bool state) = 0;
    virtual bool wait(unsigned long limitMs) = 0;
};

} // namespace vora
