// The frame's calls into the framework's monitor and colour-sensor managers, in one place.
#pragma once
#include <cstdint>

#include "ovframe/OVFrame.h"

namespace frame_devices {

// False while the framework is built without its monitor and sensor managers.
bool available();
void detectMonitors();
void detectColorSensors();
void updateMonitor(int option);
void updateColorSensor();
void updateScreen();
void setUseSettingFile(bool useFile);
void setCommunicationPath(const DxCtrlCommunicationPass* paths, int count);
// The open measurement-device handle of the listed sensor at that address, null when none.
void* colorSensorHandle(unsigned long sensor);

} // namespace frame_devices
