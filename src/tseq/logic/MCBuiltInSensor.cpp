/*
 * Drives a monitor's built-in sensor through the current MCSensorControl: arm movement,
 * calibration, black offsets and a white reading. Most methods take a handle the caller holds, and
 * id() turns it into the device number that decides which steps apply. MeasureIFSWhite instead
 * opens a handle of its own from the monitor's HID handle, and once opened it is closed before the
 * method returns or throws.
 */
#include "logic/MCBuiltInSensor.h"

#include "MCCalibrator.h"
#include "logic/MCMonitorControl.h"
#include "logic/MCSensorControl.h"
#include "logic/MCStepUtil.h"
#include "tseq/MCResultCodes.h"

namespace {

MCSensorControl& md() { return MCSensorControl::current(); }

void checkSensor(int32_t result)
{
    if (dxIsFailure(result))
        MCThrow(MCCode::SensorFailed);
}

} // namespace

// A null handle gives 0, which equals none of the four device constants, so the tests built on
// this need no null check.
int32_t MCBuiltInSensor::id(void* sensor) { return sensor ? md().deviceID(sensor) : 0; }

bool MCBuiltInSensor::IsSwingSensor(void* sensor)
{
    const int32_t i = id(sensor);
    return i == kSwingSensorHID || i == kSwingSensor;
}

bool MCBuiltInSensor::IsIFSv3(void* sensor) { return id(sensor) == kIFSv3; }

bool MCBuiltInSensor::IsSSv2(void* sensor) { return id(sensor) == kSSv2; }

bool MCBuiltInSensor::NeedsBlackCancel(void* sensor)
{
    const int32_t i = id(sensor);
    return i == kIFSv3 || i == kSSv2;
}

void MCBuiltInSensor::Show(void* sensor)
{
    if (sensor && md().hasArm(sensor))
        checkSensor(md().takeOutArm(sensor));
}

void MCBuiltInSensor::Hide(void* sensor)
{
    if (sensor && md().hasArm(sensor))
        md().takeInArm(sensor);
}

void MCBuiltInSensor::Calibrate(void* sensor)
{
    if (IsSwingSensor(sensor))
        checkSensor(md().calibrate(sensor));
}

void MCBuiltInSensor::UpdateBlackCancel(void* sensor)
{
    if (!NeedsBlackCancel(sensor))
        return;
    // A failed update throws, so the second wait is then skipped.
    MCWait(500);
    checkSensor(md().updateBlackCancelParam(sensor));
    MCWait(500);
}

void MCBuiltInSensor::MeasureIFSWhite(MCCalibrator* c, MCPQR* pqr)
{
    void* hid = nullptr;
    if (dxIsFailure(MCMonitorControl::current().getHIDHandle(c->serial(), c->product(), &hid)))
        MCThrow(MCCode::MonitorFailed);
    void* device = nullptr;
    checkSensor(md().openWithHIDHandle(hid, &device));
    // A device still open when something fails is parked and closed before the error goes on.
    struct Opened {
        // A reference, so the destructor sees the null stored after the normal close and does not
        // close twice.
        void*& device;
        ~Opened()
        {
            if (device) {
                md().takeInArm(device);
                md().close(&device);
            }
        }
    } opened{device};

    checkSensor(md().takeOutArm(device));
    MCShowPatch(c, 1.0, 1.0, 1.0, device);
    double p = 0.0, q = 0.0, r = 0.0;
    for (int i = 0; i < 3; ++i) {
        colour reading{};
        checkSensor(md().measureXYZ(device, &reading));
        p += reading.X;
        q += reading.Y;
        r += reading.Z;
    }
    // The sums are tested, not single readings: -0.1, 0.2 and 0.2 add up to 0.3 and still give
    // 0.1.
    if (p < 0.0 || q < 0.0 || r < 0.0)
        *pqr = MCPQR{0.0, 0.0, 0.0};
    else
        *pqr = MCPQR{p / 3.0, q / 3.0, r / 3.0};
    md().takeInArm(device);
    md().close(&device);
    device = nullptr;

    MCShowPatch(c, 1.0, 1.0, 1.0);
    MCWait(500);
}
