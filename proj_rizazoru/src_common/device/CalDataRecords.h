// CAL data of the monitors that keep it in numbered records: the record layouts in the monitor and in files.
#pragma once

#include <string>
#include <vector>

#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

// The three products that keep their CAL data in 11 records with digests, and that have 10-bit LUTs and HDR.
bool SupportsMultiRecord(const std::string& product);
bool Supports10bitLut(const std::string& product);
bool SupportsHDR(const std::string& product);
int GetRecordCount();

// AdjustmentDataPath + "/" + product + serial + "Adjustmentdata" + index; empty when that is no plain file name.
std::string CreateExternalFilePath(const std::string& serial, const std::string& product, int index);

// The record's digest (32 bytes), untouched when the record holds none; 0 or the failing code.
int GetCALDataHashByRecordIndexFromMonitor(const std::string& serial, const std::string& product, int index,
                                           std::vector<unsigned char>& hash);
// The digest the record file carries; false, hash untouched, when the file cannot be read.
bool GetCALDataHashByRecordIndexFromExternalFile(const std::string& serial, const std::string& product, int index,
                                                 std::vector<unsigned char>& hash);
// The record's XML text, untouched when the record holds none; 0 or the failing code. A damaged
// compressed payload raises Poco::Exception.
int GetCALDataXMLStringByRecordIndexFromMonitor(const std::string& serial, const std::string& product, int index,
                                                std::string& xml);
// The record file's XML text when it deciphers to text of the digest the file carries; false otherwise.
bool GetCALDataXMLStringByRecordIndexFromExternalFile(const std::string& serial, const std::string& product, int index,
                                                      std::string& xml);
// Writes one record to the monitor; 0 or the failing code.
int SaveCALDataToMonitor(const std::string& serial, const std::string& product, int index,
                         const std::vector<unsigned char>& hash, const std::string& xml);
// Writes one record file, owner-only; 0. Raises Poco::Exception when it cannot.
int SaveCALDataToExternalFile(const std::string& serial, const std::string& product, int index,
                              const std::vector<unsigned char>& hash, const std::string& xml);

// Record index of the MonitorInfo text: 0 the document without its modes, 1 to 10 one colour mode each.
// Raises Poco::Exception for text that is not such a document.
std::string CreateRecordsXMLStringByCALDataXMLString(std::string xml, unsigned index);
// The MonitorInfo text joined from records 0 to count - 1; raises Poco::Exception as above.
std::string CreateCALDataXMLStringByRecordsXMLString(std::vector<std::string> records, unsigned count);

// Bit p for flag p equal to 1 (p 0 to 9), bit 15 for flag 10.
unsigned short CreateSelfTargetEnableFlagsCombination(const std::vector<signed char>& flags);
// Sets enables[p] to 1 for each set bit of the mask; leaves the other 11 positions.
void GetTargetEnablesSettingWithSelfTargetEnableFlagsCombination(unsigned short mask, signed char* enables);

} // namespace tw::rizazoru::device
