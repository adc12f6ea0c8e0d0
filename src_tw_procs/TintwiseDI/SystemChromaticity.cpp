/*
 * Fetches the chromaticities of a monitor's primaries and white from the library and writes them
 * out as x and y pairs. Y is not sent, and writing before a read sends zeros.
 */
#include "TintwiseDI/SystemChromaticity.h"

#include <cstring>

#include "dxc/DxCtrl.h"
#include "vora/FlexByteArray.h"

SystemChromaticity::SystemChromaticity() { std::memset(&colours_, 0, sizeof colours_); }

int32_t SystemChromaticity::read(const char* serial, const char* product)
{
    return DxCtrlGetSystemChromaticity(serial, product, &colours_);
}

void SystemChromaticity::writeTo(vora::FlexByteArray& bytes) const
{
    for (const colour* c : {&colours_.red, &colours_.green, &colours_.blue, &colours_.white}) {
        bytes.writeDouble(c->x, 6);
        bytes.writeDouble(c->y, 6);
    }
}
