#include "session/FlexTWSetup.h"

#include <string>

#include "TWProcsConfig.h"
#include "ovframe/OVFrame.h"
#include "session/SessionLocks.h"
#include "vora/ColorManagement.h"
#include "vora/FlexByteArray.h"
#include "vora/Folders.h"
#include "vora/OSUtilities.h"

bool FlexTWSetup::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const bool isQZ = args.readBool();
    // Without its edition flag the request chooses no folder and is not answered.
    if (args.shortRead())
        return false;

    SessionLocks::instance().ensureInitialised();

    // Existing folders are fine; a folder that cannot be made shows up later.
    std::string folder = vora::GetCommonApplicationDataDirectory() + "/VORA";
    vora::MakeDirectory(folder);
    folder += isQZ ? "/Tintwise QZ" : "/Tintwise 6";
    vora::MakeDirectory(folder);

    char decimal[10] = {0};
    char grouping[10] = {0};
    if (!vora::GetNumberSeparators(decimal, grouping)) {
        decimal[0] = '.';
        decimal[1] = '\0';
        grouping[0] = '\0';
    }
    // A locale that groups nothing (the C locale) still gets the front end's usual separator.
    if (grouping[0] == '\0') {
        grouping[0] = ',';
        grouping[1] = '\0';
    }

    vora::FlexByteArray reply;
    reply.writeShort(vora::HasAdminAuthority() ? 1 : 0);
    reply.writeString(folder);
    reply.writeString(vora::GetCommonICCProfilesDirectory());
    reply.writeString(vora::GetUserICCProfilesDirectory());
    reply.writeString(decimal, sizeof decimal);
    reply.writeString(grouping, sizeof grouping);
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWSetup", reply.data(), static_cast<unsigned>(reply.size()));

    TWProcsConfig* config = TWProcsConfig::Inst();
    config->load();
    config->InitIsQZ(isQZ);
    return false;
}
