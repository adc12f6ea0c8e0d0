/*
 * Runs one monitor measurement at a time on a worker thread. A start claims the job under lock_,
 * and proc then sets up the patch and hands this object to measurer_, which gets its patches,
 * readings and monitor changes through the methods further down. The result goes out as one
 * message, and the job stays claimed until the owning connection's end joins the worker, or until
 * a run whose connection has gone is cleared away. The worker never takes lock_; it reports its
 * state through finished_ and running_, and it is stopped through the cancel flag of measurer_.
 */
#include "measurement/MeasurementProc.h"

#include <chrono>
#include <thread>

#include <cstring>
#include <vector>

#include "MonitorParameter.h"
#include "TWResultCodes.h"
#include "caljob/ConnectionRegistry.h"
#include "calutils/CalibrationUtils.h"
#include "clock/Clock.h"
#include "dxc/DxCtrl.h"
#include "meterhub/MeterHub.h"
#include "monitor/TWMonitorUtils.h"
#include "ovframe/OVFrame.h"
#include "patch/CommonDoerDelegate.h"
#include "tseq/MCResultCodes.h"
#include "twbase/dxerror_exception.h"
#include "twbase/twerror_exception.h"
#include "vora/ColorManagement.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"
#include "vora/OSUtilities.h"

// The start, cancel and end commands share this one object, which is what holds the limit of one
// run across all connections.
MeasurementProc g_measurementThread;

namespace {

// How long a start waits for a run whose connection has gone to finish its cancel.
const int kAbandonedWaitMs = 3000;

using GetValue = int32_t (*)(const char*, const char*, int32_t*);
using SetValue = int32_t (*)(const char*, const char*, int32_t);

// Red, green, blue, cyan, magenta, yellow.
const GetValue kGetHue[6] = {DxCtrlGetRedHue2,  DxCtrlGetGreenHue2,   DxCtrlGetBlueHue2,
                             DxCtrlGetCyanHue2, DxCtrlGetMagentaHue2, DxCtrlGetYellowHue2};
// Index i has to mean the same colour in all six tables, because the reset, store and restore
// methods walk them with one i, which is also the slot in hue_, saturation_ and lightness_.
const SetValue kSetHue[6] = {DxCtrlSetRedHue2,  DxCtrlSetGreenHue2,   DxCtrlSetBlueHue2,
                             DxCtrlSetCyanHue2, DxCtrlSetMagentaHue2, DxCtrlSetYellowHue2};
const GetValue kGetSat[6] = {DxCtrlGetRedSaturation2,  DxCtrlGetGreenSaturation2,   DxCtrlGetBlueSaturation2,
                             DxCtrlGetCyanSaturation2, DxCtrlGetMagentaSaturation2, DxCtrlGetYellowSaturation2};
const SetValue kSetSat[6] = {DxCtrlSetRedSaturation2,  DxCtrlSetGreenSaturation2,   DxCtrlSetBlueSaturation2,
                             DxCtrlSetCyanSaturation2, DxCtrlSetMagentaSaturation2, DxCtrlSetYellowSaturation2};
const GetValue kGetLight[6] = {DxCtrlGetRedLightness,  DxCtrlGetGreenLightness,   DxCtrlGetBlueLightness,
                               DxCtrlGetCyanLightness, DxCtrlGetMagentaLightness, DxCtrlGetYellowLightness};
const SetValue kSetLight[6] = {DxCtrlSetRedLightness,  DxCtrlSetGreenLightness,   DxCtrlSetBlueLightness,
                               DxCtrlSetCyanLightness, DxCtrlSetMagentaLightness, DxCtrlSetYellowLightness};

// Monitor calls on the colours and tables: a failure is the plug-in's monitor failure; the
// two tolerated codes are success and answered as DXC_E_TIMEOUT.
int32_t monitorCall(int32_t result)
{
    if (dxIsFailure(result))
        throw twerror_exception(TWCode::kMonitorFailure);
    // A non-negative code that is no failure is flattened to 0, so callers see only 0 or
    // DXC_E_TIMEOUT.
    return result < 0 ? DXC_E_TIMEOUT : 0;
}

bool overflows(const colour& c)
{
    // Values travel as whole numbers with 6 decimals in 32 bits, so the largest that fits is
    // 2147.483647: a Y of 2147.4 passes and 2147.5 does not.
    const double limit = 2147483647.0;
    return c.X * 1000000.0 > limit || c.Y * 1000000.0 > limit || c.Z * 1000000.0 > limit;
}

// The largest table value the front end's fixed point takes with 9 decimals; a value outside
// (or not a number) is held to the range instead of overflowing the message.
double clampLutValue(double v)
{
    const double kMax = 1.000962243;
    // Written as a negation because NaN fails every comparison and so lands here as 0. A value of
    // -0.1 also becomes 0, and 1.2 becomes kMax.
    if (!(v >= 0.0))
        return 0.0;
    return v > kMax ? kMax : v;
}

bool isSwingSensor(int32_t id) { return id == 9 || id == 301; }
// Ids 304 and 305 are built in but not swing sensors, and the methods below give them branches of
// their own.
bool isBuiltInSensor(int32_t id) { return id == 9 || id == 301 || id == 304 || id == 305; }

DxCtrlPresetMode presetModeNumbered(int32_t number)
{
    DxCtrlPresetMode mode{};
    mode.number = number;
    return mode;
}

} // namespace

