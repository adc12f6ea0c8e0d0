#include "api/RegisterPCCommand.h"

#include "config/Config.h"
#include "config/Connection.h"
#include "config/DetailConfig.h"
#include "utils/Logger.h"

namespace tw {
namespace rizazoru {
namespace api {

RegisterPCCommand::RegisterPCCommand(RegisterPCResponse* response)
    : CommandBase("RegisterPC", response), registerResponse_(response)
{
}

RegisterPCCommand::~RegisterPCCommand() = default;

bool RegisterPCCommand::doExecute()
{
    if (registerResponse_->result.value != 0) {
        GetLogStream().error() << "<RegisterPC> Failed to register PC." << std::endl;
        return false;
    }
    if (registerResponse_->PCCode.value.empty()) {
        GetLogStream().error() << "<RegisterPC> PC code is empty." << std::endl;
        return false;
    }
    config::Config& registration = config::Config::Inst();
    registration.PCCode = {registerResponse_->PCCode.value, true};
    // The code of the connection file as it is now, not the one the request carried.
    registration.ConnectionCode = {config::Connection::Inst().ConnectionCode.value, true};
    return registration.save(config::DetailConfig::Inst().ConfigFile.value);
}

} // namespace api
} // namespace rizazoru
} // namespace tw
