// Pieces shared by the self-calibration detail commands: preparation, correlation entries, corrected colours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dxc/DxCtrl.h"
#include "vora/FlexByteArray.h"

namespace selfcaldetail {

// One correlation entry of a request, with its corrector identifier and name resolved.
struct CorrelationEntry {
    int32_t targetID = 0;
    int32_t kind = 0;
    int32_t correlationID = 0;
    bool useMatrix = false;
    int32_t matrixID = 0;
    int32_t correctorID = 0;
    std::string name;
};

// Measurement kind whose colours are corrected for the built-in sensor.
const int32_t kCorrectedKind = 2;
// The request's entry table has five places; further entries are not read.
const std::size_t kMaxEntries = 5;

// The self-calibration mode of the current input and the preset mode the result is read in, that
// preset selected on the monitor; 0, or the failure that leaves the reply empty.
int32_t prepare(const std::string& serial, const std::string& product, unsigned& mode, DxCtrlPresetMode& presetMode);

// Replaces the corrector identifier and name by those of the stored correlation, when one is named.
void resolveFromCorrelation(int32_t correlationID, int32_t& correctorID, std::string& name);

// Entries until the request has no bytes left (at most five, further bytes are not read), each
// resolved. False, with no entry, when an entry comes up short: the request is truncated.
bool readEntries(vora::FlexByteArray& args, std::vector<CorrelationEntry>& entries);

// The first entry carrying `targetID` (the monitor's unsigned 16-bit ID), or null.
const CorrelationEntry* findEntry(const std::vector<CorrelationEntry>& entries, uint16_t targetID);

// X, Y, Z of white, red, green and blue, corrected for the built-in sensor when `kind` asks for it and a
// corrector applies.
void writeColours(vora::FlexByteArray& reply, const std::string& serial, const std::string& product, int32_t kind,
                  int32_t correctorID, const colour (&colours)[4]);

void writeTime(vora::FlexByteArray& reply, const DxCtrlSelfCalibrationClockTime& time);

void send(void* mediator, const std::string& name, const vora::FlexByteArray& reply);

} // namespace selfcaldetail
