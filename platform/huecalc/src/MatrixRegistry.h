// The live matrix handles, so that a stale or foreign handle is refused instead of read.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

#include "Matrix3.h"

namespace huecalc {

class MatrixRegistry {
public:
    static MatrixRegistry& instance();

    void* add(const Matrix3& m);
    // Throws HueError (bad argument) for a handle that is not live.
    Matrix3 get(void* handle) const;
    void release(void* handle);

private:
    mutable std::mutex mutex_;
    std::unordered_map<void*, std::unique_ptr<Matrix3>> live_;
};

} // namespace huecalc
