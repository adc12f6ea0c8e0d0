// Monitor and colour-sensor events for the connections that subscribed to device events.
#pragma once
#include <string>
#include <vector>

#include "vora/CriticalSection.h"
#include "vora/NotificationManager.h"
#include "vora/Uncopyable.h"

namespace vora {

class ColorSensor;
class Monitor;

class DeviceNotificationManager : Uncopyable, public NotificationManager {
public:
    static DeviceNotificationManager& Inst();

    // Subscribes the mediator, tells it the current devices and then sends
    // "FlexRegisterDeviceNotificationComplete".
    void registerMediator(FlexMediator* mediator) override;

    // Re-detect screens, monitors or colour sensors and tell every subscriber what changed.
    // Each holds back the subscribed connections' commands until its events are out.
    void updateScreen();
    // Bit 0 of option: find the monitors from the monitor-control library's setting file.
    void updateMonitor(int option);
    void updateColorSensor();

    // Serial, product, screen id or "", then the monitor's capability items.
    void getAddedMonitorMsg(const Monitor* monitor, std::vector<std::string>* out) const;
    // Device kind in decimal, name, sensor handle in decimal.
    void getAddedColorSensorMsg(const ColorSensor* sensor, std::vector<std::string>* out) const;

    // "name|a|b|c|d".
    static std::string CreateCapString(const std::string& name, long a, long b, long c, long d);

protected:
    // Serialises subscriptions with device re-detection.
    CriticalSection deviceLock_;

private:
    DeviceNotificationManager() = default;
    // The current monitors and sensors, to the new subscriber alone.
    void sendCurrentDevices(FlexMediator* mediator);
};

} // namespace vora
