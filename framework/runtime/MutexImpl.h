// Platform side of vora::Mutex.
#pragma once
#include <string>

namespace vora {

class MutexImpl {
public:
    virtual ~MutexImpl() = default;
    virtual bool lock(std::string name) = 0;
    virtual bool unlock() = 0;
};

} // namespace vora
