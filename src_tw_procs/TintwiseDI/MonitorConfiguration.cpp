/*
 * Converts a configuration from and to the front end's bytes. The two directions use different
 * layouts, so output of the writer cannot be fed back to the reader.
 */
#include "TintwiseDI/MonitorConfiguration.h"

#include <limits>

#include "RequestArgs.h"
#include "vora/FlexByteArray.h"

bool MonitorConfiguration::readFromBytes(vora::FlexByteArray& bytes, const char* serial, const char* product)
{
    const int32_t count = bytes.readInt();
    // A count the bytes cannot hold is refused before any mode is made for it.
    if (count > 0 && !countFits(bytes, count, kColorModeSettingMinBytes, std::numeric_limits<int32_t>::max()))
        return false;
    // Kept as received: -1 is stored but makes no modes, while the writer counts the list instead.
    colorModeCount = count;
    for (int32_t i = 0; i < count; ++i) {
        ColorModeSetting setting;
        setting.readFromBytes(bytes, serial, product);
        // The list is not cleared first, so reading into an object that already holds two modes
        // adds to them.
        colorModeSettings.push_back(setting);
    }
    if (bytes.readBool())
        schedule.readFromBytes(bytes);
    standardModeCalibration = static_cast<uint32_t>(bytes.readInt());
    keyLockState = bytes.readInt();
    return true;
}

void MonitorConfiguration::writeToBytes(vora::FlexByteArray* bytes, const char* serial, const char* product) const
{
    // The parameter of the same name hides the member, hence this->.
    bytes->writeString(this->product);
    // A std::string must not be built from a null pointer, so null goes out as empty.
    bytes->writeString(std::string(serial ? serial : ""));
    bytes->writeInt(static_cast<int>(colorModeSettings.size()));
    for (const ColorModeSetting& setting : colorModeSettings)
        setting.writeToBytes(bytes, serial, product);
    bytes->writeBool(scheduleFlag);
    if (!scheduleFlag)
        schedule.writeToBytes(bytes);
    bytes->writeInt(static_cast<int>(standardModeCalibration));
}
