/*
 * Chooses a controller kind for a monitor by asking the DxCtrl library what that monitor supports,
 * and carries out the reads and writes the kinds have in common. Calls address the monitor by the
 * serial and product texts fixed at construction, and operations report a device code. A colour
 * mode is addressed by one plain index: where the library supports modes the index goes to it
 * directly, elsewhere it is first translated to a preset mode and back. Operations that depend on
 * the kind answer not supported here until a subclass overrides them.
 */
#include "device/MonitorControl.h"

#include <cstdio>
#include <functional>

#include "device/DeviceResultCodes.h"
#include "device/DxErrorException.h"
#include "device/LocalClockTime.h"
#include "device/MonitorControlSelfCalibrationG5.h"
#include "device/MonitorControlSelfCalibrationG5Plus.h"
#include "device/MonitorControlSelfCalibrationG5PlusFlat.h"
#include "device/MonitorControlSelfCalibrationSelfV5.h"
#include "device/MonitorControlSelfCorrectionG5Plus.h"
#include "device/MonitorControlSelfCorrectionG5PlusFlat.h"
#include "device/MonitorControlUnsupportSelf.h"
#include "device/ResultCheck.h"
#include "twbase/PresetModeList.h"
#include "utils/DateTimeText.h"

namespace tw::rizazoru::device {
namespace {

// The monitor stores this one name with 0x01 in place of the blank.
const std::string kAdobeRGB = "Adobe RGB";
// The hex escape ends before the R, which is no hex digit, so this text has nine characters, as
// many as the plain name.
const std::string kAdobeRGBStored = std::string("Adobe\x01RGB");
// Far more inputs than a monitor has.
constexpr unsigned kMaxInputPorts = 256;

// Pads with zeros to at least five digits: 123 becomes 00123, while a longer number keeps all its
// digits.
std::string firmwareText(std::uint32_t number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%05d", static_cast<int>(number));
    return text;
}

// A name read into a zeroed buffer of the library's size, up to its first zero byte.
template <typename Read>
int readName(int size, std::string& name, Read&& read)
{
    // Checked before the cast below, where a negative size would wrap around as an unsigned
    // number.
    if (size <= 0)
        return kDeviceFailure;
    // The reader is told only the size without the extra byte, so the text still ends in a zero
    // when a name fills all of it.
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '\0');
    const int code = read(buffer.data(), size);
    // After a failed read the caller's name stays as it was.
    if (code >= 0)
        name = buffer.data();
    return code;
}

} // namespace

MonitorControl::MonitorControl(const std::string& serial, const std::string& product)
    : serial_(serial), product_(product)
{
}

MonitorControl::~MonitorControl() = default;

// Walks the library's indexes in order. A monitor whose texts cannot be read is left out, so a
// position in the result need not equal the library's index.
std::vector<monitor_t> MonitorControl::GetMonitors(bool find)
{
    if (find)
        DxCtrlFind(nullptr, 0);
    std::vector<monitor_t> monitors;
    const int count = DxCtrlGetNumMonitors();
    for (int index = 0; index < count; ++index) {
        // Zeroed for each monitor, so no text carries over from the one before.
        char serial[9] = {};
        char product[17] = {};
        if (IsDeviceFailure(DxCtrlGetSerialProduct(index, serial, product)))
            continue;
        monitors.push_back(monitor_t{serial, product});
    }
    return monitors;
}

void MonitorControl::ReleaseMonitors() { DxCtrlRelease(); }

// The first match decides, so the order of the tests matters: self-calibration before
// self-correction, and V5 before modes before the index count. A self-calibration monitor without
// V5 and without modes gets the G5 controller when its index count is 1, and G5Plus for any other
// count. The returned pointer owns the new controller.
Poco::SharedPtr<MonitorControl> MonitorControl::GetMonitorControl(const std::string& serial, const std::string& product)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    if (DxCtrlSupportedSelfCalibration(s, p)) {
        if (DxCtrlSupportedSelfCalibrationV5(s, p))
            return new MonitorControlSelfCalibrationSelfV5(serial, product);
        if (DxCtrlSupportedMode(s, p))
            return new MonitorControlSelfCalibrationG5PlusFlat(serial, product);
        if (DxCtrlGetSelfIndexCount(s, p) == 1)
            return new MonitorControlSelfCalibrationG5(serial, product);
        return new MonitorControlSelfCalibrationG5Plus(serial, product);
    }
    if (DxCtrlSupportedSelfCorrection(s, p)) {
        if (DxCtrlSupportedMode(s, p))
            return new MonitorControlSelfCorrectionG5PlusFlat(serial, product);
        return new MonitorControlSelfCorrectionG5Plus(serial, product);
    }
    // This product gets a controller although it supports neither operation. Other such monitors
    // give a null pointer, which the caller has to test for.
    if (product == "RK119")
        return new MonitorControlUnsupportSelf(serial, product);
    return nullptr;
}

