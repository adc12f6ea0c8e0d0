/*
 * Opens a connection once the first two arguments match the handshake words; further arguments are
 * ignored. It then answers "Permit" in bytes form, with three strings in a fixed order: server
 * identity with module name, database directory, user database directory.
 */
#include "Authorize.h"

#include "vora/FlexByteArray.h"
#include "vora/FlexHandshake.h"
#include "vora/FlexMediator.h"
#include "vora/Folders.h"

namespace vora_proc {

void Authorize::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    // A wrong handshake gets no answer at all.
    if (arguments.size() < 2 || arguments[0] != vora::kFlexVendorWord || arguments[1] != vora::kFlexClientIdentifier)
        return;
    mediator->setAuthorized();
    vora::FlexByteArray permit;
    permit.writeString(std::string(vora::kFlexServerIdentifier) + "+" + vora::GetModuleName());
    permit.writeString(vora::GetVORADBDirectory());
    permit.writeString(vora::GetVORAUserDBDirectory());
    mediator->sendAsync("Permit", permit);
}

} // namespace vora_proc
