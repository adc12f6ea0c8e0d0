/*
 * Builds the simulated monitors and sensors on which the calibration engines are tested, and plays
 * the delegate those engines call back. The fixture installs the world first. job() then opens a
 * screen's built-in sensor, registers a correction for it and gives both to a SimSensorJob, which
 * turns the engine's requests into display and sensor library calls while recording events and
 * counting readings. Sensor handles opened for jobs belong to the fixture, so a job must not be
 * used after it. The final checks measure through a separate reference sensor, which keeps the
 * verdict independent of the sensor that steered the calibration.
 */
#include "sensorcalibrators/tests/SensorEngineWorld.h"

#include <cstring>

#include "TWResultCodes.h"
#include "colour_utils.h"
#include "dxc/DxCtrl.h"
#include "huecalc/huecalc.h"
#include "meterfix/CorrectionStore.h"
#include "meterhub/MeterHub.h"
#include "monitor/TWMonitorUtils.h"
#include "sim/Mat3.h"
#include "sim/SimClock.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"

namespace sensor_engine_test {

namespace {

// The optics of the sensors, as the world file gives them.
const char* const kBuiltinMismatch = "1.045 0.032 -0.018  0.021 0.968 0.012  -0.011 0.041 1.083";
// Close to the identity, so the reference reads nearly the true light, while the built-in optics
// are off by up to about 8 percent on the diagonal. That gap is what the correction has to close.
const char* const kReferenceMismatch = "1.002 0.001 0 0 0.999 0.001 0 0.002 1.003";

// strtod skips leading blanks and reports where it stopped, so the double spaces between rows do
// no harm. A text with fewer than nine numbers would leave zeros in the remaining places.
twqz::sim::Mat3 matrixOf(const char* text)
{
    twqz::sim::Mat3 m;
    const char* p = text;
    for (double& v : m.m) {
        char* end = nullptr;
        v = std::strtod(p, &end);
        p = end;
    }
    return m;
}

// Maps what the built-in sensor reads onto what the reference reads of the same light.
std::array<double, 9> correlation() { return (matrixOf(kReferenceMismatch) * matrixOf(kBuiltinMismatch).inverse()).m; }

// The limit is the largest signed 32-bit value after scaling by a million, so a component may
// reach about 2147.48. A reading of 2147 passes and 2148 is refused.
bool overflows(const colour& c)
{
    const double limit = 2147483647.0;
    return c.X * 1000000.0 > limit || c.Y * 1000000.0 > limit || c.Z * 1000000.0 > limit;
}

// These are the ids the world gives to the sensors of kSwing and kSwing301. The front sensors
// carry 304 and take the other branch wherever this is asked.
bool isSwing(int32_t id) { return id == 9 || id == 301; }

// A built-in sensor at the RK122's place with the RK122's optics, its device and dark offset.
std::string builtinSensor(const char* device, const char* darkOffset)
{
    // The 120 wide sensor at x 3720 ends at 3840, flush with the right edge of the 3840 wide
    // screens. The mismatch is the shared constant, which is why one correlation() serves these
    // sensors.
    return std::string(R"(x="3720" y="0" width="120" height="120" noiseRelative="0.0008" noiseAbsolute="0.0015" )") +
           "device=\"" + device + "\" mismatch=\"" + kBuiltinMismatch + "\" darkOffset=\"" + darkOffset + "\"";
}

twqz_test::WorldBuilder world()
{
    twqz_test::WorldBuilder b = twqz_test::WorldBuilder::standard();
    // The RK122 model under other names, with other panel luminances and sensors of their own.
    auto like122 = [&](const char* product, const char* steps, const char* cd, const std::string& sensor) {
        return b.modelOf("RK122").renamed(product).luminance(steps, cd).sensor(sensor).addFeatures("BlackInsertion");
    };
    // Backlights of a thousand steps, fine enough for a white within 1 cd/m2.
    const twqz_test::ModelSpec rk108 = like122("RK108", "0 1000", "25 360", builtinSensor("9", "0.3 0.35 0.4"));
    const twqz_test::ModelSpec rk116 =
        like122("RK116", "0 500 1000", "30 230 520", builtinSensor("301", "0.3 0.35 0.4"));
    const twqz_test::ModelSpec rk117 = like122("RK117", "0 1000", "28 420", builtinSensor("304", "0.05 0.06 0.07"));
    // The front sensor keeps a dark offset until its black is cancelled.
    b.modelOf("RK122").luminance("0 500 1000", "30 230 520").sensorSet({{"darkOffset", "0.05 0.06 0.07"}});
    b.model(rk108).model(rk116).model(rk117);
    // The origins lie 3840 apart, equal to the width, so the screens stand side by side without
    // overlapping. The numbers 3 to 5 tie the monitors and reference sensors below to them.
    b.display(3, 5760, 3840, 2160).display(4, 9600, 3840, 2160).display(5, 13440, 3840, 2160);
    b.monitor(kSwing.serial, "RK108", 3).monitor(kSwing301.serial, "RK116", 4).monitor(kFrontStable.serial, "RK117", 5);
    // Less noise than the built-in sensors have, since these instruments decide whether a
    // calibration was good enough.
    const twqz_test::Attributes optics = {
        {"mismatch", kReferenceMismatch}, {"noiseRelative", "0.0005"}, {"noiseAbsolute", "0.0005"}};
    // A reference has to sit on the display of the screen it judges, or it would measure another
    // panel. Display 2 is the front screen's and is not among those added above.
    for (const auto& [serial, display] :
         {std::pair{kFront.reference, 2}, {kSwing.reference, 3}, {kSwing301.reference, 4}, {kFrontStable.reference, 5}})
        b.sensor(serial, std::string("Reference ") + serial, 1, display, optics);
    return b;
}

} // namespace

// The sensor handle is borrowed and not closed here. job() passes 0 for whichever of the two ids
// the screen's kind of sensor does not use.
SimSensorJob::SimSensorJob(const Screen& screen, void* sensor, uint32_t correlationId, uint32_t matrixId)
    : screen_(screen), sensor_(sensor), correlationId_(correlationId), matrixId_(matrixId)
{
}

// An entry wins by being present, whatever its value: a stored 0 makes the call succeed without
// touching the device. Without an entry, *code keeps what the caller had in it.
bool SimSensorJob::forced(const std::string& what, int32_t* code)
{
    auto it = failWith.find(what);
    if (it == failWith.end())
        return false;
    *code = it->second;
    return true;
}

std::vector<Event> SimSensorJob::only(const std::string& what) const
{
    std::vector<Event> out;
    for (const Event& e : events)
        if (e.what == what)
            out.push_back(e);
    return out;
}

// The phase number is added to the text so that expected sequences can be written as plain
// strings, for example "phase 14".
std::vector<std::string> SimSensorJob::names() const
{
    std::vector<std::string> out;
    for (const Event& e : events)
        out.push_back(e.what == "phase" ? "phase " + std::to_string(e.phase) : e.what);
    return out;
}

bool SimSensorJob::progress(vora::CalibrationProgressPhase phase, int, int, const colour&, const colour&)
{
    // Reports without a phase are dropped before recording, so they neither appear in the compared
    // sequences nor reach the hook.
    if (phase == vora::CalibrationPhaseNone)
        return true;
    Event e;
    e.what = "phase";
    e.phase = phase;
    events.push_back(e);
    // Called after the event is stored, so a hook that cancels the run still leaves its own phase
    // in the list.
    if (onPhase)
        onPhase(phase);
    return true;
}

int32_t SimSensorJob::measureWhiteWithIFS(colour* white)
{
    *white = colour{};
    return 0;
}

int32_t SimSensorJob::showColorPatch(const colour* patch)
{
    Event e;
    e.what = "show";
    e.value = *patch;
    // Recorded before the forced code is looked up, so a patch whose display was made to fail is
    // still listed.
    events.push_back(e);
    int32_t code = 0;
    if (forced("show", &code))
        return code;
    unsigned width = 0, height = 0;
    DxCtrlGetNativeResolution(screen_.serial, screen_.product, &width, &height);
    // Drawn over the full native size from the origin, so the patch also covers the area under the
    // sensor, wherever that sits on the panel.
    const int32_t r = DxCtrlShowColorPatch(screen_.serial, screen_.product, patch->red, patch->green, patch->blue, 1, 1,
                                           0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height));
    if (dxIsFailure(r))
        return static_cast<int32_t>(vora::kErrorGeneral);
    // Lets simulated time pass after drawing, so that the next reading is not taken at the very
    // moment the picture changes.
    twqz::sim::wait(400);
    return 0;
}

