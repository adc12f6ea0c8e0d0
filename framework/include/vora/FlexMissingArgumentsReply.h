// What a strings-form handler answers to a request that lacks arguments it reads.
#pragma once
#include <string>
#include <vector>

namespace vora {

class FlexMediator;

// A handler that also derives from this gets its failure answer sent when its strings-form
// operator reads past the arguments (std::out_of_range), so the front end is not left waiting.
class FlexMissingArgumentsReply {
public:
    virtual ~FlexMissingArgumentsReply() = default;
    virtual void replyMissingArguments(FlexMediator* mediator, const std::vector<std::string>& arguments) = 0;
};

} // namespace vora
