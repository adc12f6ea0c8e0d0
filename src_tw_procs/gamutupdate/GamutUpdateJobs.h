// The plug-in's table of gamut-update jobs: each handle names one job of the connection that set it up.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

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

    ~GamutUpdateJobs();

private:
    GamutUpdateJobs() = default;

    std::mutex lock_;
    int32_t next_ = 1;
    std::map<int32_t, std::unique_ptr<GamutUpdateProc>> jobs_;
};
