// The agent thread's runnable: runs the loop of the agent it points back to.
#pragma once

#include <Poco/Runnable.h>

#include <atomic>

#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {

class ApplicationImpl;

class ApplicationWorker : public Poco::Runnable {
public:
    explicit ApplicationWorker(ApplicationImpl* owner);
    ~ApplicationWorker() override;

    // The loop; nothing once the back pointer is cleared.
    void run() override;

private:
    std::atomic<ApplicationImpl*> owner_;
};

} // namespace rizazoru
} // namespace tw
