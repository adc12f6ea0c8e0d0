#include "device/CalDataLocations.h"

#include "config/DetailConfig.h"
#include "utils/FileSystem.h"

namespace tw::rizazoru::device {

std::string AgentDataFolder() { return tw::netagent::GetDefaultApplicationDataDirectory(false); }

std::string AdjustmentDataPath()
{
    const std::string& option = tw::netagent::config::DetailConfig::Inst().AdjustmentDataPath.value;
    if (!option.empty())
        return option;
    // Without a data folder the default would be a path at the root.
    if (AgentDataFolder().empty())
        return std::string();
    return tw::netagent::config::DetailConfig::DefaultAdjustmentDataFileDirectoryPath(false);
}

} // namespace tw::rizazoru::device
