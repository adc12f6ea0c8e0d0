// Declares a monitor command's handler class, named as the command, serving one form.
#pragma once
#include <string>
#include <vector>

#include "vora/FlexMediatorProcInterface.h"

// The other form keeps the base's empty operation: nothing is called, nothing answered.
#define VORA_STRINGS_COMMAND(Name)                                                                                     \
    class Name final : public vora::FlexMediatorProcInterface {                                                        \
    public:                                                                                                            \
        using vora::FlexMediatorProcInterface::operator();                                                             \
        void operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments) override;             \
    };
#define VORA_BYTES_COMMAND(Name)                                                                                       \
    class Name final : public vora::FlexMediatorProcInterface {                                                        \
    public:                                                                                                            \
        using vora::FlexMediatorProcInterface::operator();                                                             \
        void operator()(vora::FlexMediator* mediator, const unsigned char* data, unsigned long length) override;       \
    };
