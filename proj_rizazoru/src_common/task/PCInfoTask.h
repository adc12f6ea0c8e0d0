// The PC's own report of a cycle: posts its information and acts on the answer (interval, lost registration).
#pragma once

#include "task/TaskBase.h"

namespace tw {
namespace rizazoru {
namespace task {

class PCInfoTask : public TaskBase {
public:
    PCInfoTask();
    ~PCInfoTask() override;

    // A failure cancels the task; status 1 when the registration file was deleted. Always true.
    bool runTask() override;
};

} // namespace task
} // namespace rizazoru
} // namespace tw
