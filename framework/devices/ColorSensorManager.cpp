/*
 * Keeps sensors in two lists: those the MD library enumerates, replaced by detect and update, and
 * those added by request, which stay until erase. Both hold shared pointers, so a sensor dropped
 * here lives on while a caller keeps it. A sensor is numbered when first listed, and 0 means not
 * numbered yet. enumerationLock_ lets one enumeration run at a time and is taken before lock_,
 * which guards the lists and the numbers.
 */
#include "vora/ColorSensorManager.h"

#include <algorithm>

#include "dxc/DxCtrl.h"
#include "meterhub/MeterHubResultCodes.h"

namespace vora {

namespace {

} // namespace

ColorSensorManager& ColorSensorManager::Inst()
{
    static ColorSensorManager instance;
    return instance;
}

// Returns a copy that the caller can walk without the lock. Sensors from add are not in it.
std::vector<ColorSensorManager::SensorPtr> ColorSensorManager::getColorSensors() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return enumerated_;
}

ColorSensorManager::SensorPtr ColorSensorManager::getColorSensor(unsigned long handle) const
{
    if (handle == 0)
        return nullptr;
    std::lock_guard<std::mutex> hold(lock_);
    for (const auto* list : {&enumerated_, &added_})
        for (const SensorPtr& s : *list)
            if (s->handle_ == handle)
                return s;
    return nullptr;
}

ColorSensorManager::SensorPtr ColorSensorManager::find(void* enumerationHandle) const
{
    std::lock_guard<std::mutex> hold(lock_);
    for (const SensorPtr& s : enumerated_)
        if (s->enumerationHandle_ == enumerationHandle)
            return s;
    return nullptr;
}

void ColorSensorManager::list(const SensorPtr& sensor)
{
    // Called under lock_: numbers are handed out once, in order.
    if (sensor->handle_ == 0)
        sensor->handle_ = nextHandle_++;
}

ColorSensorManager::SensorPtr ColorSensorManager::add(const std::string& serial, const std::string& product)
{
    std::lock_guard<std::mutex> hold(lock_);
    void* hid = nullptr;
    if (DxCtrlGetHIDHandle(serial.c_str(), product.c_str(), &hid) < 0 || !hid)
        return nullptr;
    // The HID handle decides, so asking again for the same device returns the sensor already
    // there.
    for (const SensorPtr& s : added_)
        if (s->hidHandle_ == hid)
            return s;
    SensorPtr sensor = std::make_shared<ColorSensor>(hid);
    list(sensor);
    added_.push_back(sensor);
    return sensor;
}

ColorSensorManager::SensorPtr ColorSensorManager::add(MDDeviceID kind)
{
    std::lock_guard<std::mutex> hold(lock_);
    // A sensor added through a HID handle can have the same kind, but it stands for one particular
    // device and is passed over.
    for (const SensorPtr& s : added_)
        if (!s->hidHandle_ && s->kind_ == kind)
            return s;
    SensorPtr sensor = std::make_shared<ColorSensor>(kind);
    list(sensor);
    added_.push_back(sensor);
    return sensor;
}

void ColorSensorManager::erase(const ColorSensor* sensor)
{
    // Declared before the lock guard and so destroyed after it: if this is the last reference, the
    // sensor goes away with lock_ already released.
    SensorPtr dropped;
    std::lock_guard<std::mutex> hold(lock_);
    // The pointer is compared but not followed. One that is not in added_, such as an enumerated
    // sensor, changes nothing.
    auto it = std::find_if(added_.begin(), added_.end(), [sensor](const SensorPtr& s) { return s.get() == sensor; });
    if (it == added_.end())
        return;
    dropped = *it;
    added_.erase(it);
}

// Asks for index 0, 1, 2 and so on until the library reports the end. A device whose handle is in
// `known` keeps its sensor object, and with it the number and any open connection; others get a
// new object without a number.
std::vector<ColorSensorManager::SensorPtr> ColorSensorManager::enumerate(const std::vector<SensorPtr>& known) const
{
    std::vector<SensorPtr> found;
    for (int index = 0;; ++index) {
        MDDeviceID kind = 0;
        void* device = nullptr;
        if (MDEnumConnectedDevices(index, &kind, &device) == MD_END_OF_LIST)
            break;
        auto same = std::find_if(known.begin(), known.end(),
                                 [device](const SensorPtr& s) { return s->enumerationHandle_ == device; });
        found.push_back(same != known.end() ? *same : std::make_shared<ColorSensor>(kind, device));
    }
    return found;
}

void ColorSensorManager::detect()
{
    std::lock_guard<std::mutex> serial(enumerationLock_);
    // With nothing known, every device gets a new object and number, even one that was listed
    // before. update keeps them.
    std::vector<SensorPtr> found = enumerate({});
    std::vector<SensorPtr> old;
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (const SensorPtr& s : found)
            list(s);
        old.swap(enumerated_);
        enumerated_ = found;
    }
    // The old sensors go outside the lock; one still in use elsewhere lives until it is let go.
}

void ColorSensorManager::update(Handles* added, Handles* removed)
{
    std::lock_guard<std::mutex> serial(enumerationLock_);
    // getColorSensors takes lock_ itself, so it must be called before this method holds it.
    std::vector<SensorPtr> known = getColorSensors();
    // The library is asked without the lock held, so lookups go on meanwhile.
    std::vector<SensorPtr> found = enumerate(known);
    std::vector<SensorPtr> old;
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (const SensorPtr& s : found) {
            // Reused sensors already have a number. With 1 and 2 known and 3 next, a third device
            // is reported as 3.
            if (s->handle_ == 0) {
                list(s);
                if (added)
                    added->push_back(s->handle_);
            }
        }
        old.swap(enumerated_);
        enumerated_ = found;
    }
    // No lock is needed here: both lists are local, and a number does not change once given.
    if (removed)
        for (const SensorPtr& s : old)
            if (std::find(found.begin(), found.end(), s) == found.end())
                removed->push_back(s->handle_);
}

} // namespace vora
