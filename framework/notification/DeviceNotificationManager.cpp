/*
 * Tells subscribed connections which monitors and color sensors exist and how they change. A new
 * subscriber first gets the current devices as Added messages; after that the update methods make
 * a device manager detect again and send the differences it reports. First registrations and
 * updates share the device-event lock, so a change is either already in a new subscriber's list or
 * sent to it afterwards. Updates also hold the subscribers' proc locks, which keeps their commands
 * from running while the device lists change.
 */
#include "vora/DeviceNotificationManager.h"

#include <cstdint>

#include "dxc/DxCtrl.h"
#include "vora/ColorSensorManager.h"
#include "vora/ErrorCode.h"
#include "vora/FlexMediator.h"
#include "vora/MonitorManager.h"
#include "vora/ScopedCriticalSection.h"
#include "vora/ScreenManager.h"
#include "vora/StringUtils.h"

namespace vora {

namespace {

// Holds one connection's proc lock for a scope. It does not pin the mediator, so the caller must
// keep that alive until the scope ends.
class ProcLock {
public:
    explicit ProcLock(FlexMediator* mediator) : mediator_(mediator) { mediator_->lockProc(); }
    ~ProcLock() { mediator_->unlockProc(); }
    ProcLock(const ProcLock&) = delete;
    ProcLock& operator=(const ProcLock&) = delete;

private:
    FlexMediator* mediator_;
};

// The device-event lock, then every subscriber's proc lock; released in reverse on every way out.
class UpdateLock {
public:
    UpdateLock(CriticalSection& deviceLock, NotificationManager& subscribers)
        : hold_(deviceLock), subscribers_(subscribers)
    {
        subscribers_.lockMediators();
    }
    ~UpdateLock() { subscribers_.unlockMediators(); }
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;

private:
    // Declared first, so it is locked before the constructor body takes the proc locks and
    // released only after the destructor body has given them back.
    ScopedCriticalSection hold_;
    NotificationManager& subscribers_;
};

// A monitor that is on no screen gives an empty string, so the later fields of a message keep
// their positions.
std::string screenIDOf(const Monitor* monitor)
{
    return monitor->getScreen() ? monitor->getScreen()->getScreenID() : std::string();
}

} // namespace

DeviceNotificationManager& DeviceNotificationManager::Inst()
{
    static DeviceNotificationManager instance;
    return instance;
}

void DeviceNotificationManager::registerMediator(FlexMediator* mediator)
{
    if (!mediator)
        return;
    {
        // Re-entered at once on the connection's own command thread.
        ProcLock command(mediator);
        if (isRegistered(mediator)) {
            // An update that is under way holds the device-event lock and waits for
            // this connection's proc lock: waiting for its lock here would close a
            // cycle. Holding our proc lock already keeps any update from changing the
            // device lists, so the current devices can be sent without it.
            sendCurrentDevices(mediator);
        } else {
            // Waiting here with our proc lock held closes no cycle: an update waits only for
            // mediators already in the set, and this one joins it after the wait.
            ScopedCriticalSection hold(deviceLock_);
            NotificationManager::registerMediator(mediator);
            sendCurrentDevices(mediator);
        }
    }
    // Both branches end here, so a repeated registration gets the device list and the confirmation
    // again. It goes out after the list, with the proc lock already released.
    mediator->sendAsync("FlexRegisterDeviceNotificationComplete", std::vector<std::string>());
}

void DeviceNotificationManager::sendCurrentDevices(FlexMediator* mediator)
{
    // Messages are built under the monitor manager's lock, since they read its Monitor objects,
    // and sent once it is released.
    std::vector<std::vector<std::string>> monitors;
    {
        MonitorManager& manager = MonitorManager::Inst();
        ScopedCriticalSection hold(manager.getLock());
        for (const Monitor* m : manager.getMonitors()) {
            monitors.emplace_back();
            getAddedMonitorMsg(m, &monitors.back());
        }
    }
    for (const auto& message : monitors)
        mediator->sendAsync("AddedMonitor", message);
    // Only what enumeration found; sensors opened on request are not devices that came or went.
    for (const auto& sensor : ColorSensorManager::Inst().getColorSensors()) {
        std::vector<std::string> message;
        getAddedColorSensorMsg(sensor.get(), &message);
        mediator->sendAsync("AddedColorSensor", message);
    }
}

void DeviceNotificationManager::updateScreen()
{
    // Installs the monitors' attacher before the screens are rebuilt.
    MonitorManager::Inst();
    UpdateLock hold(deviceLock_, *this);
    std::vector<Monitor*> changed;
    ScreenManager::Inst().update(&changed);
    for (const Monitor* m : changed)
        dispatchMessageAsync("ChangedMonitorScreen", {m->getSerial(), m->getProduct(), screenIDOf(m)});
}

void DeviceNotificationManager::updateMonitor(int option)
{
    UpdateLock hold(deviceLock_, *this);
    MonitorManager& manager = MonitorManager::Inst();
    // Set before detection, so this same update already works with the new option.
    manager.setOption(option);
    MonitorManager::MonitorNames added, removed;
    manager.update(&added, &removed);
    for (const auto& name : added) {
        std::vector<std::string> message;
        getAddedMonitorMsg(manager.getMonitor(name.first, name.second), &message);
        dispatchMessageAsync("AddedMonitor", message);
    }
    for (const auto& name : removed)
        dispatchMessageAsync("RemovedMonitor", {name.first, name.second});
}

void DeviceNotificationManager::updateColorSensor()
{
    UpdateLock hold(deviceLock_, *this);
    ColorSensorManager& manager = ColorSensorManager::Inst();
    ColorSensorManager::Handles added, removed;
    manager.update(&added, &removed);
    for (unsigned long handle : added) {
        ColorSensorManager::SensorPtr sensor = manager.getColorSensor(handle);
        // A handle reported as added may no longer resolve to a sensor; it is passed over instead
        // of being announced without fields.
        if (!sensor)
            continue;
        std::vector<std::string> message;
        getAddedColorSensorMsg(sensor.get(), &message);
        dispatchMessageAsync("AddedColorSensor", message);
    }
    for (unsigned long handle : removed)
        dispatchMessageAsync("RemovedColorSensor", {std::to_string(handle)});
}

// Builds one capability entry of a name and four numbers, with 0 for unused places:
// ("NativeResolution", 3840, 2160, 0, 0) gives "NativeResolution|3840|2160|0|0".
std::string DeviceNotificationManager::CreateCapString(const std::string& name, long a, long b, long c, long d)
{
    return join_strings({name, std::to_string(a), std::to_string(b), std::to_string(c), std::to_string(d)}, "|");
}

// Appends serial, product and screen ID, then one string per capability, so a receiver must find
// capabilities by name and not by position. With a null monitor, out is left as it was.
void DeviceNotificationManager::getAddedMonitorMsg(const Monitor* monitor, std::vector<std::string>* out) const
{
    if (!monitor || !out)
        return;
    const char* s = monitor->getSerial().c_str();
    const char* p = monitor->getProduct().c_str();
    out->push_back(monitor->getSerial());
    out->push_back(monitor->getProduct());
    out->push_back(screenIDOf(monitor));

    // Every output starts at 0 (or its documented preset), so a call that fails and leaves it
    // alone sends 0, never whatever the stack held.
    std::vector<std::string> caps;
    // The cast keeps the low 16 bits, so the number sent lies between 0 and 65535; a result of -1
    // would go out as 65535.
    caps.push_back(CreateCapString("PanelRevision", static_cast<uint16_t>(DxCtrlGetPanelRevision(s, p)), 0, 0, 0));
    {
        unsigned width = 0, height = 0;
        // Only kErrorGeneral drops the entry. After any other result it is sent with whatever the
        // variables hold, which is 0 and 0 if the call wrote nothing.
        if (DxCtrlGetNativeResolution(s, p, &width, &height) != static_cast<int32_t>(vora::kErrorGeneral))
            caps.push_back(CreateCapString("NativeResolution", width, height, 0, 0));
    }
    {
        int32_t mode = 2;
        if (DxCtrlGetInputSignalMode(s, p, &mode) != static_cast<int32_t>(vora::kErrorGeneral))
            caps.push_back(CreateCapString("InputSignal", mode, 0, 0, 0));
    }
    if (DxCtrlSupportedBrightness(s, p)) {
        long max = 0, min = 0;
        DxCtrlGetRangeBrightnessForStep(s, p, &max, &min);
        caps.push_back(CreateCapString("Brightness", max, min, 0, 0));
    }
    if (DxCtrlSupportedContrast(s, p)) {
        long max = 0, min = 0, third = 0;
        DxCtrlGetRangeContrastForStep(s, p, &max, &min, &third);
        caps.push_back(CreateCapString("Contrast", max, min, third, 0));
    }
    if (DxCtrlSupportedGain(s, p)) {
        int32_t first = 0, second = 0;
        DxCtrlGetRangeGain(s, p, &first, &second);
        caps.push_back(CreateCapString("Gain", first, second, 0, 0));
    }
    // The last argument selects what is asked: 1 here leads to a range entry, while 0 further down
    // leads to the bare "6ColorsControl" entry. A monitor can list both, one or neither.
    if (DxCtrlSupported6ColorsHue(s, p, 1)) {
        long first = 0, second = 0;
        DxCtrlGetRange6ColorsHue(s, p, &first, &second, 1);
        caps.push_back(CreateCapString("Hue", first, second, 0, 0));
    }
    if (DxCtrlSupported6ColorsSaturation(s, p, 1)) {
        long first = 0, second = 0;
        DxCtrlGetRange6ColorsSaturation(s, p, &first, &second, 1);
        caps.push_back(CreateCapString("Saturation", first, second, 0, 0));
    }
    if (DxCtrlSupported6ColorsHue(s, p, 0))
        caps.push_back(CreateCapString("6ColorsControl", 0, 0, 0, 0));
    if (DxCtrlSupported6ColorsLightness(s, p)) {
        long first = 0, second = 0;
        DxCtrlGetRange6ColorsLightness(s, p, &first, &second);
        caps.push_back(CreateCapString("6ColorsLightness", first, second, 0, 0));
    }
    {
        uint8_t kind = 0;
        if (DxCtrlHasSensor(s, p, &kind)) {
            int p1 = 0, p2 = 0;
            DxCtrlGetSensorMeasurementPosition(s, p, &p1, &p2, 1);
            caps.push_back(CreateCapString("Sensor", kind, p1, p2, 0));
        }
    }
    if (DxCtrlSupported3DLUT(s, p))
        caps.push_back(CreateCapString("3DLUT", 0, 0, 0, 0));
    if (DxCtrlSupportedMediaEmu(s, p))
        caps.push_back(CreateCapString("MediaEmu", 0, 0, 0, 0));
    if (DxCtrlSupportedSelfCalibration(s, p))
        caps.push_back(CreateCapString("SelfCalibration", 0, 0, 0, 0));
    if (DxCtrlSupportedSelfCalibrationScheduleV2(s, p)) {
        std::vector<std::string> item{"SelfCalibrationScheduleV2"};
        // The index runs up until the call returns a negative value, which is the only way out of
        // the loop. The entry therefore varies in length: types 1 and 4 give
        // "SelfCalibrationScheduleV2|1|4", and no types give the name alone.
        for (int index = 0;; ++index) {
            DxCtrlSelfCalibrationScheduleType type = 0;
            if (DxCtrlEnumSupportedSelfCalibrationScheduleType(s, p, index, &type) < 0)
                break;
            item.push_back(std::to_string(type));
        }
        caps.push_back(join_strings(item, "|"));
    }
    if (DxCtrlSupportedColorMatrix(s, p)) {
        uint16_t count = 0;
        DxCtrlGetColorMatrixCount(s, p, &count);
        caps.push_back(CreateCapString("Matrix", count, 0, 0, 0));
    }
    if (DxCtrlSupportedSystemChromaticity(s, p))
        caps.push_back(CreateCapString("SystemChroma", 0, 0, 0, 0));
    out->insert(out->end(), caps.begin(), caps.end());
}

// The handle comes last and is the only field RemovedColorSensor repeats, so a client needs it to
// match a removal to its sensor.
void DeviceNotificationManager::getAddedColorSensorMsg(const ColorSensor* sensor, std::vector<std::string>* out) const
{
    if (!sensor || !out)
        return;
    out->push_back(std::to_string(sensor->getDeviceID()));
    out->push_back(sensor->getName());
    out->push_back(std::to_string(sensor->getHandle()));
}

} // namespace vora
