// Process-wide lock found by its name, held for the lifetime of the object.
#pragma once
#include <string>

#include "vora/Uncopyable.h"

namespace vora {

class MutexImpl;

class Mutex : Uncopyable {
public:
    explicit Mutex(std::string name);
    ~Mutex();

    // The two steps of the constructor and the destructor.
    bool lock(std::string name);
    bool unlock();

private:
    MutexImpl* impl_;
};

} // namespace vora