// The outputs are not written by this default or the ones below, so a caller that gets this code
// must not read them.
int MonitorControl::executePreProcess(tw::netagent::data::RemoteCommand::Response*, unsigned*)
{
    return kDeviceNotSupported;
}

int MonitorControl::executePostProcess(tw::netagent::data::RemoteCommand::Response*) { return kDeviceNotSupported; }

int MonitorControl::executeCancelProcess(tw::netagent::data::RemoteCommand::Response*, unsigned*)
{
    return kDeviceNotSupported;
}

int MonitorControl::getStandardModeSelfCalibrationStatus(tw::netagent::ResultCode*, unsigned*, unsigned*)
{
    return kDeviceNotSupported;
}

int MonitorControl::getSelfCalibrationStatus(tw::netagent::ResultCode*, unsigned*, unsigned*)
{
    return kDeviceNotSupported;
}

int MonitorControl::getCalibrationModeResult(tw::MonitorConfiguration&, tw::CorrelationInfo&,
                                             tw::CalibrationModeResult&, unsigned*)
{
    return kDeviceNotSupported;
}

bool MonitorControl::existsTargetWithIndex(unsigned, bool) { return false; }

// The kind is recognised by a part of the subclass's monitorType() text, so changing such a text
// changes these answers. SelfCalibrationG5 matches here but is neither self-correction nor flat.
bool MonitorControl::isSelfCalibration() const { return monitorType().find("SelfCalibration") != std::string::npos; }
bool MonitorControl::isSelfCorrection() const { return monitorType().find("SelfCorrection") != std::string::npos; }
bool MonitorControl::isModeFlat() const { return monitorType().find("Flat") != std::string::npos; }

bool MonitorControl::hasModes() const { return DxCtrlSupportedMode(s(), p()) != 0; }

// Without modes the count is the length of the preset mode list made for this serial and product.
int MonitorControl::getColorModeCount()
{
    if (hasModes())
        return DxCtrlGetModeCount(s(), p());
    return static_cast<int>(twbase::PresetModeList(serial_, product_).size());
}

// The output is written even after a failed read, so the code has to be checked before the value
// is used.
int MonitorControl::getPower(bool* on)
{
    std::uint8_t value = 0;
    const int code = DxCtrlGetPower(s(), p(), &value);
    *on = value != 0;
    return code;
}

// The index is written only on success; setColorModeIndex relies on this to keep its start value
// after a failed read.
int MonitorControl::getColorModeIndex(unsigned* index)
{
    if (hasModes()) {
        std::int32_t mode = 0;
        const int code = DxCtrlGetMode(s(), p(), &mode);
        if (!IsDeviceFailure(code))
            *index = static_cast<unsigned>(mode);
        return code;
    }
    DxCtrlPresetMode preset{-1};
    const int code = DxCtrlGetPresetMode(s(), p(), &preset);
    if (!IsDeviceFailure(code))
        *index = getIndexOfPresetMode(preset);
    return code;
}

