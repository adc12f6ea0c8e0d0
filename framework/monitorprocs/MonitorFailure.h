// The failure answer of a strings-form monitor command, for a request it cannot serve.
#pragma once
#include <string>
#include <vector>

namespace vora {
class FlexMediator;
}

namespace vora_proc {

struct MonitorFailure {
    // The first value of the reply: the command's name unless it answers under another.
    const char* replyName;
    // Values a command answers before "Error" even on failure.
    std::vector<std::string> before = {};

    // Sends "Return" [replyName, serial, product, before..., "Error"]; a missing serial or
    // product is answered as empty.
    void send(vora::FlexMediator* mediator, const std::vector<std::string>& arguments) const;
};

} // namespace vora_proc
