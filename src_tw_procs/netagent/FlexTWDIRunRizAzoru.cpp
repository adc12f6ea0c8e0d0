/*
 * Starts the agent from seven texts and replies with one number. All the texts are read first,
 * then the six paths among them are checked, and only if every one passes is the bridge asked to
 * run the agent. A message cut short or a refused path is answered with kErrorGeneral.
 */
#include "netagent/FlexTWDIRunRizAzoru.h"

#include "netagent/BridgeArgs.h"
#include "netagent/RizAzoruBridge.h"
#include "netagent/RizAzoruPaths.h"
#include "vora/ErrorCode.h"

bool FlexTWDIRunRizAzoru::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    // Each read takes the next text of the message, so these lines must keep the sender's order.
    const std::string configFile = ReadBridgeText(args);
    const std::string connectionFile = ReadBridgeText(args);
    const std::string proxyFile = ReadBridgeText(args);
    const std::string logFile = ReadBridgeText(args);
    const std::string version = ReadBridgeText(args);
    const std::string profileFolder = ReadBridgeText(args);
    const std::string adjustmentFolder = ReadBridgeText(args);
    // The agent writes where these point: only inside its own folders.
    const bool allowed = !args.shortRead() && RizAzoruPaths::optionalFileAllowed(configFile) &&
                         RizAzoruPaths::optionalFileAllowed(connectionFile) &&
                         RizAzoruPaths::optionalFileAllowed(proxyFile) && RizAzoruPaths::optionalFileAllowed(logFile) &&
                         RizAzoruPaths::optionalFolderAllowed(profileFolder) &&
                         RizAzoruPaths::optionalFolderAllowed(adjustmentFolder);
    const int result = allowed ? RunRizAzoru(mediator, configFile, connectionFile, proxyFile, logFile, version,
                                             profileFolder, adjustmentFolder)
                               : static_cast<int>(vora::kErrorGeneral);
    SendBridgeResult(mediator, "ReturnFlexTWDIRunRizAzoru", result);
    return false;
}
