// Exported functions: enumeration, opening and closing, identity and capabilities.
#include "Exported.h"
#include "meterhub/MeterHub.h"

using namespace twqz::meterhub;

extern "C" {

int32_t MDEnumConnectedDevices(int32_t index, MDDeviceID* id, void** device)
{
    // The whole listing is rebuilt for each index, so a caller walking indexes 0, 1, 2 sees the
    // sensors as they are at each call, not a snapshot from the first.
    int32_t code = HubCall::run("MDEnumConnectedDevices", std::to_string(index), [&](SensorBackend& backend) {
        // Callers count every answer but the end as one more device and ask for the next one, so
        // a failure must end the list or their loop never ends.
        try {
            // Bad arguments also answer the end of the list instead of an argument error, because
            // a caller's counting loop would take any other code for a device.
            if (id == nullptr || device == nullptr || index < 0)
                return MD_END_OF_LIST;
            auto list = DeviceTable::instance().enumerate(backend);
            // With four sensors listed, indexes 0 to 3 are answered and index 4 ends the list. The
            // outputs are written only after this check, so at the end they keep the caller's
            // values.
            if (static_cast<std::size_t>(index) >= list.size())
                return MD_END_OF_LIST;
            *id = list[static_cast<std::size_t>(index)].first;
            *device = list[static_cast<std::size_t>(index)].second;
            return MD_OK;
        } catch (const std::exception&) {
            return MD_END_OF_LIST;
        }
    });
    // The body turns its own exceptions into the end of the list, so an error code here comes from
    // around the body. Asking the back end once more tells the two causes apart: if it answers,
    // the code is returned as it is; if it throws, the list ends.
    if (code < 0 && code != MD_END_OF_LIST) {
        // Failed before the body ran: an injected fault stands, an unreachable back end lists nothing.
        try {
            SensorBackend::current()->sensors();
        } catch (const std::exception&) {
            return MD_END_OF_LIST;
        }
    }
    return code;
}

// Does the same as MDOpenWithOptions with options 0. The output is assigned only once openKind has
// returned, so a failed open leaves the caller's variable as it was.
int32_t MDOpen(MDDeviceID id, void** handle)
{
    return HubCall::run("MDOpen", std::to_string(id), [&](SensorBackend& backend) {
        MeterCall::require(handle != nullptr, "no handle output");
        *handle = DeviceTable::instance().openKind(backend, id, 0);
    });
}

int32_t MDOpenWithOptions(MDDeviceID id, void** handle, int32_t options)
{
    return HubCall::run("MDOpenWithOptions", std::to_string(id) + " " + std::to_string(options),
                        [&](SensorBackend& backend) {
                            MeterCall::require(handle != nullptr, "no handle output");
                            *handle = DeviceTable::instance().openKind(backend, id, options);
                        });
}

// Takes a device pointer handed out by MDEnumConnectedDevices, which picks one particular sensor
// where MDOpen picks by kind. A pointer from before the sensor was unplugged is refused.
int32_t MDOpenWithIndividualID(void* device, void** handle)
{
    return HubCall::run("MDOpenWithIndividualID", handleText(device), [&](SensorBackend& backend) {
        MeterCall::require(handle != nullptr, "no handle output");
        *handle = DeviceTable::instance().openEnumerated(backend, device);
    });
}

// The way to open a monitor's built-in sensor, which the enumeration does not list and MDOpen does
// not open by its kind.
int32_t MDOpenWithHIDHandle(void* hid, void** handle)
{
    return HubCall::run("MDOpenWithHIDHandle", handleText(hid), [&](SensorBackend& backend) {
        MeterCall::require(handle != nullptr, "no handle output");
        *handle = DeviceTable::instance().openBuiltin(backend, hid);
    });
}

int32_t MDClose(void** handle)
{
    // The argument text is built before the body checks for null, so the pointer has to be tested
    // here as well.
    return HubCall::run("MDClose", handleText(handle ? *handle : nullptr), [&](SensorBackend&) {
        MeterCall::require(handle != nullptr, "no handle");
        // An unknown or already closed handle throws here, before the caller's variable is
        // cleared, so only a successful close sets it to null.
        DeviceTable::instance().close(*handle);
        *handle = nullptr;
    });
}

MDDeviceID MDGetDeviceID(void* handle)
{
    MDDeviceID id = 0;
    // The result code is dropped because the function returns the id itself; a bad handle shows
    // only as the preset 0.
    withDevice("MDGetDeviceID", handle, "", [&](OpenDevice& d, SensorBackend&) {
        id = d.deviceId();
        return MD_OK;
    });
    return id;
}

const char* MDGetName(void* handle)
{
    const char* name = "";
    withDevice("MDGetName", handle, "", [&](OpenDevice& d, SensorBackend&) {
        // The pointer leads into the OpenDevice's own string, so it stays the same between calls
        // and must not be used once that device is gone.
        name = d.name();
        return MD_OK;
    });
    return name;
}

const char* MDGetSerialNumber(void* handle)
{
    // Unlike MDGetName, which falls back to an empty text, a failure here answers null, so callers
    // must test before reading the text.
    const char* serial = nullptr;
    withDevice("MDGetSerialNumber", handle, "", [&](OpenDevice& d, SensorBackend&) {
        serial = d.serial().c_str();
        return MD_OK;
    });
    return serial;
}

void* MDGetHIDHandle(void* handle)
{
    // Null has two meanings: the call failed, or the handle belongs to an external sensor, which
    // has no HID handle.
    void* hid = nullptr;
    withDevice("MDGetHIDHandle", handle, "", [&](OpenDevice& d, SensorBackend&) {
        hid = d.hid();
        return MD_OK;
    });
    return hid;
}

const char* MDGetNameFromDeviceID(MDDeviceID id)
{
    const char* name = "";
    HubCall::run("MDGetNameFromDeviceID", std::to_string(id),
                 [&](SensorBackend&) { name = DeviceKind::find(id).name; });
    return name;
}

int32_t MDIsCalibrationNecessary(void* handle)
{
    return ask("MDIsCalibrationNecessary", handle, [](OpenDevice& d) { return d.calibrationNecessary(); });
}

int32_t MDHasArm(void* handle)
{
    return ask("MDHasArm", handle, [](OpenDevice& d) { return d.kind().arm; });
}

int32_t MDHasMultipleSensorPosition(void* handle)
{
    // Answers from the arm flag, as the arm in and the arm out are the two positions
    // MDGetSensorPosition can report.
    return ask("MDHasMultipleSensorPosition", handle, [](OpenDevice& d) { return d.kind().arm; });
}

int32_t MDSupportsAmbient(void* handle)
{
    return ask("MDSupportsAmbient", handle, [](OpenDevice& d) { return d.kind().ambient; });
}

int32_t MDSupportsReflectance(void* handle)
{
    return ask("MDSupportsReflectance", handle, [](OpenDevice& d) { return d.kind().reflectance; });
}

int32_t MDHasTargetMarker(void* handle)
{
    return ask("MDHasTargetMarker", handle, [](OpenDevice& d) { return d.kind().targetMarker; });
}

int32_t MDOpenXRiteControlPanel(void)
{
    // The body always throws, so the call is journaled and answers MD_ERR_FAILURE unless an
    // injected fault answers first.
    return HubCall::run("MDOpenXRiteControlPanel", "", [](SensorBackend&) {
        throw MeterError(MD_ERR_FAILURE, "no vendor control panel in this system");
    });
}

} // extern "C"