int32_t SimSensorJob::measureXYZ(colour* result)
{
    // Counts attempts and not successes: the increment comes before forced failures and library
    // errors. Readings are not added to events.
    ++plainReadings;
    *result = colour{};
    int32_t code = 0;
    if (forced("measureXYZ", &code))
        return code;
    const int32_t r = MDMeasureXYZ(sensor_, result);
    // A reading too large for the scaled integer range counts as a sensor failure even when the
    // library reports success.
    if (dxIsFailure(r) || overflows(*result))
        return static_cast<int32_t>(TWCode::kSensorFailure);
    twqz::sim::wait(10);
    return 0;
}

int32_t SimSensorJob::measureXYZ(colour patch, colour* result)
{
    ++patchReadings;
    *result = colour{};
    int32_t code = 0;
    if (forced("measureXYZWithPatch", &code))
        return code;
    const int32_t r = MDMeasureXYZWithPatch(sensor_, patch, result);
    // Failures here become a general error, whereas the overload without a patch answers with a
    // sensor failure. A test that expects a code has to know which overload the engine used.
    if (r < 0 || overflows(*result))
        return static_cast<int32_t>(vora::kErrorGeneral);
    return 0;
}

int32_t SimSensorJob::SetMeasurementTime(colour, int*, std::vector<std::pair<double, double>>, double)
{
    return 0; // the built-in sensors take no measurement time
}

