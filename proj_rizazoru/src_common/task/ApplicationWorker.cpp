/*
 * Hands the thread's run() on to the agent's execute(), loading the back pointer once so that test
 * and call use the same value.
 */
#include "task/ApplicationWorker.h"

#include "task/ApplicationImpl.h"

namespace tw {
namespace rizazoru {

ApplicationWorker::ApplicationWorker(ApplicationImpl* owner) : owner_(owner) {}

ApplicationWorker::~ApplicationWorker() { owner_.store(nullptr); }

void ApplicationWorker::run()
{
    if (ApplicationImpl* owner = owner_.load())
        owner->execute();
}

} // namespace rizazoru
} // namespace tw
