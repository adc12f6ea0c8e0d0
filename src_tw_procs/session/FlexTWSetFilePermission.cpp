#include "session/FlexTWSetFilePermission.h"

#include <string>

#include "platform/TWUtilsMac.h"
#include "vora/FlexByteArray.h"

bool FlexTWSetFilePermission::operator()(void*, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const std::string path = args.readString();
    const std::string mode = args.readString();
    // A truncated request changes nothing: consumed, as a refused change is.
    if (args.shortRead())
        return false;
    // No reply: a change that happened goes on to the framework, a refused one is consumed.
    return TW_SetFilePermission(path.c_str(), mode.c_str());
}
