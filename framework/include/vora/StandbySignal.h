// Boolean event that threads wait on until it becomes true.
#pragma once
#include "vora/Uncopyable.h"

namespace vora {

class StandbySignalImpl;

class StandbySignal : Uncopyable {
public:
    // Time limit meaning "wait as long as it takes".
    static constexpr unsigned long kInfinite = 0xFFFFFFFFul;

    explicit StandbySignal(bool initial);
    ~StandbySignal();

    void setState(bool state);
    // True when the state was true on return; false when the limit ran out.
    bool wait(unsigned long limitMs);

private:
    StandbySignalImpl* impl_;
};

} // namespace vora
