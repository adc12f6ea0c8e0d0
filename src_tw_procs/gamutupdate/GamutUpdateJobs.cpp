/*
 * Keeps the jobs in a map from handle to owning pointer, guarded by one mutex. find only lends a
 * pointer, while remove and releaseEnded move ownership out of the map. A handle that belongs to
 * another connection is answered like an unknown one.
 */
#include "gamutupdate/GamutUpdateJobs.h"

#include "gamutupdate/GamutUpdateProc.h"

GamutUpdateJobs& GamutUpdateJobs::instance()
{
    static GamutUpdateJobs jobs;
    return jobs;
}

GamutUpdateJobs::~GamutUpdateJobs() = default;

int32_t GamutUpdateJobs::create(void* mediator)
{
    // Built before the lock is taken, so constructing a job does not hold up other lookups.
    auto job = std::make_unique<GamutUpdateProc>(mediator);
    std::lock_guard<std::mutex> guard(lock_);
    const int32_t handle = next_++;
    jobs_.emplace(handle, std::move(job));
    return handle;
}

GamutUpdateProc* GamutUpdateJobs::find(int32_t handle, void* mediator)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto it = jobs_.find(handle);
    if (it == jobs_.end() || !it->second->belongsTo(mediator))
        return nullptr;
    return it->second.get();
}

std::unique_ptr<GamutUpdateProc> GamutUpdateJobs::remove(int32_t handle, void* mediator)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto it = jobs_.find(handle);
    if (it == jobs_.end() || !it->second->belongsTo(mediator))
        return nullptr;
    std::unique_ptr<GamutUpdateProc> job = std::move(it->second);
    jobs_.erase(it);
    return job;
}

size_t GamutUpdateJobs::releaseEnded()
{
    // Declared outside the locked block so the jobs outlive the lock; the count is taken before
    // they are destroyed on return.
    std::vector<std::unique_ptr<GamutUpdateProc>> ended;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            if (it->second->ownerEnded()) {
                ended.push_back(std::move(it->second));
                // erase yields the following entry, so the iterator is advanced by hand only when
                // nothing was removed.
                it = jobs_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Deleted outside the table's lock: stopping a run waits on its worker.
    return ended.size();
}