int32_t SimSensorJob::ResetMeasurementTime(int*) { return 0; }

// Both output arguments are left untouched, so a caller sees the values it passed in.
int32_t SimSensorJob::SaveMeasurementResult(double&, std::vector<std::pair<double, double>>&) { return 0; }

int32_t SimSensorJob::SetSync() { return 0; }

bool SimSensorJob::isJETISensor() { return false; }

// The sensor's id picks the procedure. Once a step fails, ok short-circuits the remaining library
// calls, though the waits still run. A sensor with another id needs no preparation and succeeds at
// once.
int32_t SimSensorJob::prepareSensor()
{
    events.push_back(Event{"prepareSensor"});
    int32_t code = 0;
    if (forced("prepareSensor", &code))
        return code;
    const char* s = screen_.serial;
    const char* p = screen_.product;
    const int32_t id = MDGetDeviceID(sensor_);
    bool ok = true;
    if (isSwing(id)) {
        ok = ok && !dxIsFailure(MDTakeOutArm(sensor_));
        ok = ok && !dxIsFailure(TWMonitorGenerateFillBlackColorPatch(s, p));
        // The dark calibration below needs no light on the sensor, so the arm is out, the screen
        // is black and the backlight is off before it, with a wait for the light to fade.
        ok = ok && !dxIsFailure(DxCtrlSetBackLightState(s, p, 0));
        twqz::sim::wait(1000);
        ok = ok && !dxIsFailure(MDCalibrate(sensor_));
        ok = ok && !dxIsFailure(DxCtrlSetBackLightState(s, p, 1));
        ok = ok && !dxIsFailure(DxCtrlHideColorPatch(s, p));
        // The backlight has just been switched on again. This long wait gives the panel time to
        // settle before the first measurement.
        twqz::sim::wait(10000);
    } else if (id == 304) {
        // The simulated front sensor has no arm to move.
        if (MDHasArm(sensor_) == 1)
            ok = ok && !dxIsFailure(MDTakeOutArm(sensor_));
        ok = ok && !dxIsFailure(TWMonitorGenerateFillBlackColorPatch(s, p));
        // The brightness improvement is switched off for the measurements where the monitor
        // supports it. storeSensor() puts the default back.
        if (DxCtrlSupportedFlatfieldBrightImproveSetting(s, p) > 0)
            ok = ok && !dxIsFailure(DxCtrlSetFlatfieldBrightImproveSetting(s, p, 0));
        setCorrelationMatrix();
    }
    if (ok)
        return 0;
    // Reached when a step failed, possibly with the black patch up and the backlight off. Both are
    // undone without looking at their results, because the failure is already decided.
    DxCtrlHideColorPatch(s, p);
    DxCtrlSetBackLightState(s, p, 1);
    return static_cast<int32_t>(TWCode::kSensorFailure);
}

