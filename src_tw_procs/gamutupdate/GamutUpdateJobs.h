// The plug-in's table of gamut-update jobs: each handle names one job of the connection that set it up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class GamutUpdateProc;

class GamutUpdateJobs {
public:
    static GamutUpdateJobs& instance();

    // A new job for the connection; its handle is never 0 and never reused.
    int32_t create(void* mediator);
    // The job, when the handle names one of that connection's jobs; else null. The job stays valid
    // until its own connection removes it.
    GamutUpdateProc* find(int32_t handle, void* mediator);
    // Unregisters and hands over the job of that connection; null for any other handle.
    std::unique_ptr<GamutUpdateProc> remove(int32_t handle, void* mediator);
    // Deletes the jobs of connections that have ended (a run still going is stopped and joined,
    // nothing is committed); no later connection can reach them. Returns how many there were.
    size_t releaseEnded();

    ~GamutUpdateJobs();

private:
    GamutUpdateJobs() = default;

    std::mutex lock_;
    int32_t next_ = 1;
    std::map<int32_t, std::unique_ptr<GamutUpdateProc>> jobs_;
};
