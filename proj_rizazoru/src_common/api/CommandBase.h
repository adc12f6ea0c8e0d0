// Base of the commands that act on a parsed answer, each only when the answer is for its command.
#pragma once

#include <string>

#include "api/ResponseBase.h"
#include "tw/property.h"

namespace tw {
namespace rizazoru {
namespace api {

class CommandBase {
public:
    // The response is not owned.
    CommandBase(const std::string& name, ResponseBase* response);
    virtual ~CommandBase();

    virtual bool doExecute() = 0;
    virtual bool doExecuteBefore();
    virtual bool doExecuteAfter();

    // Each runs its do... step when the response is for this command, else warns and is false.
    bool executeBefore();
    bool execute();
    bool executeAfter();

    tw::property<std::string> name;
    ResponseBase* response;

private:
    bool matches() const;
};

} // namespace api
} // namespace rizazoru
} // namespace tw
