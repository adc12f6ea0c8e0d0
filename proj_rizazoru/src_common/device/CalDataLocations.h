// Where the agent keeps its CAL-data record files and the key that enciphers them.
#pragma once

#include <string>

namespace tw::netagent::device {

// The agent's data folder: the common application-data folder + "/VORA/Tintwise RizAzoru".
std::string AgentDataFolder();
// The folder of the record files (the AdjustmentDataPath option); the data folder's "Adjustmentdata" unless set.
std::string AdjustmentDataPath();
// Sets the option for this process; an empty path brings the default back.
void SetAdjustmentDataPath(const std::string& path);

} // namespace tw::netagent::device
