/*
 * Passes a sensor correlation through untagged byte streams, where field order is the format:
 * written whole, read back as identifier and serial only.
 */
#include "TintwiseDI/CorrelationInfo.h"

#include "vora/FlexByteArray.h"

void CorrelationInfo::writeToBytes(vora::FlexByteArray* bytes) const
{
    bytes->writeInt(referenceSensorID);
    bytes->writeString(referenceSensorSerial);
    bytes->writeShort(year);
    // Each 8-bit part is widened to 16 bits, like the year.
    for (uint8_t part : {month, day, hour, minute, second})
        bytes->writeShort(static_cast<short>(part));
}

void CorrelationInfo::readFromBytes(vora::FlexByteArray& bytes)
{
    referenceSensorID = bytes.readInt();
    referenceSensorSerial = bytes.readString();
}
