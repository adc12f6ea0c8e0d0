// The failure answer of a measurement-device command, for a request it cannot serve.
#pragma once
#include <string>
#include <vector>

namespace vora {
class FlexMediator;
}

namespace vora_proc {

struct SensorFailure {
    // What follows the handle on failure: "Error", or nothing (the lists, which then have no entries).
    enum Tail { Error, NoEntries };

    // The reply's name; null for the command that never answers ("FlexMDClose").
    const char* replyName;
    Tail tail = Error;

    // Sends replyName [handle, "Error"] or [handle]; a missing handle is answered as empty.
    void send(vora::FlexMediator* mediator, const std::vector<std::string>& arguments) const;
};

} // namespace vora_proc
