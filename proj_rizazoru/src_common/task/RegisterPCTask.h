// One registration attempt: posts "RegisterPC" to the connection file's server and stores the PC code it answers.
#pragma once

#include "task/TaskBase.h"

namespace tw {
namespace rizazoru {
namespace task {

class RegisterPCTask : public TaskBase {
public:
    RegisterPCTask();
    ~RegisterPCTask() override;

    // A failed attempt cancels the task; false only when the server accepted the PC and its code
    // could not be stored.
    bool runTask() override;
};

} // namespace task
} // namespace rizazoru
} // namespace tw
