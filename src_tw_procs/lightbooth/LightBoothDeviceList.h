// The light boxes found now, as the two list commands answer them: count, then product type and serial of each.
#pragma once

#include "vora/FlexByteArray.h"

class LightBoothDeviceList {
public:
    // Rescans and opens each box for a moment (about 500 ms in remote operation), then appends the list
    // to out. While an adjustment drives the boxes it touches none and lists none.
    static void write(vora::FlexByteArray& out);
};
