/*
 * Reads self-calibration results back from a monitor and turns them into the agent's records. One
 * reader lists the raw result of each slot; the other builds full entries with measurements,
 * parameters and profile data, passing each calibration mode through FillG5CalibrationEntry. Both
 * first select a slot with DxCtrlSetSelfIndex, and the result and target reads that follow depend
 * on that selection, so their order matters. Failing library calls are raised as exceptions, and
 * the two readers turn them into return codes.
 */
#include "device/G5FamilyResults.h"

#include <algorithm>
#include <vector>

#include <Poco/DateTime.h>
#include <Poco/Format.h>
#include <huecalc/huecalc.h>

#include "clock/Clock.h"
#include "data/ResultCodes.h"
#include "device/CodeTables.h"
#include "device/ColorModeKeeper.h"
#include "device/DataRecords.h"
#include "device/DeviceLog.h"
#include "device/DeviceResultCodes.h"
#include "device/DxErrorException.h"
#include "device/ModeResultParts.h"
#include "device/ResultCheck.h"
#include "tw/ProfileData.h"
#include "utils/DateTimeText.h"

namespace tw::rizazoru::device {
namespace {

using G5Family = MonitorControlSelfCalibrationG5Family;

// The calibration preset modes, in the order their slots are read.
constexpr auto& kCalibrationPresets = G5Family::kCalibrationPresets;
// Passed as a preset number, this selects the standard mode's slot.
constexpr std::int32_t kNoPreset = -1;
// The three calibration presets stand at the end of the preset-mode list.
constexpr int kCalibrationPresetCount = 3;
// More preset modes than any monitor has; a larger count is not trusted.
constexpr int kMaxPresetModes = 64;
constexpr unsigned kFullLevel = 255;
// Tested as a bit, so other bits of the sensor kind may be set beside it.
constexpr std::uint8_t kSensorKindIFSv3 = 0x20;
constexpr const char* kCalibrationType = "Calibration";
constexpr const char* kStandardType = "Standard";

const char* sn(const MonitorControl& c) { return c.serial().c_str(); }
const char* pn(const MonitorControl& c) { return c.product().c_str(); }

// The first configuration entry for the index, or null.
const tw::ColorModeSettingsObject* firstEntry(const tw::MonitorConfiguration& configuration, unsigned index)
{
    for (const tw::ColorModeSettingsObject& entry : configuration.ColorModeSettings.value.items.value)
        if (entry.Index.value == index)
            return &entry;
    return nullptr;
}

// The list is marked present only with its first entry, so a run that appends nothing leaves the
// flag as it was.
void append(tw::CalibrationModeResult& result, tw::CalibrationModeResultObject object)
{
    result.items.value.push_back(std::move(object));
    result.items.present = true;
}

// The target's white at its luminance; its colour temperature replaces the chromaticity unless it is
// unset (0) or the user's own white.
colour targetWhite(const DxCtrlSelfCalibrationTargetV3& target)
{
    colour white = target.white;
    // The luminance has to be in place before the final conversion, which scales by it: x 0.3, y
    // 0.3 and Y 100 give X 100 and Z about 133.3.
    white.Y = target.luminance;
    const std::int32_t temperature = target.colorTemperature;
    if (temperature > 0 && temperature != DXC_CT_USER) {
        colour byTemperature{};
        byTemperature.colourTemperature = static_cast<std::uint32_t>(temperature);
        byTemperature = Colour_tmp2xy(byTemperature);
        // A temperature off the locus gives no chromaticity: the target's own stays.
        if (byTemperature.x > 0 && byTemperature.y > 0) {
            white.x = byTemperature.x;
            white.y = byTemperature.y;
        }
    }
    Colour_Yxy2XYZ_UsingOneStruct(&white);
    return white;
}

// Builds the list in the fixed order black, red, green, blue, white. It replaces the whole list,
// where AppendG5ResultMeasurements adds to one and starts with white.
tw::MeasurementData fiveMeasurements(const colour& black, const DxCtrlSelfCalibrationResultV4& result)
{
    tw::MeasurementData data;
    const colour red = result.red, green = result.green, blue = result.blue, white = result.white;
    data.items.value = {MeasurementsWithXYZ(0, 0, 0, black.X, black.Y, black.Z),
                        MeasurementsWithXYZ(kFullLevel, 0, 0, red.X, red.Y, red.Z),
                        MeasurementsWithXYZ(0, kFullLevel, 0, green.X, green.Y, green.Z),
                        MeasurementsWithXYZ(0, 0, kFullLevel, blue.X, blue.Y, blue.Z),
                        MeasurementsWithXYZ(kFullLevel, kFullLevel, kFullLevel, white.X, white.Y, white.Z)};
    data.items.present = true;
    return data;
}

} // namespace

void WaitAfterG5Switch() { twqz::clock::wait(G5Family::kSwitchPauseMs); }

std::string G5ResultDateText(const DxCtrlSelfCalibrationClockTime& time)
{
    // A slot that never ran holds the unset pattern; the date-time class refuses what is no date.
    if (time.year == 0xFFFF || time.month == 0xFF || time.day == 0xFF || time.hour == 0xFF || time.minute == 0xFF ||
        !Poco::DateTime::isValid(time.year, time.month, time.day, time.hour, time.minute, 0))
        return {};
    // The result time carries no seconds, so 0 is used and the text ends in ":00".
    return tw::netagent::GetDateTimeString(Poco::DateTime(time.year, time.month, time.day, time.hour, time.minute, 0));
}

// Adds to what the list already holds; black is left out.
void AppendG5ResultMeasurements(tw::MeasurementData& data, const DxCtrlSelfCalibrationResultV4& result)
{
    const colour white = result.white, red = result.red, green = result.green, blue = result.blue;
    data.items.value.push_back(MeasurementsWithXYZ(kFullLevel, kFullLevel, kFullLevel, white.X, white.Y, white.Z));
    data.items.value.push_back(MeasurementsWithXYZ(kFullLevel, 0, 0, red.X, red.Y, red.Z));
    data.items.value.push_back(MeasurementsWithXYZ(0, kFullLevel, 0, green.X, green.Y, green.Z));
    data.items.value.push_back(MeasurementsWithXYZ(0, 0, kFullLevel, blue.X, blue.Y, blue.Z));
    data.items.present = true;
}

// Poco::format matches arguments to specifiers by position and type, so a format must name the two
// strings first and the integer last.
void LogG5Error(const MonitorControl& control, const char* format, int code)
{
    DeviceLogStream().error() << kMonitorLogPrefix << Poco::format(format, control.product(), control.serial(), code)
                              << std::endl;
}

// Visits the calibration presets and then the standard mode, adding one entry for each slot. Old
// entries are cleared first, so a repeated call does not double them. The first failure ends the
// loop, and entries read before it stay in result, so the caller must go by the return code.
int ReadPresetModeResultData(MonitorControl& control, tw::netagent::data::SelfCalibrationResult& result, bool g5)
{
    result.items.value.clear();
    try {
        signed char flags[G5Family::kEnableFlagCount] = {};
        // The G5 takes every availability from the enable flags, so it reads them before any slot.
        if (g5)
            TW_DX_CHECK(
                DxCtrlGetEnableSelfCalibrationMode(sn(control), pn(control), flags, G5Family::kEnableFlagCount));
        std::vector<std::int32_t> slots(std::begin(kCalibrationPresets), std::end(kCalibrationPresets));
        slots.push_back(kNoPreset);
        // For a G5 the loop position is also the index into the enable flags: the slot at position
        // 1 takes flags[1]. The order of kCalibrationPresets must therefore match the order of the
        // flags.
        for (std::size_t position = 0; position < slots.size(); ++position) {
            const DxCtrlPresetMode preset{slots[position]};
            const bool standard = preset.number == kNoPreset;
            DxCtrlSelfCalibrationResultV4 record{};
            DxCtrlSelfCalibrationClockTime time{};
            unsigned executionTime = 0;
            // Must come before the reads below, which name no preset and work on the selected
            // slot.
            TW_DX_CHECK(DxCtrlSetSelfIndex(sn(control), pn(control), preset, 0));
            TW_DX_CHECK(DxCtrlGetSelfCalibrationResultV4(sn(control), pn(control), &record));
            TW_DX_CHECK(DxCtrlGetSelfCalibrationResultTime(sn(control), pn(control), &time));
            // The code is kept instead of raised at once, because a slot that reports an error, or
            // the standard slot, is still listed even when its colours give no XYZ.
            int xyzCode = kDeviceOk;
            if (g5)
                xyzCode = ComputeG5ResultXYZ(record);
            else
                TW_DX_CHECK(DxCtrlGetCalibrationExecutionTime(sn(control), pn(control), &executionTime));

            tw::netagent::data::SelfCalibrationResultObject entry;
            if (standard) {
                // Outside the G5 only the standard slot uses the flags, so they are read here; the
                // preset slots take their availability from the target's active field.
                if (!g5)
                    TW_DX_CHECK(DxCtrlGetEnableSelfCalibrationMode(sn(control), pn(control), flags,
                                                                   G5Family::kEnableFlagCount));
                entry.StandardMode = true;
                entry.Availability = flags[G5Family::kStandardModeFlag] != 0 ? 1 : 0;
            } else {
                DxCtrlSelfCalibrationTargetV3 target{};
                TW_DX_CHECK(DxCtrlGetSelfCalibrationTargetV3(sn(control), pn(control), &target));
                if (g5)
                    TW_DX_CHECK(
                        DxCtrlGetCalibrationExecutionTimeForG5(sn(control), pn(control), preset, &executionTime));
                entry.Index = control.getIndexOfPresetMode(preset);
                entry.TargetID = target.targetID;
                entry.Availability = (g5 ? flags[position] : target.active) != 0 ? 1 : 0;
                if (record.error == 0) {
                    // A successful result whose colours give no XYZ fails its slot rather than report NaN.
                    TW_DX_CHECK(xyzCode);
                    AppendG5ResultMeasurements(entry.MeasurementData, record);
                }
            }
            entry.Date = G5ResultDateText(time);
            entry.UsageTime = executionTime;
            // A slot whose calibration failed is a normal entry: it carries its error here and has
            // no measurements.
            entry.ResultCode = record.error;
            result.items.value.push_back(entry);
            result.items.present = true;
        }
    } catch (const tw::netagent::DxErrorException& e) {
        LogG5Error(control, "%s(%s) Cannot get SelfCalibration result %?i.", e.code());
        return e.code();
    } catch (...) {
        // Any other exception, such as a failed allocation, also becomes a return code and does
        // not reach the caller.
        return kDeviceFailure;
    }
    return kDeviceOk;
}

// Fills only type, index, name and profile data; a standard mode gets no measurements here. A name
// that cannot be read raises an exception, which the caller has to handle.
tw::CalibrationModeResultObject G5StandardModeEntry(MonitorControl& control, const std::string& settingsXml,
                                                    unsigned index)
{
    tw::CalibrationModeResultObject object;
    object.Type = {kStandardType, true};
    object.Index = {index, true};
    std::string name;
    TW_DX_CHECK(control.getModeNameAtIndex(name, index));
    object.Name = {name, true};
    object.ProfileData = StandardModeProfileData(control.serial(), control.product(), settingsXml, index, false);
    return object;
}

// Works on the slot the caller selected, and uses the Index and Name already in object for the
// mode switch and the profile description. BasicData, MeasurementData, MonitorParameter and
// ProfileData are set one after another, so a failure midway leaves object partly filled.
int FillG5CalibrationEntry(MonitorControl& control, tw::CalibrationModeResultObject& object,
                           const tw::ColorModeSettingsObject& entry, const tw::CorrelationInfo& correlation,
                           const DxCtrlSelfCalibrationTargetV3& target, const G5ModeReading& how)
{
    DxCtrlSelfCalibrationResultV4 record{};
    TW_DX_CHECK(DxCtrlGetSelfCalibrationResultV4(sn(control), pn(control), &record));
    // Has to run before white and the primaries are taken from the record, since it writes their
    // XYZ in place.
    if (how.g5)
        TW_DX_CHECK(ComputeG5ResultXYZ(record));
    unsigned usage = 0;
    if (how.g5)
        TW_DX_CHECK(DxCtrlGetCalibrationExecutionTimeForG5(sn(control), pn(control), how.preset, &usage));
    else
        TW_DX_CHECK(DxCtrlGetCalibrationExecutionTime(sn(control), pn(control), &usage));
    const colour wanted = targetWhite(target);
    // Stays 0 unless the flat generation asks for the sensor.
    std::uint8_t sensorKind = 0;
    if (how.flat && !DxCtrlHasSensor(sn(control), pn(control), &sensorKind))
        return kDeviceFailure;

    const colour white = record.white, measuredBlack = record.black;
    // A flat monitor with sensor kind 0x21 has bit 0x20 set and gets the IFS v3 record; kind 0x01
    // gets the ordinary one, as does a monitor that is not flat.
    tw::BasicData basic = how.flat && (sensorKind & kSensorKindIFSv3) != 0
                              ? BasicDataWithColourIFSv3(usage, wanted, white)
                              : BasicDataWithColour(usage, wanted, white);
    basic.ColorSensorSerial = {control.serial(), true};
    basic.ReferenceColorSensorID = {LeadingNumber(correlation.ReferenceSensorID), true};
    basic.ReferenceColorSensorSerial = {
        correlation.ReferenceSensorSerial.present ? correlation.ReferenceSensorSerial.value : "", true};
    object.BasicData = {basic, true};

    // Only the colour-mode generation reports the black it measured.
    const colour black = how.flat ? measuredBlack : colour{};
    // Where no measured black is reported, the black entry is all zero, and the same zero black
    // goes into the profile's primaries.
    object.MeasurementData = {fiveMeasurements(black, record), true};

    // The caller has already switched a G5 to its preset. The others switch here and wait, so that
    // the mode is in place before the monitor parameters are fetched.
    if (!how.g5) {
        TW_DX_CHECK(control.setColorModeIndex(object.Index.value));
        WaitAfterG5Switch();
    }
    // An L* curve needs the luminances it spans, whatever the generation.
    const bool lstar = record.targetGammaIndex == kG5GammaLStar;
    const double whiteY = how.flat || lstar ? white.Y : 0.0;
    // A black below 0 is raised to 0: with white 120 and black -0.02, the curve spans 0 to 120.
    // Without an L* gamma or the flat generation, both luminances are passed as 0.
    const double blackY = how.flat || lstar ? std::max(measuredBlack.Y, 0.0) : 0.0;
    tw::MonitorParameter parameter;
    TW_DX_CHECK(control.getMonitorParameterWithResultGamma(parameter, record.targetGammaIndex, whiteY, blackY));
    object.MonitorParameter = {parameter, true};

    tw::ProfileData profile;
    profile.Description = {ProfileDescription(control.product(), control.serial(), object.Name.value), true};
    if (lstar) {
        // The size must stay 256, the count SetAllCurveWithLutToProfileData reads.
        double table[256] = {};
        TW_DX_CHECK(Colour_getLSTARLutValue(table, whiteY, blackY));
        SetAllCurveWithLutToProfileData(table, profile);
    } else {
        SetAllCurveWithFormulaToProfileData(GammaFromSelfCalibrationGammaEnum(record.targetGammaIndex), profile);
    }
    PrimaryColours primaries{record.red, record.green, record.blue, white, black};
    const tw::TargetSetting::gamut_t& gamut = entry.TargetSetting.value.Gamut.value;
    // Clipping moves each primary to the chromaticity of the configured gamut but keeps its
    // measured luminance. It changes the profile only; the measurements stored above keep the
    // unclipped colours. A native gamut has nothing to clip to.
    if (!how.g5 && gamut.GamutClipping != 0 && !gamut.isNative()) {
        primaries.red = GetClippingGamutColour(record.red, gamut.red_x());
        primaries.green = GetClippingGamutColour(record.green, gamut.green_x());
        primaries.blue = GetClippingGamutColour(record.blue, gamut.blue_x());
    }
    profile.measuredXYZ_x(primaries);
    object.ProfileData = {profile, true};
    return kDeviceOk;
}

// Works in two passes, calibration presets first and standard modes after. Entries are added to
// result without clearing it, and those added before a failure remain.
int ReadPresetModeCalibrationResults(MonitorControl& control, const tw::MonitorConfiguration& configuration,
                                     const tw::CorrelationInfo& correlation, tw::CalibrationModeResult& result,
                                     unsigned* agentError, bool g5)
{
    try {
        // Created before the first switch so that it saves the user's mode. It lives to the end of
        // the try block, so the mode is put back after both passes and also when an exception
        // leaves the block.
        MonitorControl::ColorModeKeeper keeper(&control);
        for (const std::int32_t number : kCalibrationPresets) {
            const DxCtrlPresetMode preset{number};
            TW_DX_CHECK(DxCtrlSetSelfIndex(sn(control), pn(control), preset, 0));
            const unsigned index = control.getIndexOfPresetMode(preset);
            const tw::ColorModeSettingsObject* entry = firstEntry(configuration, index);
            // Modes that the configuration does not list, or marks unavailable, are passed over
            // without an error.
            if (entry == nullptr || entry->Availability.value == 0)
                continue;
            DxCtrlSelfCalibrationTargetV3 target{};
            TW_DX_CHECK(DxCtrlGetSelfCalibrationTargetV3(sn(control), pn(control), &target));
            if (target.targetID != G5Family::kAppliedTargetID) {
                // A slot holding another target is skipped and the loop goes on. The return value
                // can still be kDeviceOk, so a caller that wants to know must pass agentError and
                // look at it; it is not written otherwise.
                if (agentError != nullptr)
                    *agentError = tw::netagent::AgentErrorTargetNotApplied;
                continue;
            }
            tw::CalibrationModeResultObject object;
            object.Type = {kCalibrationType, true};
            object.Index = {index, true};
            std::string name;
            TW_DX_CHECK(control.getModeNameAtIndex(name, index));
            object.Name = {name, true};
            if (g5) {
                // The G5 is switched and given time to settle before its results are read.
                TW_DX_CHECK(DxCtrlSetPresetMode(sn(control), pn(control), preset));
                WaitAfterG5Switch();
            }
            DxCtrlSelfCalibrationClockTime time{};
            TW_DX_CHECK(DxCtrlGetSelfCalibrationResultTime(sn(control), pn(control), &time));
            object.CalibratedTime = {tw::netagent::GetSelfCalibrationTimeString(time), true};
            // The flat member keeps its default false, so FillG5CalibrationEntry does not ask for
            // a built-in sensor on this path.
            G5ModeReading how;
            how.g5 = g5;
            how.preset = preset;
            TW_DX_CHECK(FillG5CalibrationEntry(control, object, *entry, correlation, target, how));
            append(result, std::move(object));
        }

        // A negative count, as a failing call may give, becomes 0 and the loop below does not run;
        // a count of 100 is cut to 64.
        const int presets = std::clamp(DxCtrlGetPresetModeCount(sn(control), pn(control)), 0, kMaxPresetModes);
        // Built once, since every standard entry is made from the same settings text.
        const std::string settingsXml = configuration.ColorModeSettings.value.toXMLString(true, true);
        // Leaves out the last three positions, which the first pass covers: with 31 presets j runs
        // from 0 to 27, and with three or fewer it does not run.
        for (int j = 0; j + kCalibrationPresetCount < presets; ++j) {
            const unsigned index = static_cast<unsigned>(j);
            const tw::ColorModeSettingsObject* entry = firstEntry(configuration, index);
            if (entry == nullptr || entry->Availability.value == 0)
                continue;
            append(result, G5StandardModeEntry(control, settingsXml, index));
        }
    } catch (const tw::netagent::DxErrorException& e) {
        // Only the library's failures become a return code here; other exceptions pass on to the
        // caller.
        return e.code();
    }
    return kDeviceOk;
}

} // namespace tw::rizazoru::device