int32_t SimSensorJob::setCorrelationData(bool keep9Points, const colour* white)
{
    Event e;
    e.what = "setCorrelationData";
    e.keep9Points = keep9Points;
    e.withWhite = white != nullptr;
    if (white)
        e.value = *white;
    events.push_back(e);
    int32_t code = 0;
    if (forced("setCorrelationData", &code))
        return code;
    // With a white, the library also recalculates its luminance level correction from it. A null
    // white applies the stored correction alone.
    const int32_t r =
        white ? MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection(sensor_, correlationId_, *white)
              : MDApplyCorrelationCorrection(sensor_, correlationId_);
    if (dxIsFailure(r))
        return static_cast<int32_t>(TWCode::kSensorFailure);
    // Comes after the correction is applied, and a failure to clear makes the whole call fail, so
    // success means the 9 points are gone when they were not to be kept.
    if (!keep9Points && dxIsFailure(MDClear9PointsCorrelationCorrection(sensor_)))
        return static_cast<int32_t>(TWCode::kSensorFailure);
    return 0;
}

// Does not consult failWith, so an entry under this name has no effect. A failure has to come from
// the library.
int32_t SimSensorJob::setCorrelationMatrix()
{
    events.push_back(Event{"setCorrelationMatrix"});
    return dxIsFailure(MDApplyCorrelationMatrix(sensor_, matrixId_)) ? static_cast<int32_t>(TWCode::kSensorFailure) : 0;
}

int32_t SimSensorJob::storeSensor()
{
    events.push_back(Event{"storeSensor"});
    const char* s = screen_.serial;
    const char* p = screen_.product;
    const int32_t id = MDGetDeviceID(sensor_);
    bool ok = true;
    if (id == 304 && DxCtrlSupportedFlatfieldBrightImproveSetting(s, p) > 0)
        ok = !dxIsFailure(DxCtrlSetFlatfieldBrightImproveSettingDefault(s, p));
    // The call stands before "&& ok", so the arm is taken in even when restoring the brightness
    // setting failed, and either failure is still reported.
    if ((isSwing(id) || id == 304) && MDHasArm(sensor_) == 1)
        ok = !dxIsFailure(MDTakeInArm(sensor_)) && ok;
    return ok ? 0 : static_cast<int32_t>(TWCode::kSensorFailure);
}

// The panel must show black over its full size before the library updates its parameters, as the
// update takes the present light for the sensor's zero. The black patch stays up until something
// else is drawn.
int32_t SimSensorJob::BlackCancel()
{
    events.push_back(Event{"BlackCancel"});
    int32_t code = 0;
    if (forced("BlackCancel", &code))
        return code;
    unsigned width = 0, height = 0;
    DxCtrlGetNativeResolution(screen_.serial, screen_.product, &width, &height);
    DxCtrlShowColorPatch(screen_.serial, screen_.product, 0, 0, 0, 1, 1, 0, 0, static_cast<int32_t>(width),
                         static_cast<int32_t>(height));
    twqz::sim::wait(1000);
    return dxIsFailure(MDUpdateBlackCancelParam(sensor_)) ? static_cast<int32_t>(TWCode::kSensorFailure) : 0;
}

} // namespace sensor_engine_test

using sensor_engine_test::kFront;
using sensor_engine_test::kSwing;
using sensor_engine_test::kSwing301;

SensorEngineWorld::SensorEngineWorld() : world_(sim_.install(sensor_engine_test::world())) {}

