/*
 * Reads a mode index and then the new name, and passes both to SetColorModeName inside run. The
 * order of the reads is the wire order: swapping them would misread both arguments.
 */
#include "TintwiseDI/FlexTWDISetColorModeName.h"

#include <string>

#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"

bool FlexTWDISetColorModeName::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDISetColorModeName", data, len);
    const int32_t index = request.args().readInt();
    const std::string name = request.args().readString();
    request.reply().writeInt(request.run([&] {
        return TintwiseDIUtil::SetColorModeName(request.serial(), request.product(), static_cast<unsigned>(index),
                                                name);
    }));
    request.send(mediator);
    return false;
}