MeasurementProc::MeasurementProc() : recalibrationWhite_{} {}

MeasurementProc::~MeasurementProc()
{
    // Unloaded with a run under way: it ends at its next step; the measurer it uses goes after it.
    stop();
    thread_.end();
}

// Returns true only when the worker has been launched with this request. A run that has finished
// but whose live connection has not yet sent its end still counts as active and makes this refuse.
bool MeasurementProc::start(const Request& request)
{
    // A run whose connection has ended is being cancelled beside this start: a short wait lets this
    // run start instead of being refused.
    for (int waited = 0; waited < kAbandonedWaitMs && running_; waited += 10) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (!active_ || !connection_.ended())
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // What the loop saw may have changed since it let go of the lock, so the decision is made
    // again from here under a lock held to the end.
    std::lock_guard<std::mutex> guard(lock_);
    // A run that finished after its connection ended (or whose connection ended after it finished)
    // will never be sent its end: joined here, or every later connection would be refused. A worker
    // that has finished only returns, so the join is immediate.
    if (active_ && finished_ && connection_.ended() && thread_.end())
        active_ = false;
    if (active_)
        return false;
    // The worker reads these fields without a lock, so they must be complete before the thread
    // begins.
    request_ = request;
    connection_ = ConnectionRegistry::handleFor(request.mediator);
    recalibrationWhite_ = colour{};
    // A cancel that arrived after the last run had finished is not meant for this one.
    measurer_.clearCancel();
    // Set before the thread begins: a worker that ended at once would otherwise have its own
    // finished_ and running_ overwritten here.
    finished_ = false;
    running_ = true;
    // On failure active_ is still false, so the next start is not blocked.
    if (!thread_.begin(this)) {
        running_ = false;
        return false;
    }
    active_ = true;
    return true;
}

void MeasurementProc::cancel(void* caller)
{
    // A caller that does not own the run is ignored without an answer.
    std::lock_guard<std::mutex> guard(lock_);
    if (connection_.belongsTo(caller))
        measurer_.cancel();
}

void MeasurementProc::stop()
{
    // Not under lock_: an end may hold it while it joins a run that waits on another connection.
    // A flag left over from here is cleared by the next start.
    measurer_.cancel();
}

