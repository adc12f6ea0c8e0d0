/*
 * Reads a serial and then a product string, and resets that monitor only when both read whole. No
 * reply is sent in either case.
 */
#include "utility/FlexTWColorReset.h"

#include <string>

#include "dxc/DxCtrl.h"
#include "vora/FlexByteArray.h"

bool FlexTWColorReset::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    (void)mediator;
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const std::string serial = args.readString();
    const std::string product = args.readString();
    if (!args.shortRead())
        DxCtrlReset(serial.c_str(), product.c_str(), 1); // not reported
    return false;
}
