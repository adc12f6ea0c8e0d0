// Where the agent keeps its CAL-data record files and the key that enciphers them.
#pragma once

#include <string>

#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

// The agent's data folder: the common application-data folder + "/VORA/Tintwise RizAzoru".
std::string AgentDataFolder();
// The folder of the record files: the AdjustmentDataPath option, the data folder's "Adjustmentdata" unless set;
// empty when there is no data folder.
std::string AdjustmentDataPath();

} // namespace tw::rizazoru::device
