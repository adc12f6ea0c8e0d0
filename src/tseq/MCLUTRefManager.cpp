/*
 * Keeps the look-up tables in one locked list and hands out plain pointers as handles, which stay
 * valid until released.
 */
#include "MCLUTRefManager.h"

#include <algorithm>

MCLUTRefManager& MCLUTRefManager::Inst()
{
    // Function-local static: safe when two threads ask first at once, freed at unload.
    static MCLUTRefManager manager;
    return manager;
}

MCLUT* MCLUTRefManager::create(const double* values, unsigned count)
{
    if (!values || count == 0)
        return nullptr;
    auto lut = std::make_unique<MCLUT>();
    lut->values.assign(values, values + count);
    // The handle is taken before the move, which leaves lut null.
    MCLUT* handle = lut.get();
    std::lock_guard<MCCriticalSection> guard(lock_);
    luts_.push_back(std::move(lut));
    return handle;
}

void MCLUTRefManager::release(MCLUT* lut)
{
    if (!lut)
        return;
    // Declared before the guard so that it is destroyed after it: the table's memory is freed once
    // the lock is open.
    std::unique_ptr<MCLUT> freed;
    std::lock_guard<MCCriticalSection> guard(lock_);
    auto it = std::find_if(luts_.begin(), luts_.end(), [lut](const auto& p) { return p.get() == lut; });
    if (it == luts_.end())
        return;
    freed = std::move(*it);
    luts_.erase(it);
}

// Compares addresses without reading the table, so even a released handle may be passed.
bool MCLUTRefManager::contains(const MCLUT* lut)
{
    if (!lut)
        return false;
    std::lock_guard<MCCriticalSection> guard(lock_);
    return std::any_of(luts_.begin(), luts_.end(), [lut](const auto& p) { return p.get() == lut; });
}
