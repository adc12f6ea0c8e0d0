// The bytes of the calibration job's progress and completion messages to the front end.
#pragma once

#include <cstdint>

#include "caljob/CalibrationRequest.h"
#include "huecalc/ColourRecords.h"

namespace vora {
class FlexByteArray;
}

class CalibrationMessages {
public:
    // The largest table value the front end's fixed point carries with 9 decimals; what a 10-bit
    // table reports as clipped becomes this value.
    static constexpr double kLutMax = 1.000962243;

    // One progress step; a reading the fixed point cannot carry is written as no reading.
    static void writeProgress(vora::FlexByteArray& out, int32_t phase, int a, int b, const colour& patch,
                              const colour& measured);
    // The completion of a run: its result record, or the failure code alone for a failed run or a
    // value the message cannot carry. Asks the monitor for what the record does not hold.
    static void writeComplete(vora::FlexByteArray& out, const CalibrationRequest& request, int32_t result,
                              const vora::CPCalibrationResultData& data, const colour native[4],
                              const colour& correlationTarget);

private:
    static void writeResult(vora::FlexByteArray& out, const CalibrationRequest& request,
                            const vora::CPCalibrationResultData& data, const colour native[4],
                            const colour& correlationTarget);
};
