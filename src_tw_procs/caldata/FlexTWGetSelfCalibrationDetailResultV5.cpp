/*
 * Answers the detail request from the V5 result, setting and target objects, with answerByIndex
 * doing the parsing, target matching and sending. For each self index readBlock lets readAll copy
 * the values out of the objects into a V5Block, and writeBlock later works from that copy. A
 * failed read becomes target ID 0, which the frame takes as a sign to leave the index out, so no
 * half-filled block is sent. The order of the writes is the reply's layout.
 */
#include "caldata/FlexTWGetSelfCalibrationDetailResultV5.h"

#include "caldata/SelfCalDetail.h"
#include "caldata/SelfCalDetailByIndex.h"
#include "monitor/SelfCalV5Objects.h"
#include "monitor/TWMonitorUtils.h"
#include "twbase/dxerror_exception.h"

namespace {

const int32_t kTableLength = 1024;

// What one index reports, read in full before anything is written.
struct V5Block {
    DxCtrlSelfCalibrationClockTime time = {};
    unsigned long executionTime = 0;
    int32_t error = 0;
    uint16_t targetID = 0;
    int32_t brightness = 0;
    int32_t contrast = 0;
    double gains[9] = {};
    double emulation[9] = {};
    DxCtrlHLGSystemGamma hlgSystemGamma = 0;
    signed char hlgClipping = 0;
    // The three tables get their full length up front because the LUT getter receives bare
    // pointers plus kTableLength and cannot grow them.
    std::vector<double> red = std::vector<double>(kTableLength, 0.0);
    std::vector<double> green = std::vector<double>(kTableLength, 0.0);
    std::vector<double> blue = std::vector<double>(kTableLength, 0.0);
    colour colours[4] = {};
};

bool failed(int32_t r) { return r < 0; }

// False when a read fails or the index is not enabled.
bool readAll(const std::string& serial, const std::string& product, unsigned mode, DxCtrlPresetMode presetMode,
             int index, SelfCalV5Objects& objects, V5Block& b)
{
    // This call supplies the three objects that the getters below read from, so it has to come
    // first.
    if (failed(TWMonitorGetSelfCalibrationResultV5(serial, product, mode, presetMode, index, &objects.result, &b.time,
                                                   &b.executionTime, &objects.setting, &objects.target)))
        return false;
    // A successful call is not enough: the getters need all three objects, so a null one drops the
    // index.
    if (!objects.result || !objects.setting || !objects.target)
        return false;
    // Starts at 0, so an index counts as enabled only when the call sets the flag.
    signed char enabled = 0;
    if (failed(TWGetSelfTargetV5Enable(serial, product, index, &enabled)) || !enabled)
        return false;
    // The chain stops at the first failing getter. The colours are stored as white, red, green,
    // blue because writeColours sends the array in index order.
    if (failed(DxCtrlSelfCalResultV5GetError(objects.result, &b.error)) ||
        failed(DxCtrlSelfCalTargetV5GetIDInt16(objects.target, &b.targetID)) ||
        failed(DxCtrlSelfCalResultSettingV5GetBrightness(objects.setting, &b.brightness)) ||
        failed(DxCtrlSelfCalResultSettingV5GetContrast(objects.setting, &b.contrast)) ||
        failed(DxCtrlSelfCalResultSettingV5GetGainMatrix(objects.setting, b.gains)) ||
        failed(DxCtrlSelfCalResultSettingV5GetEmulationMatrix(objects.setting, b.emulation)) ||
        failed(DxCtrlSelfCalResultSettingV5GetHLGSystemGamma(objects.setting, &b.hlgSystemGamma)) ||
        failed(DxCtrlSelfCalResultSettingV5GetHLGClipping(objects.setting, &b.hlgClipping)) ||
        failed(DxCtrlSelfCalResultSettingV5GetLUT(objects.setting, b.red.data(), b.green.data(), b.blue.data(),
                                                  kTableLength)) ||
        failed(DxCtrlSelfCalResultV5GetWhite(objects.result, &b.colours[0])) ||
        failed(DxCtrlSelfCalResultV5GetRed(objects.result, &b.colours[1])) ||
        failed(DxCtrlSelfCalResultV5GetGreen(objects.result, &b.colours[2])) ||
        failed(DxCtrlSelfCalResultV5GetBlue(objects.result, &b.colours[3])))
        return false;
    return true;
}

// One index's objects and what was read from them; the objects go when the index is done.
struct V5Index {
    // Kept beside the values so that one V5Index holds all the state of an index; answerByIndex
    // creates a new one on every pass of its loop.
    SelfCalV5Objects objects;
    V5Block b;
};

// The target ID, or 0 when a read fails or the index is not enabled.
uint16_t readBlock(const std::string& serial, const std::string& product, unsigned mode, DxCtrlPresetMode presetMode,
                   int index, V5Index& i)
{
    return readAll(serial, product, mode, presetMode, index, i.objects, i.b) ? i.b.targetID : 0;
}

void writeBlock(const std::string& serial, const std::string& product, const V5Index& i,
                const selfcaldetail::CorrelationEntry& entry, vora::FlexByteArray& block)
{
    const V5Block& b = i.b;
    block.writeShort(static_cast<int16_t>(b.targetID));
    selfcaldetail::writeTime(block, b.time);
    block.writeInt(static_cast<int32_t>(b.executionTime));
    block.writeShort(static_cast<int16_t>(entry.correctorID));
    block.writeString(entry.name);
    block.writeInt(entry.correlationID);
    block.writeInt(b.brightness);
    block.writeInt(b.contrast);
    // Indices 0, 4 and 8 are the diagonal of the nine gains, while the emulation matrix below goes
    // out whole.
    block.writeDouble(b.gains[0], 6);
    block.writeDouble(b.gains[4], 6);
    block.writeDouble(b.gains[8], 6);
    for (double v : b.emulation)
        block.writeDouble(v, 6);
    block.writeInt(b.hlgSystemGamma);
    block.writeBool(b.hlgClipping != 0);
    // The length comes before the tables and counts the entries of one table, so 1024 announces 3
    // x 1024 = 3072 values.
    block.writeInt(kTableLength);
    // The tables go one after the other, all of red, then green, then blue, not interleaved.
    for (const std::vector<double>* table : {&b.red, &b.green, &b.blue})
        for (double v : *table)
            block.writeDouble(v, 9);
    // The error is a 32-bit value placed after the tables, unlike the V2 block, which has a 16-bit
    // error right after the emulation matrix.
    block.writeInt(b.error);
    selfcaldetail::writeColours(block, serial, product, entry.kind, entry.correctorID, b.colours);
}

} // namespace

bool FlexTWGetSelfCalibrationDetailResultV5::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    selfcaldetail::answerByIndex<V5Index>(mediator, data, len, "ReturnFlexTWGetSelfCalibrationDetailResultV5",
                                          readBlock, writeBlock);
    return false;
}
