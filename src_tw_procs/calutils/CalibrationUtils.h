// Calibration helpers shared by the calibration, measurement and gamut-update jobs: LUT reads, curves in Flex arrays,
// the front-sensor white.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dxc/DxCtrl.h"
#include "huecalc/ColourRecords.h"

namespace vora {
class FlexByteArray;
}
class CommonDoerDelegate;

// Appends the monitor's current tables to r, g, b: 1024 values per channel when size is 1024 and
// the monitor has 10-bit tables, else 256 (channels 5, 6, 7 in preset mode 10, else 1, 2, 3).
// A monitor-control failure throws twerror_exception TWCode::kMonitorFailure.
void GetCurrentLut(const std::string& serial, const std::string& product, unsigned size, DxCtrlPresetMode mode,
                   std::vector<double>& r, std::vector<double>& g, std::vector<double>& b);

// Reads the channels whose table is not null. Red and green failures throw twerror_exception
// TWCode::kMonitorFailure; the answer is the blue read's: its value when not negative, TWCode::kCancelled for the two
// tolerated codes, 0 without a blue table; any other blue failure throws as well.
int32_t GetCurrentLut(const std::string& serial, const std::string& product, DxCtrlPresetMode mode, double r[256],
                      double g[256], double b[256]);

// The 10-bit tables in one read; answers as the form above.
int32_t GetCurrentLut(const std::string& serial, const std::string& product, double r[1024], double g[1024],
                      double b[1024]);

// An int32 count, then that many doubles. A negative count, or one larger than the bytes left
// could hold, gives an empty curve (the count is consumed): no peer-chosen count allocates.
std::vector<double> GetTRCFromByteArray(vora::FlexByteArray& bytes);

// An int32 count, then every value as a double with 9 decimals.
void WriteLUTToByteArray(const std::vector<double>& lut, vora::FlexByteArray& bytes);

// The white measured three times with the monitor's integrated front sensor, averaged into X, Y, Z
// of out. 0 on success; on any failure out's X, Y, Z are 0 and the answer is the failure's code:
// vora::kErrorGeneral device or patch, TWCode::kSensorFailure a failed reading or a negative or dark mean,
// MCCode::BadReading a reading too large for the fixed-point form.
int32_t MeasureWhiteWithIFS(const std::string& serial, const std::string& product, CommonDoerDelegate* doer,
                            colour* out);