// Writes nothing when the monitor already shows the wanted mode.
int MonitorControl::setColorModeIndex(unsigned index)
{
    // Keeps a failed read from looking like a match with an ordinary index such as 0.
    unsigned current = 0xFFFFFFFFu;
    const int readCode = getColorModeIndex(&current);
    if (current == index)
        return kDeviceOk;
    // With modes the write is tried even if the current mode could not be read; the preset path
    // below returns the read's code instead.
    if (hasModes())
        return DxCtrlSetMode(s(), p(), static_cast<std::int32_t>(index));
    const DxCtrlPresetMode preset = getPresetModeOfIndex(index);
    // An index past the list names no preset mode; -1 must never reach the library.
    if (preset.number == -1)
        return kDeviceOutOfRange;
    // On a self-correction monitor a calibration preset may be chosen only if it is the current
    // one. With CAL1 current, CAL2 is refused, while a preset outside the three passes.
    if (DxCtrlSupportedSelfCorrection(s(), p())) {
        DxCtrlPresetMode calibration{-1};
        // The code is not looked at: a number still at -1 afterwards counts as the failure.
        DxCtrlGetCurrentCalibrationPM(s(), p(), &calibration);
        if (calibration.number == -1)
            return kDeviceFailure;
        const bool calibrationPreset =
            preset.number == DXC_PRESET_CAL1 || preset.number == DXC_PRESET_CAL2 || preset.number == DXC_PRESET_CAL3;
        if (calibrationPreset && preset.number != calibration.number)
            return kDeviceNotSupported;
    }
    // Tested this late so that an index without a preset, or a refused calibration preset, is
    // reported ahead of the failed read.
    if (readCode != kDeviceOk)
        return readCode;
    return DxCtrlSetPresetMode(s(), p(), preset);
}

unsigned MonitorControl::getIndexOfPresetMode(const DxCtrlPresetMode& preset)
{
    return twbase::GetColorModeIndexToPresetMode(serial_, product_, preset);
}

DxCtrlPresetMode MonitorControl::getPresetModeOfIndex(const unsigned& index)
{
    return twbase::PresetModeAtIndex(serial_, product_, index);
}

int MonitorControl::getUsageTimeHours(unsigned* hours)
{
    DxCtrlUsageTime usage{};
    const int code = DxCtrlGetUsageTime(s(), p(), &usage);
    if (!IsDeviceFailure(code))
        *hours = usage.hours;
    return code;
}

// One read delivers the three versions, so the record gets all of them or, on failure, none.
int MonitorControl::getFirmwareVersion(tw::netagent::data::Monitor& monitor)
{
    DxCtrlFirmwareVersion version{};
    const int code = DxCtrlGetFirmwareVersion(s(), p(), &version);
    if (IsDeviceFailure(code))
        return code;
    monitor.System = {firmwareText(version.system), true};
    monitor.Controller = {firmwareText(version.controller), true};
    monitor.DP = {firmwareText(version.dp), true};
    return code;
}

int MonitorControl::getInputPort(tw::netagent::data::Monitor& monitor)
{
    // Emptied first, so a failure does not leave the ports of an earlier read in the record.
    monitor.InputPort = {};
    const unsigned count = DxCtrlGetInputPortCount(s(), p());
    // The count is the library's unsigned answer: a failure code reads as a huge count.
    if (count == 0 || count > kMaxInputPorts)
        return kDeviceFailure;
    std::vector<DxCtrlInputPort> ports(count, 0);
    if (IsDeviceFailure(DxCtrlGetInputPorts(s(), p(), ports.data(), static_cast<int>(count))))
        return kDeviceFailure;
    monitor.InputPort = {std::vector<unsigned>(ports.begin(), ports.end()), true};
    return kDeviceOk;
}

int MonitorControl::getDetailMonitorInfo(tw::netagent::data::Monitor& monitor)
{
    // Each field is absent unless the monitor supports it and reads a value of the mapping; a failed
    // read ends here, leaving that field and the later ones as they were.
    auto field = [](bool supported, const std::function<std::int32_t(std::int32_t*)>& read, std::int32_t low,
                    std::int32_t high) -> tw::property<unsigned> {
        if (!supported)
            return {0, false};
        std::int32_t value = 0;
        // A failed read leaves the lambda as an exception, which the catch below turns back into a
        // return code.
        TW_DX_CHECK(read(&value));
        if (value < low || value > high)
            return {0, false};
        // Shifts the range to start at 0: with limits 1 and 3 a reading of 3 is stored as 2, and a
        // reading of 4 is absent.
        return {static_cast<unsigned>(value - low), true};
    };
    try {
        monitor.FlatfieldPriority = field(
            DxCtrlSupportedFlatfieldPriority(s(), p()) != 0,
            [&](std::int32_t* v) { return DxCtrlGetFlatfieldPriority(s(), p(), v); }, 1, 2);
        // Absent for the SelfCalibrationG5 kind even when the library reports support.
        monitor.RangeExtension = field(
            DxCtrlSupportedRangeExtension(s(), p()) != 0 && monitorType() != "SelfCalibrationG5",
            [&](std::int32_t* v) { return DxCtrlGetRangeExtension(s(), p(), v); }, 1, 3);
        monitor.SuperWhite = field(
            DxCtrlSupportedRangeExtensionSetting(s(), p()) != 0,
            [&](std::int32_t* v) { return DxCtrlGetRangeExtensionSetting(s(), p(), v); }, 1, 2);
    } catch (const tw::netagent::DxErrorException& e) {
        return e.code();
    }
    return kDeviceOk;
}

