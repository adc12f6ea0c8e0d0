// Writers of the finish request's target and correlation sections: each reads its section and answers a result code.
#pragma once

#include <cstdint>

#include "vora/FlexByteArray.h"

// 0, or TWCode::kMonitorFailure when a monitor call failed.
int32_t SetSelfCalibrationTarget(const char* serial, const char* product, vora::FlexByteArray& request);
int32_t SetSelfCalibrationTarget2(const char* serial, const char* product, vora::FlexByteArray& request);
int32_t SetSelfCorrectionTarget(const char* serial, const char* product, vora::FlexByteArray& request);

// 0 when the built-in sensor was given data or cleared as asked, vora::kErrorNoData when
// none was found (the sensor is then cleared), TWCode::kMonitorFailure when a call failed.
int32_t SetCorrelationMatrix(const char* serial, const char* product, vora::FlexByteArray& request);
int32_t SetCorrelationCorrection(const char* serial, const char* product, vora::FlexByteArray& request);
