// Requests to the plug-in's commands and the replies the frame double recorded for them.
#pragma once

#include <string>
#include <vector>

#include "tests/FrameRecorder.h"
#include "vora/FlexByteArray.h"

class TWProcs;

namespace procs_test {

class ProcsRequests {
public:
    // A request of these strings, in order.
    static vora::FlexByteArray strings(const std::vector<std::string>& values);
    // Offers a bytes command through the registry, which must take it and send one asynchronous
    // bytes reply to mediator; that reply (an empty one when none came).
    static FrameRecorder::Message offer(TWProcs* procs, void* mediator, const char* name,
                                        const vora::FlexByteArray& args);
    // The messages recorded for one connection, oldest first.
    static std::vector<FrameRecorder::Message> sentTo(void* mediator);
};

} // namespace procs_test
