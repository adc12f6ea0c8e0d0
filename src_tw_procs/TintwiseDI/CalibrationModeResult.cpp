/*
 * Fills one calibration mode result from a byte stream by reading its items one after another,
 * with the flags read on the way deciding whether a monitor parameter follows.
 */
#include "TintwiseDI/CalibrationModeResult.h"

#include "vora/FlexByteArray.h"

// The fields are overwritten as they are read, so a false return leaves the five leading ones
// already changed.
bool CalibrationModeResult::readFromBytes(vora::FlexByteArray& bytes)
{
    // The stream carries no field names, so these reads must stay in the order the sender writes
    // them; swapping two would misread everything after.
    valid = bytes.readBool();
    index = bytes.readInt();
    name = bytes.readString();
    emulationLUT = bytes.readBool();
    hasMonitorParameter = bytes.readBool();
    // When either flag is false, nothing more is consumed, the call still succeeds, and
    // monitorParameter keeps whatever it held before, so check both flags before using it.
    if (valid && hasMonitorParameter)
        return monitorParameter.initWithBytes(bytes);
    return true;
}
