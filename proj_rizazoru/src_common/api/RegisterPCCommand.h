// Acts on the server's answer to "RegisterPC": stores the PC code it gave as this PC's registration.
#pragma once

#include "api/CommandBase.h"
#include "api/RegisterPCResponse.h"

namespace tw {
namespace rizazoru {
namespace api {

class RegisterPCCommand : public CommandBase {
public:
    explicit RegisterPCCommand(RegisterPCResponse* response);
    ~RegisterPCCommand() override;

    // True once the PC code and the connection file's code are saved in the "ConfigFile".
    bool doExecute() override;

private:
    RegisterPCResponse* registerResponse_;
};

} // namespace api
} // namespace rizazoru
} // namespace tw
