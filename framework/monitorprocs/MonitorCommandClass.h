// Declares a monitor command's handler class, named as the command, serving one form.
#pragma once
#include <string>
#include <vector>

#include "MonitorFailure.h"
#include "vora/FlexMediatorProcInterface.h"
#include "vora/FlexMissingArgumentsReply.h"

// The other form keeps the base's empty operation: nothing is called, nothing answered.
// A strings-form request that lacks arguments gets the answer of the failure given after the name (see
// FlexMissingArgumentsReply).
#define VORA_STRINGS_COMMAND_FAILING(Name, ...)                                                                        \
    class Name final : public vora::FlexMediatorProcInterface, public vora::FlexMissingArgumentsReply {                \
    public:                                                                                                            \
        using vora::FlexMediatorProcInterface::operator();                                                             \
        void operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments) override;             \
        void replyMissingArguments(vora::FlexMediator* mediator, const std::vector<std::string>& arguments) override   \
        {                                                                                                              \
            (__VA_ARGS__).send(mediator, arguments);                                                                   \
        }                                                                                                              \
    };
// A monitor command whose failure answer is "Return" [its name, serial, product, "Error"].
#define VORA_STRINGS_COMMAND(Name) VORA_STRINGS_COMMAND_FAILING(Name, vora_proc::MonitorFailure{#Name})
#define VORA_BYTES_COMMAND(Name)                                                                                       \
    class Name final : public vora::FlexMediatorProcInterface {                                                        \
    public:                                                                                                            \
        using vora::FlexMediatorProcInterface::operator();                                                             \
        void operator()(vora::FlexMediator* mediator, const unsigned char* data, unsigned long length) override;       \
    };
