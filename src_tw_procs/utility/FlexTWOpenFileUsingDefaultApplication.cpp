#include "utility/FlexTWOpenFileUsingDefaultApplication.h"

#include <string>

#include "utility/TWUtilityFunctions.h"
#include "vora/ErrorCode.h"

bool FlexTWOpenFileUsingDefaultApplication::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const std::string path = args.readString();
    // Only a document of the system's own folders: a client never gets a
    // program or script of its choosing started.
    const bool opened = !args.shortRead() && OpenDocumentInFolders(path, OpenableDocumentFolders());
    vora::FlexByteArray reply;
    reply.writeInt(opened ? 0 : static_cast<int>(vora::kErrorGeneral));
    SendUtilityReply(mediator, "ReturnFlexTWOpenFileUsingDefaultApplication", reply);
    return false;
}
