/*
 * Passes sensor calls on to the device library and hands back its raw results. One atomic pointer
 * decides which sensor control is in use: while it is null, the library-backed object here serves.
 */
#include "logic/MCMeterHubSensorControl.h"

#include <atomic>

#include "meterhub/MeterHub.h"

int32_t MCMeterHubSensorControl::deviceID(void* sensor) { return sensor ? MDGetDeviceID(sensor) : 0; }

// A missing sensor or a negative library answer counts as no arm.
bool MCMeterHubSensorControl::hasArm(void* sensor) { return sensor && MDHasArm(sensor) > 0; }

int32_t MCMeterHubSensorControl::takeOutArm(void* sensor) { return MDTakeOutArm(sensor); }

int32_t MCMeterHubSensorControl::takeInArm(void* sensor) { return MDTakeInArm(sensor); }

int32_t MCMeterHubSensorControl::calibrate(void* sensor) { return MDCalibrate(sensor); }

int32_t MCMeterHubSensorControl::updateBlackCancelParam(void* sensor) { return MDUpdateBlackCancelParam(sensor); }

int32_t MCMeterHubSensorControl::openWithHIDHandle(void* hid, void** device)
{
    return MDOpenWithHIDHandle(hid, device);
}

int32_t MCMeterHubSensorControl::measureXYZ(void* device, colour* result) { return MDMeasureXYZ(device, result); }

int32_t MCMeterHubSensorControl::close(void** device) { return MDClose(device); }

namespace {

MCMeterHubSensorControl g_library;
std::atomic<MCSensorControl*> g_current{nullptr};

} // namespace

MCSensorControl& MCSensorControl::current()
{
    // Loaded once, so a change by another thread between the test and the use cannot produce a
    // null reference.
    MCSensorControl* sc = g_current.load();
    return sc ? *sc : g_library;
}

void MCSensorControl::setCurrent(MCSensorControl* sc) { g_current.store(sc); }
