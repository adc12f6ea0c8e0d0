/*
 * Moves the parameters of a standard colour mode to and from bytes. Both directions walk one table
 * of member pointers, so the six integers cannot fall out of step between them.
 */
#include "TintwiseDI/ParameterSetting.h"

#include "dxc/DxCtrl.h"
#include "vora/FlexByteArray.h"

namespace {

// The six integers between the candela flag and the HLG items, in wire order.
int32_t ParameterSetting::*const kSteps[] = {
    &ParameterSetting::brightness, &ParameterSetting::whitePoint, &ParameterSetting::reserved1,
    &ParameterSetting::reserved2,  &ParameterSetting::reserved3,  &ParameterSetting::gamma,
};

} // namespace

// Writes 9 items for a monitor with neither HLG feature and 11 for one with both.
void ParameterSetting::writeToBytes(vora::FlexByteArray* bytes, const char* serial, const char* product) const
{
    bytes->writeBool(brightnessIsCandela);
    for (auto field : kSteps)
        bytes->writeInt(this->*field);
    // The two features are asked about separately, since a monitor may have just one; a wrong
    // answer would shift every later item.
    if (DxCtrlSupportedHLGSystemGammaClipping(serial, product))
        bytes->writeBool(hlgClipping);
    if (DxCtrlSupportedHLGSystemGamma(serial, product))
        bytes->writeInt(hlgSystemGamma);
    bytes->writeInt(gamut);
    bytes->writeBool(clipping);
}

void ParameterSetting::readFromBytes(vora::FlexByteArray& bytes, const char* serial, const char* product)
{
    brightnessIsCandela = bytes.readBool();
    for (auto field : kSteps)
        this->*field = bytes.readInt();
    // An item the monitor lacks takes no bytes and its field keeps the value it had.
    if (DxCtrlSupportedHLGSystemGammaClipping(serial, product))
        hlgClipping = bytes.readBool();
    if (DxCtrlSupportedHLGSystemGamma(serial, product))
        hlgSystemGamma = bytes.readInt();
    gamut = bytes.readInt();
    clipping = bytes.readBool();
}
