#include "caldata/FlexTWGetSelfCalibrationDetailResultV2.h"

#include <exception>

#include "caldata/SelfCalDetail.h"
#include "monitor/TWMonitorUtils.h"

bool FlexTWGetSelfCalibrationDetailResultV2::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    const std::string serial = args.readString();
    const std::string product = args.readString();
    const std::string replyName = "ReturnFlexTWGetSelfCalibrationDetailResultV2" + serial + product;

    unsigned mode = 0;
    DxCtrlPresetMode presetMode;
    presetMode.number = 0;
    // The whole request is read before the monitor is touched: a truncated one answers the empty payload.
    std::vector<selfcaldetail::CorrelationEntry> entries;
    if (!selfcaldetail::readEntries(args, entries) || selfcaldetail::prepare(serial, product, mode, presetMode) != 0) {
        selfcaldetail::send(mediator, replyName, vora::FlexByteArray());
        return false;
    }

    vora::FlexByteArray reply;
    reply.writeString(serial);
    reply.writeString(product);
    reply.writeInt(static_cast<int32_t>(entries.size()));
    const int count = DxCtrlGetSelfIndexCount(serial.c_str(), product.c_str());
    for (int j = 0; j < count; ++j) {
        DxCtrlSelfCalibrationResultV4 result = {};
        DxCtrlSelfCalibrationClockTime time = {};
        unsigned long executionTime = 0;
        DxCtrlSelfCalibrationResultSetting setting = {};
        DxCtrlSelfCalibrationTargetV3 target = {};
        if (TWMonitorGetSelfCalibrationResultV2(serial, product, mode, presetMode, j, &result, &time, &executionTime,
                                                &setting, &target) < 0 ||
            target.active == 0 || target.targetID == 0)
            continue;
        const selfcaldetail::CorrelationEntry* entry = selfcaldetail::findEntry(entries, target.targetID);
        if (!entry)
            continue;

        // A value the byte form cannot carry leaves the index out, like an index that cannot be read.
        vora::FlexByteArray block;
        try {
            block.writeShort(static_cast<int16_t>(target.targetID));
            selfcaldetail::writeTime(block, time);
            block.writeInt(static_cast<int32_t>(executionTime));
            block.writeShort(static_cast<int16_t>(entry->correctorID));
            block.writeString(entry->name);
            block.writeInt(entry->correlationID);
            block.writeInt(setting.brightness);
            block.writeInt(setting.contrast);
            block.writeDouble(setting.gainMatrix[0], 6);
            block.writeDouble(setting.gainMatrix[4], 6);
            block.writeDouble(setting.gainMatrix[8], 6);
            for (double v : setting.emulationMatrix)
                block.writeDouble(v, 6);
            block.writeShort(static_cast<int16_t>(result.error));
            const colour colours[4] = {result.white, result.red, result.green, result.blue};
            selfcaldetail::writeColours(block, serial, product, entry->kind, entry->correctorID, colours);
        } catch (const std::exception&) {
            continue;
        }
        reply.writeBytes(block.data(), block.size());
    }
    selfcaldetail::send(mediator, replyName, reply);
    return false;
}
