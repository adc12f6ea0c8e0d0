// The common body of the bytes-form monitor commands and the work each plugs into it.
#pragma once
#include <cstdint>
#include <string>

#include "MonitorRequest.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

namespace vora {
class FlexMediator;
}

namespace vora_proc {

// Reply kind of every bytes-form monitor command.
const unsigned char kMonitorReplyKind = 3;
// Answered, without a library call, to a request that lacks some of its values.

// The work of one bytes-form command. Reading comes first and apart from the
// call, so that a request lacking values can be refused before the monitor is touched.
class IFunctionPredicate {
public:
    virtual ~IFunctionPredicate() = default;
    // Reads every value of the request (positioned after serial and product).
    virtual void read(MonitorRequest& request) = 0;
    // Calls the library and appends the result code and the values to out.
    virtual void operator()(const char* serial, const char* product, vora::FlexByteArray& out) = 0;
};

// Starts a reply: kind byte and function name.
vora::FlexByteArray replyStart(unsigned char kind, const std::string& function);
// Sends under "_ReturnMonitor" + serial + product.
void sendMonitorReply(vora::FlexMediator* mediator, const MonitorRequest& request, const vora::FlexByteArray& reply);
// Sends the reply of a request that lacked values: the result code alone.
void sendIncomplete(vora::FlexMediator* mediator, const MonitorRequest& request, unsigned char kind,
                    const std::string& function);

// Reads serial, product and the values; a request that lacks any of them is
// answered static_cast<std::int32_t>(vora::kErrorInvalidArgument) and never reaches the monitor.
void MonitorFunction(vora::FlexMediator* mediator, const unsigned char* data, unsigned long length, unsigned char kind,
                     const std::string& function, IFunctionPredicate* predicate);

} // namespace vora_proc