int MonitorControl::setSelfCalibrationClockTimeNow()
{
    if (!DxCtrlSupportedSelfCalibration(s(), p()))
        return kDeviceFailure;
    return DxCtrlSetSelfCalibrationClockTime(s(), p(), LocalClockTimeNow());
}

int MonitorControl::getColorModeName(std::string& name)
{
    unsigned index = 0;
    const int code = getColorModeIndex(&index);
    if (IsDeviceFailure(code))
        return code;
    return getModeNameAtIndex(name, index);
}

int MonitorControl::getModeNameAtIndex(std::string& name, unsigned index)
{
    int code = kDeviceFailure;
    if (hasModes()) {
        code = readName(DxCtrlGetModeNameSize(s(), p()), name, [&](char* buffer, int size) {
            return DxCtrlGetModeName(s(), p(), static_cast<int>(index), buffer, size);
        });
    } else {
        const DxCtrlPresetMode preset = getPresetModeOfIndex(index);
        if (preset.number == -1)
            code = kDeviceOutOfRange;
        else
            code = readName(DxCtrlGetPresetModeNameSize(s(), p()), name, [&](char* buffer, int size) {
                return DxCtrlGetPresetModeName(s(), p(), preset, buffer, size);
            });
    }
    // Undoes the replacement made by setColorModeName, on both paths, so callers see the name with
    // its blank.
    if (name == kAdobeRGBStored)
        name = kAdobeRGB;
    return code;
}

// Only the exact name Adobe RGB is replaced; a longer name that contains it is sent unchanged.
int MonitorControl::setColorModeName(const std::string& name, unsigned index)
{
    const std::string stored = name == kAdobeRGB ? kAdobeRGBStored : name;
    if (hasModes()) {
        if (DxCtrlGetModeNameSize(s(), p()) == 0)
            return kDeviceFailure;
        return DxCtrlSetModeName(s(), p(), static_cast<int>(index), stored.c_str());
    }
    if (DxCtrlGetPresetModeNameSize(s(), p()) == 0)
        return kDeviceFailure;
    const DxCtrlPresetMode preset = getPresetModeOfIndex(index);
    if (preset.number == -1)
        return kDeviceOutOfRange;
    return DxCtrlSetPresetModeName(s(), p(), preset, stored.c_str());
}

int MonitorControl::executeSelfCalibrationImmediately() { return DxCtrlSetSelfCalibrationState(s(), p(), 1); }

// Any nonzero state counts as running, and the output is unchanged after a failure. A subclass
// that overrides the overload with three pointers hides this one for calls through its own type,
// unless it adds a using declaration.
int MonitorControl::getSelfCalibrationStatus(bool* running)
{
    DxCtrlSelfCalibrationState state = 0;
    const int code = DxCtrlGetSelfCalibrationState(s(), p(), &state);
    if (!IsDeviceFailure(code))
        *running = state != 0;
    return code;
}

int MonitorControl::lockSelfCalibration() { return DxCtrlLockSelfCalibration(s(), p(), 2, 2); }

int MonitorControl::unlockSelfCalibration() { return DxCtrlUnlockSelfCalibration(s(), p(), 2); }

// A monitor without the regulator has nothing to switch off, which counts as success.
int MonitorControl::disableAutoGlimmer()
{
    if (!DxCtrlSupportedBrightRegulator(s(), p()))
        return kDeviceOk;
    return DxCtrlSetBrightRegulator(s(), p(), 0);
}

} // namespace tw::rizazoru::device
