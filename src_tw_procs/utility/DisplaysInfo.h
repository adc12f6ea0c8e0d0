// One display as the display information lists it: EDID product and manufacturer, and its resolution text.
#pragma once

#include <string>

struct DisplaysInfo {
    std::string productName;
    std::string manufacturer;
    // Width, height and colour depth joined by " x ", e.g. "2560 x 1440 x 32".
    std::string resolution;
};
