// The server's answer to "RegisterPC": the PC code it gave this PC.
#pragma once

#include <string>

#include "api/ResponseBase.h"

namespace tw {
namespace rizazoru {
namespace api {

class RegisterPCResponse : public ResponseBase {
public:
    RegisterPCResponse();
    ~RegisterPCResponse() override;

    // True when "Value" has a "PCCode" child, even an empty one.
    bool parseValueTag(tw::XMLElement value) override;

    tw::property<std::string> PCCode;
};

} // namespace api
} // namespace rizazoru
} // namespace tw
