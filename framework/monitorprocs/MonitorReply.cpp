/*
 * Builds the string-list replies of the strings-form commands and sends them through the mediator.
 * The numeric overloads turn their value into text and pass it to the string overload, which
 * chooses between value and error.
 */
#include "MonitorReply.h"

#include "vora/FlexMediator.h"
#include "vora/LexicalCast.h"

namespace vora_proc {

void ReturnMessage(vora::FlexMediator* mediator, Strings reply, bool ok, std::string value)
{
    // On failure the value is dropped, so callers may pass a start value that was not filled.
    reply.push_back(ok ? value : std::string("Error"));
    mediator->sendAsync("Return", reply);
}

void ReturnMessage(vora::FlexMediator* mediator, Strings reply, bool ok, double value)
{
    ReturnMessage(mediator, std::move(reply), ok, vora::lexical_cast<std::string>(value));
}

void ReturnMessage(vora::FlexMediator* mediator, Strings reply, bool ok, long value)
{
    ReturnMessage(mediator, std::move(reply), ok, vora::lexical_cast<std::string>(value));
}

void ReturnMessage(vora::FlexMediator* mediator, Strings reply, bool ok, unsigned long value)
{
    ReturnMessage(mediator, std::move(reply), ok, vora::lexical_cast<std::string>(value));
}

void ReturnMessage(vora::FlexMediator* mediator, Strings reply, bool ok, const double* values, int count)
{
    if (ok) {
        for (int i = 0; i < count; ++i)
            reply.push_back(vora::lexical_cast<std::string>(values[i]));
    } else {
        reply.push_back("Error");
    }
    mediator->sendAsync("Return", reply);
}

Strings replyHead(const char* name, const Strings& arguments)
{
    // Fewer than two arguments make at throw std::out_of_range, so no reply is built.
    return Strings{name, arguments.at(0), arguments.at(1)};
}

void ReturnEcho(vora::FlexMediator* mediator, const char* name, const Strings& arguments, bool ok)
{
    Strings reply = replyHead(name, arguments);
    // replyHead has already proved that two arguments exist, so begin() + 2 is valid; with exactly
    // two, nothing is appended.
    if (ok)
        reply.insert(reply.end(), arguments.begin() + 2, arguments.end());
    else
        reply.push_back("Error");
    mediator->sendAsync("Return", reply);
}

} // namespace vora_proc
