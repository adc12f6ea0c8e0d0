#include "device/CalDataLocations.h"

#include <mutex>

#include "vora/Folders.h"

namespace tw::netagent::device {
namespace {

std::mutex g_mutex;
std::string g_adjustmentDataPath;

} // namespace

std::string AgentDataFolder()
{
    const std::string common = vora::GetCommonApplicationDataDirectory();
    return common.empty() ? std::string() : common + "/VORA/Tintwise RizAzoru";
}

std::string AdjustmentDataPath()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_adjustmentDataPath.empty())
            return g_adjustmentDataPath;
    }
    const std::string data = AgentDataFolder();
    return data.empty() ? std::string() : data + "/Adjustmentdata";
}

void SetAdjustmentDataPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_adjustmentDataPath = path;
}

} // namespace tw::netagent::device
