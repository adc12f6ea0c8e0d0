// The record that loads a validation job: monitor, sensor, corrections, screen and the RGB or CMYK patches.
#pragma once

#include <string>

#include "validation/MonitorCMYKValidator.h"
#include "validation/MonitorValidator.h"
#include "vora/FlexByteArray.h"

struct ValidationJobRecord {
    // The sensor as the front end names it; the job turns it into a handle.
    std::string sensorText;
    // Everything but the sensor handle.
    MonitorValidator::Setup setup;
    // "RGB" exactly; any other kind is CMYK.
    bool rgb = false;
    colour referenceWhite{};
    MonitorCMYKValidator::Viewer viewer;

    // More patches than a front end validates in one run: a larger count is refused.
    static constexpr unsigned kMaxPatches = 4096;

    // Reads the whole record; false when it came up short, a count does not fit the bytes there, or
    // a chart for the document viewer has no cell for every patch. Nothing is kept from a refused record.
    static bool read(vora::FlexByteArray& args, ValidationJobRecord* out);
};
