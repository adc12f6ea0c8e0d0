/*
 * Reads one self-correction target as a fixed run of 141 bytes with no optional parts. Any active
 * code but 1 means inactive. Only the diagonal of the gain matrix travels; its other elements keep
 * their values, 0 in a fresh record.
 */
#include "TintwiseDI/SelfCorrectionTarget.h"

#include "vora/FlexByteArray.h"

void SelfCorrectionTarget::readFromBytes(vora::FlexByteArray& bytes)
{
    correction.targetID = static_cast<uint16_t>(bytes.readInt());
    correction.active = bytes.readInt() == 1 ? 1 : 0;
    correction.P = bytes.readDouble();
    correction.Q = bytes.readDouble();
    correction.R = bytes.readDouble();
    calibrationExecutionTime = bytes.readInt();
    resultSetting.brightness = bytes.readInt();
    resultSetting.contrast = bytes.readInt();
    for (int diagonal : {0, 4, 8})
        resultSetting.gainMatrix[diagonal] = bytes.readDouble();
    for (double& element : resultSetting.emulationMatrix)
        element = bytes.readDouble();
    enabled = bytes.readBool();
}
