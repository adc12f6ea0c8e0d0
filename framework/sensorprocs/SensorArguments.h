// Argument conversions of the measurement-device commands: sensor handles, modes, observers, numbers.
#pragma once
#include <cstdint>
#include <string>

#include "vora/ColorSensorManager.h"

namespace vora_proc {

// The listed sensor that the handle text names; null for any other text, including one
// that is not exactly a decimal handle ("12x", " 12", "-1").
vora::ColorSensorManager::SensorPtr GetColorSensor(const std::string& handle);

// "emission" 0, "reflectance" 1, "ambient" 2, anything else 0 (letter case counts).
int GetMeasurementModeFromArg(const std::string& text);
// "2Deg" 0, "10Deg" 1, anything else 0 (letter case counts).
int GetObserverKeyFromArg(const std::string& text);

// Whole decimal texts only, within the type's range; false leaves the value alone.
bool parseUnsigned(const std::string& text, std::uint32_t& value);
bool parseSigned(const std::string& text, std::int32_t& value);

} // namespace vora_proc
