#include "netagent/FlexTWDIExitRizAzoru.h"

#include <fcntl.h>
#include <unistd.h>

#include "netagent/BridgeArgs.h"
#include "netagent/RizAzoruBridge.h"
#include "netagent/RizAzoruPaths.h"
#include "vora/ErrorCode.h"

bool FlexTWDIExitRizAzoru::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const std::string folder = ReadBridgeText(args);
    // The agent stops whatever the folder: the reply says whether one ran (0) or none did. Only
    // the flag file depends on the folder, and a refused or missing one gets none.
    const bool flagAllowed = !args.shortRead() && RizAzoruPaths::folderAllowed(folder);
    SendBridgeResult(mediator, "ReturnFlexTWDIExitRizAzoru", ExitRizAzoru());
    if (!flagAllowed)
        return false;
    // The front end waits for this file; one already there keeps what it holds, and a link
    // put in its place is not followed. A failure here is not reported.
    const int fd = ::open((folder + "/flag").c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
    return false;
}
