/*
 * Replies with the code and the monitor's chromaticities; one record does both the reading and the
 * writing, and it is written even when the read failed.
 */
#include "TintwiseDI/FlexTWDIGetSystemChromaticity.h"

#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/SystemChromaticity.h"

bool FlexTWDIGetSystemChromaticity::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDIGetSystemChromaticity", data, len);
    SystemChromaticity chromaticity;
    request.reply().writeInt(request.run([&] { return chromaticity.read(request.s(), request.p()); }));
    chromaticity.writeTo(request.reply());
    request.send(mediator);
    return false;
}
