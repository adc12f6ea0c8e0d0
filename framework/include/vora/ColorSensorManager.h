// The process-wide colour sensors: those enumeration finds and those opened on request.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vora/ColorSensor.h"
#include "vora/Uncopyable.h"

namespace vora {

class ColorSensorManager : Uncopyable {
public:
    using SensorPtr = std::shared_ptr<ColorSensor>;
    using Handles = std::vector<unsigned long>;

    static ColorSensorManager& Inst();

    // A copy of the enumerated sensors, in enumeration order (what device events report).
    std::vector<SensorPtr> getColorSensors() const;
    // The listed sensor (enumerated or added) with that handle, else null. Handles are
    // increasing numbers that are never reused, so a stale one finds nothing; the sensor
    // returned stays alive while the caller holds it, even if an update drops it meanwhile.
    SensorPtr getColorSensor(unsigned long handle) const;
    // The enumerated sensor with that enumeration handle, else null.
    SensorPtr find(void* enumerationHandle) const;

    // The monitor's built-in sensor (one per HID handle); null when it has none.
    SensorPtr add(const std::string& serial, const std::string& product);
    // The added sensor of that kind, created on first use.
    SensorPtr add(MDDeviceID kind);
    // Drops an added sensor; an enumerated one stays listed.
    void erase(const ColorSensor* sensor);

    // Forgets the enumerated sensors and enumerates again.
    void detect();
    // Enumerates again; a sensor still connected keeps its object and handle. Appends the
    // handles of new sensors to added and of vanished ones to removed (either may be null).
    void update(Handles* added, Handles* removed);

private:
    ColorSensorManager() = default;
    ~ColorSensorManager() = default;

    // Every sensor connected now, the known ones reused from `known`.
    std::vector<SensorPtr> enumerate(const std::vector<SensorPtr>& known) const;
    void list(const SensorPtr& sensor);

    // Guards both lists and the handle counter.
    mutable std::mutex lock_;
    // Serialises enumerations with each other.
    std::mutex enumerationLock_;
    std::vector<SensorPtr> enumerated_;
    std::vector<SensorPtr> added_;
    unsigned long nextHandle_ = 1;
};

} // namespace vora
