/*
 * Keeps the process's jobs in one table under integer handles and owns them until they are removed
 * or their connection ends. Additions and sweeps take the table's lock.
 */
#include "ConnectionJobs.h"

#include <vector>

ConnectionJobs& ConnectionJobs::instance()
{
    static ConnectionJobs jobs;
    return jobs;
}

ConnectionJobs::~ConnectionJobs() = default;

int32_t ConnectionJobs::add(std::unique_ptr<ConnectionJob> job)
{
    std::lock_guard<std::mutex> guard(lock_);
    int32_t handle;
    // Zero stands for no job, and a counter that comes round again must not replace a live entry,
    // so both are skipped.
    do
        handle = static_cast<int32_t>(next_++);
    while (handle == 0 || jobs_.count(handle));
    jobs_.emplace(handle, std::move(job));
    return handle;
}

// Takes no lock itself: the caller holds it, and the pointer stays owned by the table.
ConnectionJob* ConnectionJobs::findLocked(int32_t handle, void* mediator) const
{
    auto it = jobs_.find(handle);
    if (it == jobs_.end() || !it->second->belongsTo(mediator))
        return nullptr;
    return it->second.get();
}

std::size_t ConnectionJobs::releaseEnded()
{
    std::vector<std::unique_ptr<ConnectionJob>> ended;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            if (it->second->ownerEnded()) {
                ended.push_back(std::move(it->second));
                it = jobs_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Deleted outside the table's lock: stopping a job waits on its worker.
    return ended.size();
}
