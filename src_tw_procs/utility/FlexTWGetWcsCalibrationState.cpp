/*
 * Answers with the calibration state widened to an int. The 0 set before the query is what goes
 * out when the query writes nothing.
 */
#include "utility/FlexTWGetWcsCalibrationState.h"

#include "utility/TWUtilityFunctions.h"
#include "vora/ColorManagement.h"

bool FlexTWGetWcsCalibrationState::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    (void)data;
    (void)len;
    signed char state = 0; // the platform query leaves it as it is
    vora::CMMGetDCCState(&state);
    vora::FlexByteArray reply;
    reply.writeInt(state);
    SendUtilityReply(mediator, "ReturnFlexTWGetWcsCalibrationState", reply);
    return false;
}
