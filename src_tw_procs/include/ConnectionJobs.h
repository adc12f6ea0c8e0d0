// The plug-in's table of live jobs of every kind: a handle names one job, for the connection that created it only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "ConnectionJob.h"

class ConnectionJobs {
public:
    static ConnectionJobs& instance();

    // Takes the job and answers its handle: never 0, never one of a live job, and not issued again
    // before 2^32 more have been.
    int32_t add(std::unique_ptr<ConnectionJob> job);

    // The job of that kind, when the handle names one of this connection's jobs; else null (an
    // unknown handle, another connection's job, another kind). It stays valid until its own
    // connection removes it.
    template <typename Job>
    Job* find(int32_t handle, void* mediator)
    {
        std::lock_guard<std::mutex> guard(lock_);
        return dynamic_cast<Job*>(findLocked(handle, mediator));
    }
    // Unregisters and hands over that job on the same terms; null, with the table unchanged, otherwise.
    template <typename Job>
    std::unique_ptr<Job> remove(int32_t handle, void* mediator)
    {
        std::lock_guard<std::mutex> guard(lock_);
        Job* job = dynamic_cast<Job*>(findLocked(handle, mediator));
        if (!job)
            return nullptr;
        jobs_.find(handle)->second.release();
        jobs_.erase(handle);
        return std::unique_ptr<Job>(job);
    }

    // Deletes the jobs of connections that have ended (each stops and joins its work; what it still
    // sends is dropped); no later connection can reach them. Returns how many there were.
    std::size_t releaseEnded();

    ~ConnectionJobs();

private:
    ConnectionJobs() = default;
    ConnectionJob* findLocked(int32_t handle, void* mediator) const;

    std::mutex lock_;
    uint32_t next_ = 1;
    std::map<int32_t, std::unique_ptr<ConnectionJob>> jobs_;
};
