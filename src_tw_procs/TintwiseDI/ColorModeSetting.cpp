/*
 * Moves a colour mode through a byte stream field by field with no tags, so the order here is the
 * format. The calibration flag goes ahead of the parameters because it decides whether they are
 * there.
 */
#include "TintwiseDI/ColorModeSetting.h"

#include "vora/FlexByteArray.h"

void ColorModeSetting::writeToBytes(vora::FlexByteArray* bytes, const char* serial, const char* product) const
{
    bytes->writeBool(valid);
    bytes->writeBool(calibrationMode);
    bytes->writeInt(index);
    bytes->writeString(name);
    bytes->writeBool(available);
    if (!calibrationMode)
        parameterSetting.writeToBytes(bytes, serial, product);
}

void ColorModeSetting::readFromBytes(vora::FlexByteArray& bytes, const char* serial, const char* product)
{
    calibrationMode = bytes.readBool();
    index = bytes.readInt();
    name = bytes.readString();
    available = bytes.readBool();
    // A calibration mode leaves the old parameterSetting untouched.
    if (!calibrationMode)
        parameterSetting.readFromBytes(bytes, serial, product);
}