// openBuiltin() stores the handle even when opening failed, so null entries can occur and are
// skipped.
SensorEngineWorld::~SensorEngineWorld()
{
    for (void*& h : opened_)
        if (h)
            MDClose(&h);
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// open the test goes on with a null handle and is already marked as failed.
void* SensorEngineWorld::openBuiltin(const Screen& s)
{
    void* hid = nullptr;
    EXPECT_EQ(DxCtrlGetHIDHandle(s.serial, s.product, &hid), 0) << s.serial;
    void* h = nullptr;
    EXPECT_EQ(MDOpenWithHIDHandle(hid, &h), 0) << s.serial;
    EXPECT_EQ(MDGetDeviceID(h), s.sensorId);
    opened_.push_back(h);
    return h;
}

uint32_t SensorEngineWorld::addCorrelationData(const Screen& s)
{
    // The key names the individual sensor, reference and monitor, so this record belongs to one
    // unit. A screen with serial 123 gets the sensor serial "B123".
    twqz::meterfix::CorrelationKey key;
    key.builtinId = s.sensorId;
    key.builtinSerial = std::string("B") + s.serial;
    key.referenceId = 1;
    key.referenceSerial = s.reference;
    key.product = s.product;
    key.monitorSerial = s.serial;
    MDOPTK2CorrelationData data{};
    const std::array<double, 9> m = sensor_engine_test::correlation();
    // Copies nine doubles, 72 bytes. The other fields stay zero from the initialisation above.
    std::memcpy(data.userProofCal, m.data(), sizeof m);
    data.flag = 1;
    return twqz::meterfix::CorrectionStore::current().addCorrelation(key, data, twqz::meterfix::CorrectionStore::now());
}

uint32_t SensorEngineWorld::addCorrelationMatrix(const Screen& s)
{
    // No serial of the sensor or the monitor is set, unlike in addCorrelationData(): the matrix is
    // stored for the product and not for one unit.
    twqz::meterfix::CorrelationKey key;
    key.builtinId = s.sensorId;
    key.referenceId = 1;
    key.referenceSerial = s.reference;
    key.product = s.product;
    key.revision = 0x0102;
    return twqz::meterfix::CorrectionStore::current().addMatrix(key, 1, sensor_engine_test::correlation(),
                                                                twqz::meterfix::CorrectionStore::now());
}

std::unique_ptr<SensorEngineWorld::SimSensorJob> SensorEngineWorld::job(const Screen& s)
{
    void* sensor = openBuiltin(s);
    // The two kinds of correction exclude each other: id 304 gets a matrix and the others get
    // correlation data. The unused id stays 0.
    const bool swing = s.sensorId != 304;
    const uint32_t correlationId = swing ? addCorrelationData(s) : 0;
    const uint32_t matrixId = swing ? 0 : addCorrelationMatrix(s);
    return std::make_unique<SimSensorJob>(s, sensor, correlationId, matrixId);
}

// Shows the patch, finds the reference by its serial number and returns the mean XYZ with its x
// and y. If the sensor is not found, the test is marked as failed and the result is all zero.
colour SensorEngineWorld::reference(const Screen& s, double r, double g, double b)
{
    unsigned width = 0, height = 0;
    DxCtrlGetNativeResolution(s.serial, s.product, &width, &height);
    EXPECT_EQ(DxCtrlShowColorPatch(s.serial, s.product, r, g, b, 1, 1, 0, 0, static_cast<int32_t>(width),
                                   static_cast<int32_t>(height)),
              0);
    void* h = nullptr;
    void* device = nullptr;
    MDDeviceID id = 0;
    // The enumeration ends at the first index the library refuses. A device that cannot be opened
    // is passed over, and one with another serial is closed before the next is tried.
    for (int32_t i = 0; MDEnumConnectedDevices(i, &id, &device) == 0; ++i) {
        void* candidate = nullptr;
        if (MDOpenWithIndividualID(device, &candidate) != 0)
            continue;
        if (std::string(MDGetSerialNumber(candidate)) == s.reference) {
            h = candidate;
            break;
        }
        MDClose(&candidate);
    }
    // The mean of a few readings, so the reference's own noise does not decide a check.
    colour c{};
    EXPECT_NE(h, nullptr) << s.reference;
    if (h) {
        // Averaging five independent readings reduces random noise by the square root of 5, about
        // 2.2 times.
        const int n = 5;
        for (int i = 0; i < n; ++i) {
            colour one{};
            EXPECT_EQ(MDMeasureXYZ(h, &one), 0);
            c.X += one.X / n;
            c.Y += one.Y / n;
            c.Z += one.Z / n;
        }
        // Chromaticity is computed once from the averaged XYZ, because the mean of separate x and
        // y values would not be the same thing.
        Colour_XYZ2xy(&c);
        MDClose(&h);
    }
    return c;
}

colour SensorEngineWorld::xy(double x, double y)
{
    colour c{};
    c.x = x;
    c.y = y;
    return c;
}

// Gives the common starting point of the tests: the usual daylight white, no black adjustment and
// a 256-entry curve. Callers change single fields afterwards.
vora::CPCalibrationTarget SensorEngineWorld::target(double brightness, const colour& red, const colour& green,
                                                    const colour& blue)
{
    vora::CPCalibrationTarget t;
    t.brightnessType = 2;
    t.brightness = brightness;
    t.white = xy(0.3127, 0.3290);
    t.blackType = 0;
    std::vector<double> curve(256);
    // Entry 0 is exactly 0 and entry 255 exactly 1. Entry 128 is (128 / 255)^2.2, about 0.22. The
    // black grid test relies on the zero start to read the offset from the first table entry.
    for (size_t i = 0; i < curve.size(); ++i)
        curve[i] = std::pow(static_cast<double>(i) / 255.0, 2.2);
    t.gammaTypeR = t.gammaTypeG = t.gammaTypeB = 0;
    t.trcR = t.trcG = t.trcB = curve;
    t.red = red;
    t.green = green;
    t.blue = blue;
    t.gamutClipping = 0;
    t.policy = 1;
    for (auto& hs : t.sixColorHueSaturation)
        hs = {0, 0};
    return t;
}

vora::CPCalibrationThreshold SensorEngineWorld::threshold()
{
    vora::CPCalibrationThreshold t;
    t.brightnessTolerance = 0.5;
    t.whiteDeltaE = 0.3;
    t.blackLevelTolerance = 0.05;
    t.blackBalanceDeltaE = 1.0;
    t.grayDeltaELow = 2.0;
    t.grayDeltaEHigh = 1.0;
    t.gamutDeltaE = 0.8;
    return t;
}

void SensorEngineWorld::expectWhite(const Screen& s, const vora::CPCalibrationTarget& t)
{
    const colour measured = reference(s, 1, 1, 1);
    colour aim{};
    aim.Y = t.brightness;
    aim.x = t.white.x;
    aim.y = t.white.y;
    // Fills in X and Z from luminance and chromaticity. For Y 120 at 0.3127, 0.3290 that is X
    // about 114.1 and Z about 130.7.
    Colour_Yxy2XZ(&aim);
    // Starts far above the limit, so the check fails if the calculation leaves it unset.
    double dE = 99;
    Colour_cieDeltaE2000(aim, measured, Colour_D50(100.0), &dE);
    EXPECT_LT(dE, 0.5) << "white Y " << measured.Y << " x " << measured.x << " y " << measured.y;
    // Checked separately in cd/m2, so a pure brightness error is reported as such.
    EXPECT_NEAR(measured.Y, t.brightness, 1.0);
}

void SensorEngineWorld::expectPrimaries(const Screen& s, const vora::CPCalibrationTarget& t)
{
    const colour* aims[3] = {&t.red, &t.green, &t.blue};
    for (int i = 0; i < 3; ++i) {
        const colour measured = reference(s, i == 0, i == 1, i == 2);
        colour aim{};
        // The aim borrows the measured luminance, so the difference reflects chromaticity alone.
        // The target gives no luminance for its primaries.
        aim.Y = measured.Y;
        aim.x = aims[i]->x;
        aim.y = aims[i]->y;
        Colour_Yxy2XZ(&aim);
        double dE = 99;
        Colour_cieDeltaE2000(aim, measured, Colour_D50(100.0), &dE);
        EXPECT_LT(dE, 1.0) << "primary " << i << " x " << measured.x << " y " << measured.y;
    }
}
