/*
 * Hands a cancelled job to a thread that deletes it, since the deletion waits for the worker.
 * Finished threads are joined at the next retirement, the others at destruction.
 */
#include "lightbooth/LightBoothRetirement.h"

#include <vector>

LightBoothRetirement& LightBoothRetirement::instance()
{
    static LightBoothRetirement retirement;
    return retirement;
}

void LightBoothRetirement::retire(std::unique_ptr<LightBoothAdjustmentProc> job)
{
    if (!job)
        return;
    joinDone();
    job->cancel();
    if (!job->running())
        return; // freed here: its worker has nothing left to join
    std::lock_guard<std::mutex> guard(lock_);
    // The list keeps f at its address while other entries come and go. The lock is held until the
    // thread is stored, so joinDone cannot meet a done entry without its thread.
    Freeing& f = freeing_.emplace_back();
    // The job's destruction joins its worker and then loads the driver again.
    f.thread = std::thread([job = job.release(), &f] {
        delete job;
        // Set last: the thread touches nothing of the entry afterwards.
        f.done = true;
    });
}

void LightBoothRetirement::joinDone()
{
    std::list<Freeing> finished;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto it = freeing_.begin(); it != freeing_.end();) {
            auto next = std::next(it);
            if (it->done)
                finished.splice(finished.end(), freeing_, it);
            it = next;
        }
    }
    for (Freeing& f : finished)
        f.thread.join();
}

LightBoothRetirement::~LightBoothRetirement()
{
    std::lock_guard<std::mutex> guard(lock_);
    for (Freeing& f : freeing_)
        f.thread.join();
}
