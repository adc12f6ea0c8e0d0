/*
 * Runs a bytes-form command in a fixed order: read the request, check it is complete, call the
 * library, send the reply.
 */
#include "MonitorFunction.h"

#include "vora/FlexMediator.h"

namespace vora_proc {

vora::FlexByteArray replyStart(unsigned char kind, const std::string& function)
{
    vora::FlexByteArray reply;
    reply.writeByte(kind);
    reply.writeString(function);
    return reply;
}

void sendMonitorReply(vora::FlexMediator* mediator, const MonitorRequest& request, const vora::FlexByteArray& reply)
{
    mediator->sendAsync("_ReturnMonitor" + request.serial() + request.product(), reply);
}

void sendIncomplete(vora::FlexMediator* mediator, const MonitorRequest& request, unsigned char kind,
                    const std::string& function)
{
    vora::FlexByteArray reply = replyStart(kind, function);
    // Stands where a served command puts its result code, so a client reads both replies alike up
    // to that point.
    reply.writeInt(static_cast<std::int32_t>(vora::kErrorInvalidArgument));
    sendMonitorReply(mediator, request, reply);
}

void MonitorFunction(vora::FlexMediator* mediator, const unsigned char* data, unsigned long length, unsigned char kind,
                     const std::string& function, IFunctionPredicate* predicate)
{
    MonitorRequest request(data, length);
    // The predicate must do all its reading here: values it first read in its call operator would
    // escape the completeness check below.
    predicate->read(request);
    if (!request.complete()) {
        sendIncomplete(mediator, request, kind, function);
        return;
    }
    vora::FlexByteArray reply = replyStart(kind, function);
    (*predicate)(request.serial().c_str(), request.product().c_str(), reply);
    sendMonitorReply(mediator, request, reply);
}

} // namespace vora_proc
