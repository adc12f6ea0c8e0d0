/*
 * Puts the device managers behind plain functions, so callers compile the same way with or without
 * them. The choice falls at compile time: one set of definitions forwards to the managers, the
 * other keeps screen updates and turns the rest into no-ops or null. available() tells callers
 * which set they have.
 */
#include "DeviceCalls.h"

#include "vora/DeviceNotificationManager.h"
#include "vora/ScreenManager.h"

#if __has_include("vora/MonitorManager.h") && __has_include("vora/ColorSensorManager.h")
// Both headers must be found; one alone selects the fallback, since the forwarding set uses both
// managers.
#define FRAME_DEVICE_MANAGERS 1
#include "vora/ColorSensorManager.h"
#include "vora/MonitorManager.h"
#else
#define FRAME_DEVICE_MANAGERS 0
#endif

namespace frame_devices {

#if FRAME_DEVICE_MANAGERS

bool available() { return true; }
void detectMonitors() { vora::MonitorManager::Inst().detect(); }
void detectColorSensors() { vora::ColorSensorManager::Inst().detect(); }
void updateMonitor(int option) { vora::DeviceNotificationManager::Inst().updateMonitor(option); }
void updateColorSensor() { vora::DeviceNotificationManager::Inst().updateColorSensor(); }
void updateScreen() { vora::DeviceNotificationManager::Inst().updateScreen(); }
void setUseSettingFile(bool useFile) { vora::MonitorManager::Inst().setUseSettingFile(useFile); }
void setCommunicationPath(const DxCtrlCommunicationPass* paths, int count)
{
    vora::MonitorManager::Inst().setCommunicationPath(paths, count);
}
void* colorSensorHandle(unsigned long sensor)
{
    // An unknown sensor number yields an empty pointer here and is answered with null, the same
    // answer the fallback gives for any sensor.
    vora::ColorSensorManager::SensorPtr found = vora::ColorSensorManager::Inst().getColorSensor(sensor);
    return found ? found->getDeviceHandle() : nullptr;
}

#else

// Until the managers are there: screens only, no monitors or sensors.
bool available() { return false; }
void detectMonitors() {}
void detectColorSensors() {}
void updateMonitor(int) {}
void updateColorSensor() {}
void updateScreen() { vora::ScreenManager::Inst().update(nullptr); }
void setUseSettingFile(bool) {}
void setCommunicationPath(const DxCtrlCommunicationPass*, int) {}
void* colorSensorHandle(unsigned long) { return nullptr; }

#endif

} // namespace frame_devices
