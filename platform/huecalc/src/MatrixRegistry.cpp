/*
 * Keeps each matrix alive under an opaque handle that is the address of its heap copy, and looks
 * handles up in a map under one mutex.
 */
#include "MatrixRegistry.h"

#include "Boundary.h"

namespace huecalc {

MatrixRegistry& MatrixRegistry::instance()
{
    static MatrixRegistry registry;
    return registry;
}

void* MatrixRegistry::add(const Matrix3& m)
{
    auto owned = std::make_unique<Matrix3>(m);
    void* handle = owned.get();
    std::lock_guard<std::mutex> lock(mutex_);
    live_.emplace(handle, std::move(owned));
    return handle;
}

// Returns a copy made under the lock, so a release on another thread cannot affect it.
Matrix3 MatrixRegistry::get(void* handle) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = live_.find(handle);
    if (it == live_.end())
        badArgument("unknown matrix handle");
    return *it->second;
}

void MatrixRegistry::release(void* handle)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (live_.erase(handle) == 0)
        badArgument("unknown matrix handle");
}

} // namespace huecalc
