/*
 * Gates a command's before, execute and after steps on the answer's Command text being equal to
 * the command's name. No result of one step is kept for the next, so the caller sets their order
 * and decides whether to go on after a false.
 */
#include "api/CommandBase.h"

#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace api {

CommandBase::CommandBase(const std::string& name, ResponseBase* response) : name{name, true}, response(response) {}

CommandBase::~CommandBase() = default;

bool CommandBase::doExecuteBefore() { return true; }

bool CommandBase::doExecuteAfter() { return true; }

bool CommandBase::matches() const
{
    // A null response counts as no match, so the three gated calls never reach a do... step
    // without one.
    if (response != nullptr && response->command.value == name.value)
        return true;
    GetLogStream().warning() << "<Command> No matching command type." << std::endl;
    return false;
}

bool CommandBase::executeBefore() { return matches() && doExecuteBefore(); }

bool CommandBase::execute() { return matches() && doExecute(); }

bool CommandBase::executeAfter() { return matches() && doExecuteAfter(); }

} // namespace api
} // namespace rizazoru
} // namespace tw
