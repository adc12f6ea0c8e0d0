// "FlexTWDoCalibration": reads a calibration request and starts the calibration job; answers whether it started.
#pragma once

#include <string>

#include "BytesProcInterface.h"
#include "calibrator/CalibrationParams.h"

namespace vora {
class FlexByteArray;
}

class FlexTWDoCalibration : public BytesProcInterface {
public:
    // One request as the argument carries it.
    struct Request {
        SensorParams sensor;
        std::string serial, product, displayId;
        vora::CPCalibrationTarget target;
        vora::CPCalibrationThreshold threshold;
    };

    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;

    // Reads the argument: conditional items only where the layout has them; whatever lies beyond
    // the end reads as 0, false or "".
    static Request read(vora::FlexByteArray& args);
};
