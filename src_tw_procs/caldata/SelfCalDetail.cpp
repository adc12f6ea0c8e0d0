/*
 * Holds the steps the self-calibration detail replies have in common. answerByIndex first calls
 * readEntries to parse and resolve the request's entries, then prepare to put the monitor in the
 * right preset mode, and only then reads results. For each index findEntry picks the entry, whose
 * kind and correctorID later decide in writeColours whether the colours are corrected. The write
 * helpers append to the caller's reply, so the order of calls is the order of bytes.
 */
#include "caldata/SelfCalDetail.h"

#include <cstring>

#include "meterfix/MeterFix.h"
#include "monitor/TWMonitorUtils.h"
#include "ovframe/OVFrame.h"
#include "twbase/dxerror_exception.h"

namespace selfcaldetail {

namespace {

// The store's names are fixed-size fields that need not end in a terminator.
std::string fieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

} // namespace

int32_t prepare(const std::string& serial, const std::string& product, unsigned& mode, DxCtrlPresetMode& presetMode)
{
    int32_t r = TWMonitorGetSelfCalibrationModeFromCurrentInput(serial, product, &mode);
    if (r < 0)
        return r;
    TWMonitorGetPresetModeForApplyTarget(serial, product, false, &presetMode);
    DxCtrlPresetMode current;
    // Set to -1 before the query, so the comparison below does not work on an uninitialised
    // number.
    current.number = -1;
    r = DxCtrlGetPresetMode(serial.c_str(), product.c_str(), &current);
    if (dxIsFailure(r))
        return r;
    // The monitor is switched only when it is in another preset mode, which spares a needless
    // write.
    if (current.number != presetMode.number) {
        r = DxCtrlSetPresetMode(serial.c_str(), product.c_str(), presetMode);
        if (dxIsFailure(r))
            return r;
    }
    return 0;
}

void resolveFromCorrelation(int32_t correlationID, int32_t& correctorID, std::string& name)
{
    // IDs below 1 name no stored correlation; the caller's corrector and name then stay as the
    // request gave them, as they do when the lookup fails.
    if (correlationID < 1)
        return;
    MDCorrelationInfo info{};
    if (MDGetCorrelationInfo(static_cast<unsigned>(correlationID), &info) < 0)
        return;
    correctorID = info.referenceId;
    name = fieldText(info.referenceName, sizeof info.referenceName);
}

bool readEntries(vora::FlexByteArray& args, std::vector<CorrelationEntry>& entries)
{
    entries.clear();
    // With six entries in the request, five are kept and the rest stays unread, which does not
    // count as truncation.
    while (args.bytesAvailable() > 0 && entries.size() < kMaxEntries) {
        CorrelationEntry e;
        e.targetID = args.readInt();
        e.kind = args.readInt();
        e.correlationID = args.readInt();
        e.useMatrix = args.readBool();
        e.matrixID = args.readInt();
        e.correctorID = args.readInt();
        e.name = args.readString();
        // An entry cut off in the middle is never stored.
        if (args.shortRead())
            break;
        entries.push_back(e);
    }
    // One short entry voids the earlier complete ones as well, so a caller never works with part
    // of a table.
    if (args.shortRead()) {
        entries.clear();
        return false;
    }
    for (CorrelationEntry& e : entries) {
        // With useMatrix set, the correlation ID is not consulted at all: a matrixID of 0 or a
        // failed lookup leaves the request's own corrector and name in place.
        if (e.useMatrix && e.matrixID >= 1) {
            MDCorrelationMatrixInfo info{};
            if (MDGetCorrelationMatrixInfo(static_cast<unsigned>(e.matrixID), &info) >= 0) {
                e.correctorID = info.referenceId;
                e.name = fieldText(info.referenceName, sizeof info.referenceName);
            }
        } else if (!e.useMatrix) {
            resolveFromCorrelation(e.correlationID, e.correctorID, e.name);
        }
    }
    return true;
}

const CorrelationEntry* findEntry(const std::vector<CorrelationEntry>& entries, uint16_t targetID)
{
    // If two entries carry the same target ID, the earlier one wins.
    for (const CorrelationEntry& e : entries)
        if (e.targetID == static_cast<int32_t>(targetID))
            return &e;
    return nullptr;
}

void writeColours(vora::FlexByteArray& reply, const std::string& serial, const std::string& product, int32_t kind,
                  int32_t correctorID, const colour (&colours)[4])
{
    // Stays null for other kinds, and the colours then go out as measured.
    void* corrector = nullptr;
    if (kind == kCorrectedKind) {
        const uint16_t revision = static_cast<uint16_t>(DxCtrlGetPanelRevision(serial.c_str(), product.c_str()));
        corrector = MDGetPlainCorrectorFor2DegCorrectedMeasurement(correctorID, product.c_str(), revision);
    }
    for (const colour& c : colours) {
        colour out = c;
        if (corrector) {
            colour corrected = c;
            // The correction is decided colour by colour: if it fails for red, red goes out as
            // measured while the others can still be corrected.
            if (MDCorrectMeasuredValue(corrector, c, &corrected) >= 0)
                out = corrected;
        }
        reply.writeDouble(out.X, 6);
        reply.writeDouble(out.Y, 6);
        reply.writeDouble(out.Z, 6);
    }
}

void writeTime(vora::FlexByteArray& reply, const DxCtrlSelfCalibrationClockTime& time)
{
    reply.writeShort(static_cast<int16_t>(time.year));
    reply.writeShort(static_cast<int16_t>(time.month));
    reply.writeShort(static_cast<int16_t>(time.day));
    reply.writeShort(static_cast<int16_t>(time.hour));
    reply.writeShort(static_cast<int16_t>(time.minute));
}

void send(void* mediator, const std::string& name, const vora::FlexByteArray& reply)
{
    OVFrameFlexMediatorSendBytesAsync(mediator, name.c_str(), reply.data(), static_cast<unsigned>(reply.size()));
}

} // namespace selfcaldetail
