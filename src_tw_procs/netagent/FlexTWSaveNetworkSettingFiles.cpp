/*
 * Writes the two settings files from eight texts and replies with one number. The first two texts
 * name the files, and the others supply their contents. Each path is checked before its writer
 * runs, and the reply is 0 only when both files were written.
 */
#include "netagent/FlexTWSaveNetworkSettingFiles.h"

#include "config/SettingsFileWriters.h"
#include "netagent/BridgeArgs.h"
#include "netagent/RizAzoruPaths.h"
#include "vora/ErrorCode.h"

bool FlexTWSaveNetworkSettingFiles::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const std::string connectionFile = ReadBridgeText(args);
    const std::string proxyFile = ReadBridgeText(args);
    const std::string url = ReadBridgeText(args);
    const std::string connectionCode = ReadBridgeText(args);
    const std::string groupId = ReadBridgeText(args);
    const std::string groupName = ReadBridgeText(args);
    const std::string proxyHost = ReadBridgeText(args);
    const std::string proxyPort = ReadBridgeText(args);
    // Stays false when the message is cut short: neither file is then touched and the reply is
    // kErrorGeneral.
    bool written = false;
    if (!args.shortRead()) {
        // Both are attempted: one refused or failed file does not keep the other from being written.
        const bool connection =
            RizAzoruPaths::fileAllowed(connectionFile) &&
            tw::netagent::WriteConnectionFile(connectionFile.c_str(), url.c_str(), connectionCode.c_str(),
                                              groupName.c_str(), LeadingDecimal(groupId));
        // The port counts up to its first non-digit: "8080x" gives 8080, and a text without
        // leading digits gives 0.
        const bool proxy =
            RizAzoruPaths::fileAllowed(proxyFile) &&
            tw::netagent::WriteProxyFile(proxyFile.c_str(), proxyHost.c_str(), LeadingDecimal(proxyPort));
        written = connection && proxy;
    }
    SendBridgeResult(mediator, "ReturnFlexTWSaveNetworkSettingFiles",
                     written ? 0 : static_cast<int>(vora::kErrorGeneral));
    return false;
}