bool MeasurementProc::stopAndWait(int boundMs)
{
    // The stop is repeated on each pass because a start that comes in between clears the flag. The
    // bound is tested before each sleep: 25 gives checks at 0, 10, 20 and 30 ms, and 0 gives a
    // single check with no sleep. True means only that the run is over; the thread is not joined
    // here.
    for (int waited = 0;; waited += 10) {
        stop();
        if (!running_)
            return true;
        if (waited >= boundMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void MeasurementProc::abandonedBy(std::uint64_t connection, int boundMs)
{
    // An id of 0 names no connection, so there is no run to look for.
    if (connection == 0)
        return;
    // Told only while the run is still that connection's, so that a run another connection has started
    // since is left alone. The worker never takes lock_, so it is held while the run is told.
    for (int waited = 0;; waited += 10) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (!active_ || connection_.id() != connection)
                return;
            // A finished run needs no cancel. It is joined here only if its connection has really
            // ended; otherwise it is left for that connection's end.
            if (finished_) {
                if (connection_.ended() && thread_.end())
                    active_ = false;
                return;
            }
            measurer_.cancel();
        }
        // After the bound the run stays active with its cancel set; a later start can still clear
        // it once it has finished.
        if (waited >= boundMs)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void MeasurementProc::end(void* caller)
{
    // The lock is held through the join, so an end that comes before the worker is done waits for
    // it here, and a new start waits for the lock.
    std::lock_guard<std::mutex> guard(lock_);
    if (!active_ || !connection_.belongsTo(caller))
        return;
    // From the worker itself the join is refused and the run stays active.
    if (thread_.end())
        active_ = false;
}

int32_t MeasurementProc::deviceID() const { return MDGetDeviceID(request_.sensor.handle); }

int32_t MeasurementProc::presetMode() const
{
    // A monitor without preset modes (colour modes) has its tables on the plain channels.
    DxCtrlPresetMode mode{};
    // Zero stands for "no preset mode". setLut treats only number 10 specially, so zero selects
    // the plain channels there.
    if (dxReadFailed(DxCtrlGetPresetMode(request_.serial.c_str(), request_.product.c_str(), &mode)))
        return 0;
    return mode.number;
}

// Body of the worker thread. Whatever the measurement returns, the screen changes are undone, the
// result is sent and the patch is hidden before the run is marked as finished.
int MeasurementProc::proc()
{
    const char* s = request_.serial.c_str();
    const char* p = request_.product.c_str();
    if (DxCtrlSupportedColorDisable(s, p))
        DxCtrlSetColorDisable(s, p, 0);

    doer_ = std::make_unique<CommonDoerDelegate>(connection_);
    char name[256] = {0};
    // Without a device name the delegate is used with no screen name set.
    if (OVFrameScreenGetDeviceName(request_.screenId.c_str(), name))
        doer_->setScreenName(name);
    doer_->setupHardwarePatch(request_.serial, request_.product, request_.sensor.handle, true);
    colour white{};
    white.red = white.green = white.blue = 1.0;
    // A full white patch is up before the measurer takes its first step.
    doer_->showColorPatch(white);

    char deviceId[256] = {0};
    OVFrameScreenGetDeviceID(request_.screenId.c_str(), deviceId);
    // The profile and the system UI are changed only around the measurement and are put back right
    // after it, in reverse order.
    vora::CMMInitProfileForColorPatch(deviceId);
    vora::HideSystemUI();

    // The measurer calls back into this object on this thread; 0 is success, and another value
    // goes to the front end as it is.
    const int result = measurer_.measure(this);

    vora::RestoreSystemUI();
    vora::CMMRestoreProfile();
    // An end prompted by this message can arrive while the patch is still being hidden. Its join
    // then waits until proc returns.
    sendComplete(result);
    doer_->hideColorPatch(true);
    doer_.reset();
    // finished_ has to be set before running_ is cleared. The wait in start leaves its loop on
    // running_ and then looks at finished_; in the other order it could find the old run
    // unfinished and refuse.
    finished_ = true;
    running_ = false;
    return 0;
}

// Writes the result code and, only for 0, the readings and the monitor's state. The fields have no
// tags, so their order is the message format. A failed run sends the code alone.
void MeasurementProc::sendComplete(int result)
{
    vora::FlexByteArray out;
    const char* s = request_.serial.c_str();
    const char* p = request_.product.c_str();
    MonitorParameter state;
    // The monitor is read before anything is written, because a failure here replaces the code
    // that opens the message.
    if (result == 0 && dxIsFailure(TWMonitorGetMonitorParameter(request_.serial, request_.product, &state)))
        result = static_cast<int>(TWCode::kMonitorFailure);
    out.writeInt(result);
    if (result == 0) {
        const colour primaries[5] = {measurer_.red(), measurer_.green(), measurer_.blue(), measurer_.white(),
                                     measurer_.black()};
        for (const colour& c : primaries) {
            out.writeDouble(c.X, 6);
            out.writeDouble(c.Y, 6);
            out.writeDouble(c.Z, 6);
        }
        const bool pqr = getMeasurePQRFlag();
        if (pqr) {
            const colour w = measurer_.whitePQR();
            // The PQR white is sent in units of 10000, so 5000 goes out as 0.5. These three values
            // are present only when the request asked for PQR.
            out.writeDouble(w.X / 10000.0, 6);
            out.writeDouble(w.Y / 10000.0, 6);
            out.writeDouble(w.Z / 10000.0, 6);
        }
        out.writeInt(state.brightness);
        out.writeInt(state.contrast);
        for (const std::vector<double>* lut : {&state.redLUT, &state.greenLUT, &state.blueLUT}) {
            // Each table is preceded by its length, so the three may differ in size.
            out.writeInt(static_cast<int>(lut->size()));
            for (double v : *lut)
                out.writeDouble(clampLutValue(v), 9);
        }
        for (int32_t v :
             {state.redHue, state.greenHue, state.blueHue, state.cyanHue, state.magentaHue, state.yellowHue})
            out.writeInt(v);
        for (int32_t v : {state.redSaturation, state.greenSaturation, state.blueSaturation, state.cyanSaturation,
                          state.magentaSaturation, state.yellowSaturation})
            out.writeInt(v);
        out.writeDouble(state.redGain, 6);
        out.writeDouble(state.greenGain, 6);
        out.writeDouble(state.blueGain, 6);
        for (double v : state.emulationMatrix)
            out.writeDouble(v, 6);
        // When the monitor has no lightness setting the six values are left out and nothing is
        // written in their place; the usage time follows directly.
        if (DxCtrlSupported6ColorsLightness(s, p))
            for (int32_t v : {state.redLightness, state.greenLightness, state.blueLightness, state.cyanLightness,
                              state.magentaLightness, state.yellowLightness})
                out.writeInt(v);
        // Zeroed first because the result of the read is not checked.
        DxCtrlUsageTime usage{};
        DxCtrlGetUsageTime(s, p, &usage);
        out.writeInt(static_cast<int>(usage.hours));
        out.writeInt(usage.other);
        // Stays 0, 0, 0 unless recalcSwingSensor took a white reading in this run, since start
        // resets it.
        out.writeDouble(recalibrationWhite_.X, 6);
        out.writeDouble(recalibrationWhite_.Y, 6);
        out.writeDouble(recalibrationWhite_.Z, 6);
        if (pqr) {
            int32_t lighting = 0;
            DxCtrlGetBackLightLightingTime(s, p, &lighting);
            out.writeInt(lighting);
        }
    }
    connection_.sendBytesAsync("FlexTWMeasurementComplete", out.data(), static_cast<unsigned>(out.size()));
}

// Puts the six colours at the middle of the ranges the monitor reports, rounding toward zero: 0 to
// 255 gives 127. The ranges are read before the first write, so a failure there leaves the colours
// as they were. Run storeSixColors first if the present values are to come back.
void MeasurementProc::resetSixColors()
{
    const char* s = request_.serial.c_str();
    const char* p = request_.product.c_str();
    long hueLow = 0, hueHigh = 0, satLow = 0, satHigh = 0, lightLow = 0, lightHigh = 0;
    monitorCall(DxCtrlGetRange6ColorsHue2(s, p, &hueLow, &hueHigh));
    monitorCall(DxCtrlGetRange6ColorsSaturation2(s, p, &satLow, &satHigh));
    const bool lightness = DxCtrlSupported6ColorsLightness(s, p);
    if (lightness)
        monitorCall(DxCtrlGetRange6ColorsLightness(s, p, &lightLow, &lightHigh));
    for (int i = 0; i < 6; ++i) {
        monitorCall(kSetHue[i](s, p, static_cast<int32_t>((hueLow + hueHigh) / 2)));
        monitorCall(kSetSat[i](s, p, static_cast<int32_t>((satLow + satHigh) / 2)));
        if (lightness)
            monitorCall(kSetLight[i](s, p, static_cast<int32_t>((lightLow + lightHigh) / 2)));
    }
}

// Fills the arrays that restoreSixColors writes back, so it has to run before the colours are
// changed. Lightness is skipped on monitors without it, in the restore as well.
void MeasurementProc::storeSixColors()
{
    const char* s = request_.serial.c_str();
    const char* p = request_.product.c_str();
    const bool lightness = DxCtrlSupported6ColorsLightness(s, p);
    for (int i = 0; i < 6; ++i) {
        monitorCall(kGetHue[i](s, p, &hue_[i]));
        monitorCall(kGetSat[i](s, p, &saturation_[i]));
        if (lightness)
            monitorCall(kGetLight[i](s, p, &lightness_[i]));
    }
}

void MeasurementProc::restoreSixColors()
{
    const char* s = request_.serial.c_str();
    const char* p = request_.product.c_str();
    const bool lightness = DxCtrlSupported6ColorsLightness(s, p);
    for (int i = 0; i < 6; ++i) {
        monitorCall(kSetHue[i](s, p, hue_[i]));
        monitorCall(kSetSat[i](s, p, saturation_[i]));
        if (lightness)
            monitorCall(kSetLight[i](s, p, lightness_[i]));
    }
}

void MeasurementProc::storeBlackInsertion()
{
    // Cleared first and raised only after the read, so that without a stored value both
    // stopBlackInsertion and restoreBlackInsertion leave the monitor alone.
    blackInsertionStored_ = false;
    const char* s = request_.serial.c_str();
    const char* p = request_.product.c_str();
    if (DxCtrlSupportedBlackInsertion(s, p) == 1) {
        dxCheckRead(DxCtrlGetBlackInsertion(s, p, &blackInsertion_));
        blackInsertionStored_ = true;
    }
}

void MeasurementProc::stopBlackInsertion()
{
    // Switched off only when there is a value to go back to.
    if (blackInsertionStored_)
        dxCheck(DxCtrlSetBlackInsertion(request_.serial.c_str(), request_.product.c_str(), 0));
}

void MeasurementProc::restoreBlackInsertion()
{
    if (blackInsertionStored_)
        dxCheck(DxCtrlSetBlackInsertion(request_.serial.c_str(), request_.product.c_str(), blackInsertion_));
}

// Gets a built-in sensor ready behind a black patch; other sensors return 0 at once. Id 304
// updates its black parameter with the backlight left on. Ids 9, 301 and 305 are calibrated with
// the backlight off, and 305 then updates its black parameter as well once the light is back.
// storebuiltinSensor is the counterpart to call afterwards.
int MeasurementProc::preparebuiltinSensor()
{
    const int32_t id = deviceID();
    if (!isBuiltInSensor(id))
        return 0;
    const char* s = request_.serial.c_str();
    const char* p = request_.product.c_str();
    void* h = request_.sensor.handle;
    // Only a sensor with an arm can take it out; for the others the call fails.
    if (MDHasArm(h))
        dxCheck(MDTakeOutArm(h));
    dxCheck(TWMonitorGenerateFillBlackColorPatch(request_.serial, request_.product));
    // A failed check from here on ends in the catch, which takes the black patch away and turns
    // the backlight on again, so that the screen does not stay dark.
    try {
        if (id == 304 || id == 305) {
            // Switched off here for the measurement; storebuiltinSensor sets the default again.
            if (DxCtrlSupportedFlatfieldBrightImproveSetting(s, p))
                dxCheck(DxCtrlSetFlatfieldBrightImproveSetting(s, p, 0));
        }
        if (id == 304) {
            colour black{};
            // Without a delegate no black can be shown, and this counts as a sensor failure like a
            // failed call.
            if (!doer_ || !doer_->showColorPatch(black))
                throw dxerror_exception(TWCode::kSensorFailure);
            twqz::clock::wait(1000);
            dxCheck(MDUpdateBlackCancelParam(h));
        } else {
            dxCheck(DxCtrlSetBackLightState(s, p, 0));
            twqz::clock::wait(1000);
            dxCheck(MDCalibrate(h));
            dxCheck(DxCtrlSetBackLightState(s, p, 1));
            if (id == 305) {
                twqz::clock::wait(1000);
                dxCheck(MDUpdateBlackCancelParam(h));
            }
        }
        dxCheck(DxCtrlHideColorPatch(s, p));
        twqz::clock::wait(10000);
    } catch (const dxerror_exception&) {
        // The results of these two calls are not checked, so the second is made even if the first
        // fails.
        DxCtrlHideColorPatch(s, p);
        DxCtrlSetBackLightState(s, p, 1);
        return static_cast<int>(TWCode::kSensorFailure);
    }
    return 0;
}

// Undoes the preparation: swing sensors only take the arm in, while 304 and 305 first get the
// default bright-improve setting and take the arm in only if that worked. For other ids it does
// nothing and returns 0.
int MeasurementProc::storebuiltinSensor()
{
    const int32_t id = deviceID();
    const char* s = request_.serial.c_str();
    const char* p = request_.product.c_str();
    int32_t result = 0;
    const bool arm = MDHasArm(request_.sensor.handle);
    if (isSwingSensor(id)) {
        if (arm)
            result = MDTakeInArm(request_.sensor.handle);
    } else if (id == 304 || id == 305) {
        if (DxCtrlSupportedFlatfieldBrightImproveSetting(s, p))
            result = DxCtrlSetFlatfieldBrightImproveSettingDefault(s, p);
        if (!dxIsFailure(result) && arm)
            result = MDTakeInArm(request_.sensor.handle);
    }
    return dxIsFailure(result) ? static_cast<int>(TWCode::kSensorFailure) : 0;
}

int MeasurementProc::setInitialCorrelationData()
{
    // Only ids 9 and 301 get their correlation data at this point; for 304 and 305 it is applied
    // in recalcSensorCalibData.
    if (!isSwingSensor(deviceID()))
        return 0;
    const int32_t r =
        MDApplyCorrelationCorrection(request_.sensor.handle, static_cast<uint32_t>(request_.sensor.correlationID));
    return dxIsFailure(r) ? static_cast<int>(TWCode::kSensorFailure) : 0;
}

int MeasurementProc::showColorPatch(const colour* patch)
{
    // While the process stops, the run gets no other patch or reading.
    if (twqz::clock::stopping())
        return static_cast<int>(TWCode::kCancelled);
    if (!doer_ || !patch || !doer_->showColorPatch(*patch))
        return static_cast<int>(vora::kErrorGeneral);
    // Returns only after the wait, 400 ms with a hardware patch and 750 ms otherwise, so the
    // caller can take its reading straight away.
    twqz::clock::wait(doer_->useHardwarePatch() ? 400 : 750);
    return 0;
}

// Picks the correction from the request's type and the kind of sensor, often with the plain
// correction as fallback. Only the code of the last choice counts: a first attempt that fails is
// forgiven if the plain correction then works.
int MeasurementProc::applySensorCorrection()
{
    void* h = request_.sensor.handle;
    const int32_t id = deviceID();
    const SensorParams& sp = request_.sensor;
    try {
        const int32_t revision = DxCtrlGetPanelRevision(request_.serial.c_str(), request_.product.c_str());
        int32_t r = 0;
        // For types 0 and 1 an external sensor first tries the emission correction for this
        // product and panel revision.
        if (sp.correctionType == 0 || sp.correctionType == 1) {
            if (isBuiltInSensor(id)) {
                r = MDApplyPlainCorrection(h);
            } else if (dxIsFailure(MDApplyEmissionCorrection(h, 0, request_.product.c_str(),
                                                             static_cast<uint16_t>(revision)))) {
                r = MDApplyPlainCorrection(h);
            }
        } else if (sp.correctionType == 3) {
            // The index is set on top of the plain correction, and only if that was applied.
            r = MDApplyPlainCorrection(h);
            if (!dxIsFailure(r))
                r = MDSetExCorrectionIndex(h, static_cast<uint32_t>(sp.exCorrectionIndex));
        } else if (isBuiltInSensor(id)) {
            // An id of 0 means nothing is selected. With useCorrelationMatrix set and
            // correlationMatrixID 0, no correction call is made and r stays 0, whatever
            // correlationID holds.
            const int32_t selected = sp.useCorrelationMatrix ? sp.correlationMatrixID : sp.correlationID;
            if (selected != 0 && dxIsFailure(MDApplyPlainCorrectionFor2DegCorrelatedMeasurement(h)))
                r = MDApplyPlainCorrection(h);
        } else {
            r = MDApplyPlainCorrection(h);
        }
        if (dxIsFailure(r))
            return static_cast<int>(TWCode::kSensorFailure);
    } catch (const dxerror_exception&) {
        return static_cast<int>(TWCode::kSensorFailure);
    }
    return 0;
}

// Takes one reading and leaves either a usable colour or 0, 0, 0 in result, never a partial one.
// The patch colour matters only for id 304, whose call takes it along.
int MeasurementProc::measureXYZ(colour patch, colour* result)
{
    if (!result)
        return static_cast<int>(TWCode::kSensorFailure);
    *result = colour{};
    if (twqz::clock::stopping())
        return static_cast<int>(TWCode::kCancelled);
    const int32_t r = deviceID() == 304 ? MDMeasureXYZWithPatch(request_.sensor.handle, patch, result)
                                        : MDMeasureXYZ(request_.sensor.handle, result);
    // A reading the fixed-point form cannot carry is a failed reading, never data.
    if (dxIsFailure(r) || overflows(*result)) {
        *result = colour{};
        return static_cast<int>(TWCode::kSensorFailure);
    }
    return 0;
}

int MeasurementProc::measureWhiteWithIFS(colour* out)
{
    // A front-sensor white that could not be measured is reported as 0, 0, 0 and the measurement
    // goes on: the code is left aside on purpose, the white alone carries the outcome.
    MeasureWhiteWithIFS(request_.serial, request_.product, doer_.get(), out);
    return 0;
}

// Measures white with a neutral monitor, meaning an identity matrix and full contrast, and uses it
// to recalculate the luminance correction. The monitor's own matrix and contrast are read first
// and put back on success and on failure. Any failure inside is returned as kSensorFailure,
// whichever code was thrown.
int MeasurementProc::recalcSwingSensor()
{
    const char* s = request_.serial.c_str();
    const char* p = request_.product.c_str();
    void* h = request_.sensor.handle;
    const uint32_t id = static_cast<uint32_t>(request_.sensor.correlationID);
    double matrix[9];
    double contrast = 0;
    bool matrixChanged = false, contrastChanged = false;
    try {
        dxCheck(TWMonitorGetMatrix(request_.serial, request_.product, matrix));
        dxCheckRead(DxCtrlGetContrastForPercentage(s, p, &contrast));
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        // Each flag is raised before its write, because a write that reports failure may still
        // have changed the monitor.
        matrixChanged = true;
        dxCheck(TWMonitorSetMatrix(request_.serial, request_.product, identity));
        contrastChanged = true;
        dxCheck(DxCtrlSetContrastForPercentage(s, p, 1.0));
        dxCheck(MDApplyCorrelationCorrection(h, id));
        dxCheck(MDClear9PointsCorrelationCorrection(h));
        // The returned code is turned into an exception so that this failure also passes through
        // the restore in the catch.
        if (applySensorCorrection() != 0)
            throw dxerror_exception(TWCode::kSensorFailure);
        colour white{};
        dxCheck(MDMeasureXYZ(h, &white));
        // The white is later sent with 6 decimals, so it has to fit the same limit as the other
        // readings.
        if (overflows(white))
            throw dxerror_exception(static_cast<uint32_t>(MCCode::BadReading));
        recalibrationWhite_ = white;
        dxCheck(MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection(h, id, white));
        // Lowered before the restoring write, so that a failed restore of the matrix is not tried
        // again in the catch while the contrast still is.
        matrixChanged = false;
        dxCheck(TWMonitorSetMatrix(request_.serial, request_.product, matrix));
        contrastChanged = false;
        dxCheck(DxCtrlSetContrastForPercentage(s, p, contrast));
    } catch (const dxerror_exception&) {
        if (matrixChanged)
            TWMonitorSetMatrix(request_.serial, request_.product, matrix);
        if (contrastChanged)
            DxCtrlSetContrastForPercentage(s, p, contrast);
        return static_cast<int>(TWCode::kSensorFailure);
    }
    return 0;
}

// Applies the calibration data that suits the sensor: 304 and 305 take a correlation matrix or a
// correlation correction before the general correction, swing sensors go through the white
// measurement, and the rest get the general correction only.
int MeasurementProc::recalcSensorCalibData()
{
    const int32_t id = deviceID();
    const SensorParams& sp = request_.sensor;
    if (id == 304 || id == 305) {
        const int32_t r = sp.useCorrelationMatrix
                              ? MDApplyCorrelationMatrix(sp.handle, static_cast<uint32_t>(sp.correlationMatrixID))
                              : MDApplyCorrelationCorrection(sp.handle, static_cast<uint32_t>(sp.correlationID));
        if (dxIsFailure(r))
            return static_cast<int>(TWCode::kSensorFailure);
        return applySensorCorrection();
    }
    if (isSwingSensor(id))
        return recalcSwingSensor();
    return applySensorCorrection();
}

bool MeasurementProc::isReadjustGrayBalance()
{
    // Needs tone curve 1 on all three channels and a policy other than 0. getIsRecalcLStarLUT
    // needs policy 0, so the two cannot both apply.
    return request_.toneCurve[0] == 1 && request_.toneCurve[1] == 1 && request_.toneCurve[2] == 1 &&
           request_.policy != 0;
}

void MeasurementProc::getIsRecalcLStarLUT(bool* r, bool* g, bool* b)
{
    bool* flags[3] = {r, g, b};
    for (int c = 0; c < 3; ++c)
        if (flags[c])
            *flags[c] = request_.policy == 0 && request_.toneCurve[c] == 1;
}

int MeasurementProc::getLut(int channel, double (*lut)[256])
{
    // Cleared first, so a read that fills nothing leaves zeros and not old values.
    std::memset(*lut, 0, sizeof(*lut));
    double* tables[3] = {nullptr, nullptr, nullptr};
    // Channel 0 is red, 1 is green and any other value is blue. The null entries mark the two
    // tables that are not wanted.
    tables[channel == 0 ? 0 : channel == 1 ? 1 : 2] = *lut;
    return GetCurrentLut(request_.serial, request_.product, presetModeNumbered(presetMode()), tables[0], tables[1],
                         tables[2]);
}

int MeasurementProc::getLut(double (*r)[1024], double (*g)[1024], double (*b)[1024])
{
    // Reads the three 1024-entry tables in one call and, unlike the 256-entry form, passes no
    // preset mode.
    return GetCurrentLut(request_.serial, request_.product, *r, *g, *b);
}

int MeasurementProc::setLut(int channel, double (*lut)[256])
{
    // The tables written are the ones read: channels 1, 2, 3, or 5, 6, 7 in preset mode 10.
    const int32_t base = channel == 0 ? 1 : channel == 1 ? 2 : 3;
    // Channel 0 goes to table 1, or to table 5 in preset mode 10; channel 2 goes to 3 or 7. The
    // mode is asked for on each call, so a change between calls is followed.
    const int32_t table = presetMode() == 10 ? base + 4 : base;
    return monitorCall(DxCtrlSetLUT(request_.serial.c_str(), request_.product.c_str(), table, *lut, nullptr));
}

int MeasurementProc::setLut(int channel, double (*lut)[1024])
{
    const double* tables[3] = {nullptr, nullptr, nullptr};
    tables[channel == 0 ? 0 : channel == 1 ? 1 : 2] = *lut;
    // Only the chosen channel is passed, the other two as null. As in the other overload, a
    // monitor failure leaves as an exception and not as a return value.
    return monitorCall(
        DxCtrlSetLUT10bit(request_.serial.c_str(), request_.product.c_str(), tables[0], tables[1], tables[2]));
}

int MeasurementProc::getEmulationMatrix(double (*matrix)[9])
{
    if (dxIsFailure(TWMonitorGetEmulationMatrix(request_.serial, request_.product, *matrix)))
        return static_cast<int>(TWCode::kMonitorFailure);
    return 0;
}

bool MeasurementProc::getMeasurePQRFlag() { return request_.pqr != 0; }

// Sends the phase, the number of steps done and the total. Both counts depend on the request: a
// gray re-adjustment or an L* recalculation adds one step to the basic two, and PQR adds another.
void MeasurementProc::progress(vora::MeasurementProgressPhase phase)
{
    bool flags[3] = {false, false, false};
    getIsRecalcLStarLUT(&flags[0], &flags[1], &flags[2]);
    const bool lstar = flags[0] || flags[1] || flags[2];
    const bool gray = isReadjustGrayBalance();
    const int32_t pqr = getMeasurePQRFlag() ? 1 : 0;
    const int32_t total = (lstar || gray ? 3 : 2) + pqr;
    // Columns: plain, L* recalculation, gray re-adjustment.
    const int column = gray ? 2 : lstar ? 1 : 0;
    // For example, phase 7 in a gray re-adjustment uses row 3, column 2 and reports 3 steps done,
    // of 3 without PQR and of 4 with it.
    static const int32_t kDone[][3] = {
        {0, 0, 0}, // 2, 3
        {3, 4, 1}, // 4, 5
        {1, 1, 2}, // 6
        {2, 1, 3}, // 7
        {3, 2, 4}, // 8
        {3, 3, 4}, // 9
        {2, 3, 3}, // 10
        {3, 4, 4}, // any other
    };
    int row;
    switch (phase) {
    case 2:
    case 3: row = 0; break;
    case 4:
    case 5: row = 1; break;
    case 6: row = 2; break;
    case 7: row = 3; break;
    case 8: row = 4; break;
    case 9: row = 5; break;
    case 10: row = 6; break;
    default: row = 7; break;
    }
    vora::FlexByteArray out;
    out.writeInt(static_cast<int32_t>(phase));
    out.writeInt(kDone[row][column]);
    out.writeInt(total);
    connection_.sendBytesAsync("FlexTWMeasurementProgress", out.data(), static_cast<unsigned>(out.size()));
}

bool MeasurementProc::isJETISensor()
{
    const int32_t id = deviceID();
    return id == 155 || id == 158;
}

// Sets the sync option on ids 155 and 158, at less than full brightness; other sensors return 0
// untouched.
int MeasurementProc::SetSync()
{
    if (!isJETISensor())
        return 0;
    const char* s = request_.serial.c_str();
    const char* p = request_.product.c_str();
    double brightness = 0;
    if (dxReadFailed(DxCtrlGetBrightnessForPercentage(s, p, &brightness)))
        return static_cast<int>(TWCode::kSensorFailure);
    // Only exactly full brightness is lowered, to 0.9. A setting such as 0.8 stays as it is.
    const bool lowered = brightness == 1.0;
    if (lowered) {
        if (dxIsFailure(DxCtrlSetBrightnessForPercentage(s, p, 0.9)))
            return static_cast<int>(TWCode::kSensorFailure);
        twqz::clock::wait(500);
    }
    const int32_t r = MDSetDeviceOptionValue(request_.sensor.handle, "OPT_SYNCSET", 0);
    // The brightness is written back before the option's result is judged, so a failed option does
    // not leave the monitor dimmed. A failed restore is reported as a failure too.
    const bool restored = !dxIsFailure(DxCtrlSetBrightnessForPercentage(s, p, brightness));
    return dxIsFailure(r) || !restored ? static_cast<int>(TWCode::kSensorFailure) : 0;
}

bool MeasurementProc::support10bitColorPatch()
{
    int32_t depth = 0;
    // A depth that cannot be read counts as no 10-bit support, the same as a depth of 8.
    return !dxReadFailed(DxCtrlGetColorPatchBitDepth(request_.serial.c_str(), request_.product.c_str(), &depth)) &&
           depth == 10;
}
