/*
 * Answers a request for the detail of each self index by handing two callbacks to answerByIndex,
 * which parses the request, matches targets and sends the reply. For one index, readBlock fills a
 * fresh V2Block and returns its target ID, and writeBlock turns that block into bytes once a
 * request entry with the same ID is found. The order of the writes is the reply's layout, so a
 * reader must take the fields in the same order.
 */
#include "caldata/FlexTWGetSelfCalibrationDetailResultV2.h"

#include "caldata/SelfCalDetail.h"
#include "caldata/SelfCalDetailByIndex.h"
#include "monitor/TWMonitorUtils.h"

namespace {

// What one self index reports.
struct V2Block {
    DxCtrlSelfCalibrationResultV4 result = {};
    DxCtrlSelfCalibrationClockTime time = {};
    unsigned long executionTime = 0;
    DxCtrlSelfCalibrationResultSetting setting = {};
    DxCtrlSelfCalibrationTargetV3 target = {};
};

// The target ID, or 0 when the index cannot be read or its target is not active.
uint16_t readBlock(const std::string& serial, const std::string& product, unsigned mode, DxCtrlPresetMode presetMode,
                   int index, V2Block& b)
{
    // The active flag is looked at only after a successful read, because the failure test comes
    // first.
    if (TWMonitorGetSelfCalibrationResultV2(serial, product, mode, presetMode, index, &b.result, &b.time,
                                            &b.executionTime, &b.setting, &b.target) < 0 ||
        b.target.active == 0)
        return 0;
    return b.target.targetID;
}

void writeBlock(const std::string& serial, const std::string& product, const V2Block& b,
                const selfcaldetail::CorrelationEntry& entry, vora::FlexByteArray& block)
{
    block.writeShort(static_cast<int16_t>(b.target.targetID));
    selfcaldetail::writeTime(block, b.time);
    block.writeInt(static_cast<int32_t>(b.executionTime));
    block.writeShort(static_cast<int16_t>(entry.correctorID));
    block.writeString(entry.name);
    block.writeInt(entry.correlationID);
    block.writeInt(b.setting.brightness);
    block.writeInt(b.setting.contrast);
    // Indices 0, 4 and 8 are the diagonal of a 3x3 matrix; its other elements are not sent.
    block.writeDouble(b.setting.gainMatrix[0], 6);
    block.writeDouble(b.setting.gainMatrix[4], 6);
    block.writeDouble(b.setting.gainMatrix[8], 6);
    for (double v : b.setting.emulationMatrix)
        block.writeDouble(v, 6);
    block.writeShort(static_cast<int16_t>(b.result.error));
    const colour colours[4] = {b.result.white, b.result.red, b.result.green, b.result.blue};
    selfcaldetail::writeColours(block, serial, product, entry.kind, entry.correctorID, colours);
}

} // namespace

bool FlexTWGetSelfCalibrationDetailResultV2::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    selfcaldetail::answerByIndex<V2Block>(mediator, data, len, "ReturnFlexTWGetSelfCalibrationDetailResultV2",
                                          readBlock, writeBlock);
    return false;
}
