#include "FlexTWGetSelfCalibrationDetailResultV2.h"

#include "SelfCalDetail.h"
#include "TWMonitorUtils.h"

bool FlexTWGetSelfCalibrationDetailResultV2::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    const std::string serial = args.readString();
    const std::string product = args.readString();
    const std::string replyName = "ReturnFlexTWGetSelfCalibrationDetailResultV2" + serial + product;

    unsigned mode = 0;
    DxCtrlPresetMode presetMode;
    presetMode.number = 0;
    if (selfcaldetail::prepare(serial, product, mode, presetMode) != 0) {
        selfcaldetail::send(mediator, replyName, vora::FlexByteArray());
        return false;
    }
    const std::vector<selfcaldetail::CorrelationEntry> entries = selfcaldetail::readEntries(args);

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
                                                &setting, &target)
                < 0
            || target.active == 0 || target.targetID == 0)
            continue;
        const selfcaldetail::CorrelationEntry* entry = selfcaldetail::findEntry(entries, target.targetID);
        if (!entry)
            continue;

        reply.writeShort(static_cast<int16_t>(target.targetID));
        selfcaldetail::writeTime(reply, time);
        reply.writeInt(static_cast<int32_t>(executionTime));
        reply.writeShort(static_cast<int16_t>(entry->correctorID));
        reply.writeString(entry->name);
        reply.writeInt(entry->correlationID);
        reply.writeInt(setting.brightness);
        reply.writeInt(setting.contrast);
        reply.writeDouble(setting.gainMatrix[0], 6);
        reply.writeDouble(setting.gainMatrix[4], 6);
        reply.writeDouble(setting.gainMatrix[8], 6);
        for (double v : setting.emulationMatrix)
            reply.writeDouble(v, 6);
        reply.writeShort(static_cast<int16_t>(result.error));
        const colour colours[4] = {result.white, result.red, result.green, result.blue};
        selfcaldetail::writeColours(reply, serial, product, entry->kind, entry->correctorID, colours);
    }
    selfcaldetail::send(mediator, replyName, reply);
    return false;
}
