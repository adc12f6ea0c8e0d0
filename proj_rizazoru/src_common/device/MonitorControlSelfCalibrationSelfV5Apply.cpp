// The V5 controller's post-process and calibration-mode results: applying prepared targets and reading them back.
#include <algorithm>
#include <string>
#include <vector>

#include <Poco/Format.h>
#include <huecalc/huecalc.h>

#include "clock/Clock.h"
#include "device/CalDataRecords.h"
#include "device/CodeTables.h"
#include "device/ColorModeKeeper.h"
#include "device/DataRecords.h"
#include "device/DeviceLog.h"
#include "device/DeviceResultCodes.h"
#include "device/DxErrorException.h"
#include "device/LibraryRecords.h"
#include "device/ModeResultParts.h"
#include "device/ModeSkipTable.h"
#include "device/MonitorControlSelfCalibrationSelfV5.h"
#include "device/ResultCheck.h"
#include "device/V5Handle.h"
#include "utils/DateTimeText.h"

namespace tw::rizazoru::device {
namespace {

// The post-process chooses between these two flavours by the entry's type.
constexpr std::int32_t kFlavorStandard = 1;
constexpr std::int32_t kFlavorCalibration = 2;
// The widest LUT a V5 result setting carries, as the adjustment reads it.
constexpr int kResultLUTEntries = 1024;
// Gamma indices of the V5 targets, and the library's curve numbers for them.
constexpr std::int32_t kGammaPQFirst = 268;
// The upper end is inclusive, so 268 and 272 both select the PQ curve.
constexpr std::int32_t kGammaPQLast = 272;
constexpr std::int32_t kGammaHLG = 273;
constexpr std::int32_t kGammaLStar = 240;
// These two are arguments for Colour_getStandardLut and are not gamma indices.
constexpr int kCurvePQ = 10;
constexpr int kCurveHLG = 11;

// Follows each colour-mode or flavour switch here, before the next access to the monitor.
void wait() { twqz::clock::wait(MonitorControlSelfCalibrationSelfV5::kSwitchWaitMs); }

// The comparison is exact; any other type text is handled as a standard mode.
bool isCalibration(const tw::ColorModeSettingsObject& entry) { return entry.Type.value == "Calibration"; }

} // namespace

// Applies the prepared targets in two passes over the entries. The first sets flavour, name and
// marker for each mode; then the pairing is written, and the second pass adjusts and saves the
// modes. Skip table, schedule, enable mask and key lock follow. A failure stops the sequence
// without undoing what was written.
int MonitorControlSelfCalibrationSelfV5::executePostProcess(tw::netagent::data::RemoteCommand::Response* command)
{
    try {
        // When all targets are already applied there is nothing left to do, and the command is not
        // even looked at. A monitor with no targets also ends here, since the test is true for an
        // empty set.
        if (existsTargetWithIndex(kAppliedID, true))
            return kDeviceOk;
        if (!command)
            TW_DX_CHECK(kDeviceFailure);
        const tw::MonitorConfiguration& configuration = command->MonitorConfiguration.value;
        const auto& entries = configuration.ColorModeSettings.value.items.value;
        // Created before the first mode switch, because both passes move the monitor from mode to
        // mode. It is given the final skip row further down.
        ColorModeKeeper keeper(this);

        // Starts from the monitor's own flags, unlike preparing, so modes the command does not
        // list keep theirs.
        std::vector<signed char> enables = readEnableTable();
        const auto skipTable = DxCtrlGetModeSkipAll(s(), p());
        // Checked because front() on an empty table is undefined.
        if (skipTable.empty())
            TW_DX_CHECK(kDeviceFailure);
        // The first row serves as the template; the changed copy is later written for every input
        // port.
        std::vector<signed char> skipRow = skipTable.front();
        const std::size_t targets = static_cast<std::size_t>(targetCount());
        // The index is used in three places, so the smallest bound counts: a skip row of 12, 8
        // targets and 10 colour entries allow indices 0 to 7. This must precede the first write.
        checkEntryIndices(configuration, std::min({skipRow.size(), targets, std::size_t{kColourTargets}}));
        const int modes = DxCtrlGetModeCount(s(), p());
        // Builds the same pairing as writeDefaultPairing, but holds it back until the first pass
        // has marked the targets.
        std::vector<std::uint32_t> pairing(targets, kNotExecuted);
        for (std::size_t i = 0; i < targets && static_cast<int>(i) < modes; ++i)
            pairing[i] = static_cast<std::uint32_t>(i);

        for (const auto& entry : entries) {
            const unsigned index = entry.Index.value;
            // The flavour calls take no mode, so the entry's mode has to be current before them.
            TW_DX_CHECK(setColorModeIndex(index));
            wait();
            TW_DX_CHECK(switchOffGamutWarning(serial(), product()));
            std::int32_t flavor = 0;
            TW_DX_CHECK(DxCtrlGetFlavor(s(), p(), &flavor));
            const std::int32_t wanted = isCalibration(entry) ? kFlavorCalibration : kFlavorStandard;
            // Switching only on a difference also spares the pause that a switch requires.
            if (flavor != wanted) {
                TW_DX_CHECK(DxCtrlSetFlavor(s(), p(), wanted));
                wait();
            }
            // The skip flag is the inverse of availability: an unavailable mode gets 1.
            skipRow[index] = entry.Availability.value == 0 ? 1 : 0;
            TW_DX_CHECK(setColorModeName(entry.Name.value, index));

            TW_DX_CHECK(DxCtrlSetSelfTargetIndex(s(), p(), static_cast<std::int32_t>(index)));
            ResultV5Handle result(currentResult());
            ResultSettingV5Handle setting(currentResultSetting());
            TargetV5Handle target(currentTarget());
            // Only a prepared target becomes applied. One with another ID keeps it and loses its
            // enable flag, which also keeps the second pass from loading its result.
            if (targetID(target.get()) == kPreparedID)
                TW_DX_CHECK(DxCtrlSelfCalTargetV5SetIDInt16(target.get(), kAppliedID));
            else
                enables[index] = 0;
            // Target, result and result setting are written back as a set while their slot is
            // selected, though only the target's ID can have changed.
            TW_DX_CHECK(DxCtrlSetCurrentSelfCalTargetV5(s(), p(), target.get()));
            TW_DX_CHECK(DxCtrlSetCurrentSelfCalResultV5(s(), p(), result.get()));
            TW_DX_CHECK(DxCtrlSetCurrentSelfCalResultSettingV5(s(), p(), setting.get()));
            TW_DX_RELEASE(target);
            TW_DX_RELEASE(result);
            TW_DX_RELEASE(setting);
        }
        // Written after the first pass, so the pairing withdrawn by preparing returns only once
        // the markers are in place.
        TW_DX_CHECK(DxCtrlSetSelfTargetPairing(s(), p(), pairing.data(), static_cast<int>(pairing.size())));

        const DxCtrlSixColors neutral{0, 0, 0, 0, 0, 0};
        // The second pass relies on the markers and enable flags left by the first.
        for (const auto& entry : entries) {
            const unsigned index = entry.Index.value;
            TW_DX_CHECK(setColorModeIndex(index));
            wait();
            if (DxCtrlSupportedMediaEmu(s(), p())) {
                bool first = false, second = false;
                TW_DX_CHECK(DxCtrlGetMediaEmuEnable(s(), p(), &first, &second));
                // The second flag alone decides whether to act, but the write turns both off.
                if (second)
                    TW_DX_CHECK(DxCtrlSetMediaEmuEnable(s(), p(), false, false));
            }
            // The first pass left its last slot selected, so each entry selects its own again.
            TW_DX_CHECK(DxCtrlSetSelfTargetIndex(s(), p(), static_cast<std::int32_t>(index)));
            if (isCalibration(entry)) {
                TargetV5Handle target(currentTarget());
                const std::uint16_t id = targetID(target.get());
                TW_DX_RELEASE(target);
                // The result is loaded only for a target that is applied, still enabled and
                // available. Other calibration modes skip the adjustment but are saved all the
                // same.
                if (id == kAppliedID && enables[index] == 1 && entry.Availability.value != 0) {
                    TW_DX_CHECK(setMonitorParameterWithResultSettingV5());
                    // The six-colour hue, saturation and lightness go to zero after the result
                    // setting has been loaded, so earlier user offsets do not shift the calibrated
                    // colours.
                    TW_DX_CHECK(DxCtrlSet6ColorsAllHue2(s(), p(), neutral));
                    TW_DX_CHECK(DxCtrlSet6ColorsAllSaturation2(s(), p(), neutral));
                    TW_DX_CHECK(DxCtrlSet6ColorsAllLightness(s(), p(), neutral));
                }
                TW_DX_CHECK(DxCtrlSave(s(), p(), DXC_SAVE_CALIBRATION));
            } else {
                if (entry.ParameterSetting.present) {
                    // A copy is passed on, so the received configuration stays unchanged.
                    tw::ParameterSetting parameters = entry.ParameterSetting.value;
                    TW_DX_CHECK(setParameterSetting(parameters, true));
                }
                // Only the cinema gamut keeps the monitor's own XYZ format.
                if (entry.ParameterSetting.value.Gamut.value.Fixed != "DCI" && DxCtrlSupportedXYZFormat(s(), p()))
                    DxCtrlSetXYZFormat(s(), p(), 0);
            }
            // Runs for both kinds of mode, so a calibration mode is saved twice, first as
            // calibration and then as standard.
            TW_DX_CHECK(DxCtrlSave(s(), p(), DXC_SAVE_STANDARD));
        }

        // The skip table needs one row per port, so without ports there is nothing to write it to.
        const int ports = DxCtrlGetSupportedInputPortCount(s(), p());
        if (ports <= 0 || skipRow.empty())
            TW_DX_CHECK(kDeviceNoInputPorts);
        // With 3 ports this makes three equal rows. The pointers refer into these vectors, so rows
        // must not be resized or destroyed before the call below.
        std::vector<std::vector<signed char>> rows(static_cast<std::size_t>(ports), skipRow);
        std::vector<signed char*> rowPointers;
        for (auto& row : rows)
            rowPointers.push_back(row.data());
        TW_DX_CHECK(::DxCtrlSetModeSkipAll(s(), p(), rowPointers.data(), ports, static_cast<int>(skipRow.size())));
        // The keeper gets the row only after the monitor has accepted it.
        keeper.validate(skipRow);

        DxCtrlSelfCalibrationScheduleV2 schedule{};
        TW_DX_CHECK(ScheduleWithSelfCalibrationScheduleV2(configuration.SelfCalibrationSchedule.value, schedule));
        TW_DX_CHECK(DxCtrlSetSelfCalibrationScheduleV2(s(), p(), schedule));
        // The standard mode's flag comes from the configuration and replaces the one read from the
        // monitor.
        enables[kStandardEnable] = configuration.StandardModeCalibration.value != 0 ? 1 : 0;
        // Written after both passes, so the mask already lacks the modes whose target was not
        // prepared.
        writeEnableTable(enables);
        TW_DX_CHECK(DxCtrlSetKeyLockState(s(), p(), KeyLockStateFromValue(configuration.KeyLock.value)));
    } catch (const tw::netagent::DxErrorException& e) {
        DeviceLogStream().error() << kMonitorLogPrefix
                                  << Poco::format("%s(%s) Failed to execute post process %?i.", product(), serial(),
                                                  e.code())
                                  << std::endl;
        return e.code();
    } catch (...) {
        return kDeviceFailure;
    }
    return kDeviceOk;
}

// Builds one result object for each available mode. Standard modes get a profile from the
// configuration; calibration modes must be applied and get measurements, monitor parameters and a
// profile from their slot. Modes that cannot be reported are left out while the loop goes on, so
// agentError may be set although the return code is kDeviceOk.
int MonitorControlSelfCalibrationSelfV5::getCalibrationModeResult(tw::MonitorConfiguration& configuration,
                                                                  tw::CorrelationInfo& correlation,
                                                                  tw::CalibrationModeResult& result,
                                                                  unsigned* agentError)
{
    try {
        // Needed because calibration modes are made current below to read their parameters.
        ColorModeKeeper keeper(this);
        const bool tenBit = Supports10bitLut(product());
        // Filled in before the mode count is tested, so it is set even when the call ends early.
        configuration.supportsHDR = SupportsHDR(product());
        const int modes = DxCtrlGetModeCount(s(), p());
        if (modes <= 0)
            return kDeviceOk;
        const int targets = targetCount();
        const auto& entries = configuration.ColorModeSettings.value.items.value;

        for (int i = 0; i < modes; ++i) {
            // A mode past the monitor's targets has none to select: only a preset mode can report.
            if (i < targets)
                TW_DX_CHECK(DxCtrlSetSelfTargetIndex(s(), p(), i));
            // Searches from the back, so if two entries share index 3 the later one counts.
            const auto last = std::find_if(entries.rbegin(), entries.rend(), [i](const tw::ColorModeSettingsObject& e) {
                return e.Index.value == static_cast<unsigned>(i);
            });
            // A mode that is not listed or not available is passed over without an agent error.
            if (last == entries.rend() || last->Availability.value == 0)
                continue;
            const tw::ColorModeSettingsObject& entry = *last;

            tw::CalibrationModeResultObject object;
            object.Type = {isCalibration(entry) ? "Calibration" : "Standard", true};
            object.Index = {static_cast<unsigned>(i), true};
            std::string name;
            TW_DX_CHECK(getModeNameAtIndex(name, static_cast<unsigned>(i)));
            object.Name = {name, true};

            if (!isCalibration(entry)) {
                // The profile is derived from the settings' XML, so a standard mode needs no
                // target and can be reported past the target count.
                object.ProfileData = StandardModeProfileData(
                    serial(), product(), configuration.ColorModeSettings.value.toXMLString(true, true),
                    static_cast<unsigned>(i), tenBit);
                result.items.value.push_back(std::move(object));
                result.items.present = true;
                continue;
            }
            // Without a target a calibration mode cannot have been applied, so it is flagged
            // before any slot read; the selection would still be that of an earlier mode.
            if (i >= targets) {
                if (agentError)
                    *agentError = tw::netagent::AgentErrorTargetNotApplied;
                continue;
            }

            DxCtrlSelfCalibrationClockTime time{};
            TW_DX_CHECK(DxCtrlGetSelfCalibrationResultTime(s(), p(), &time));
            object.CalibratedTime = {tw::netagent::GetSelfCalibrationTimeString(time), true};
            TargetV5Handle target(currentTarget());
            // A prepared or cancelled target is flagged and left out, so its measurements are not
            // reported as a valid calibration.
            if (targetID(target.get()) != kAppliedID) {
                if (agentError)
                    *agentError = tw::netagent::AgentErrorTargetNotApplied;
                continue;
            }

            colour white{}, black{}, red{}, green{}, blue{};
            double gammaValue = 0.0;
            std::int32_t gammaIndex = 0;
            // Keeps the count within the buffers: 0 or a negative count becomes 1, and 4096
            // becomes 1024. The buffers have the full 1024 entries whatever the size.
            const int lutSize = std::clamp(DxCtrlGetSelfCalLUTSize(s(), p()), 1, kResultLUTEntries);
            std::vector<double> redLUT(kResultLUTEntries, 0.0), greenLUT(kResultLUTEntries, 0.0),
                blueLUT(kResultLUTEntries, 0.0);
            DxCtrlHLGSystemGamma hlg = -1;
            signed char clipping = 0;
            {
                // The inner block limits both handles to the reads that need them, so they are
                // gone before the mode switch.
                ResultV5Handle measured(currentResult());
                TW_DX_CHECK(DxCtrlSelfCalResultV5GetWhite(measured.get(), &white));
                TW_DX_CHECK(DxCtrlSelfCalResultV5GetBlack(measured.get(), &black));
                TW_DX_CHECK(DxCtrlSelfCalResultV5GetRed(measured.get(), &red));
                TW_DX_CHECK(DxCtrlSelfCalResultV5GetGreen(measured.get(), &green));
                TW_DX_CHECK(DxCtrlSelfCalResultV5GetBlue(measured.get(), &blue));
                ResultSettingV5Handle setting(currentResultSetting());
                TW_DX_CHECK(DxCtrlSelfCalResultSettingV5GetGammaValue(setting.get(), &gammaValue));
                // The index is fetched only when no gamma value is set. With a value such as 2.2
                // it stays 0 and matches none of the curves tested below.
                if (gammaValue == 0.0)
                    TW_DX_CHECK(DxCtrlSelfCalResultSettingV5GetGammaIndex(setting.get(), &gammaIndex));
                TW_DX_CHECK(DxCtrlSelfCalResultSettingV5GetLUT(setting.get(), redLUT.data(), greenLUT.data(),
                                                               blueLUT.data(), lutSize));
                TW_DX_CHECK(DxCtrlSelfCalResultSettingV5GetHLGSystemGamma(setting.get(), &hlg));
                TW_DX_CHECK(DxCtrlSelfCalResultSettingV5GetHLGClipping(setting.get(), &clipping));
                TW_DX_RELEASE(measured);
                TW_DX_RELEASE(setting);
            }

            unsigned executionTime = 0;
            TW_DX_CHECK(DxCtrlGetCalibrationExecutionTime(s(), p(), &executionTime));
            colour targetWhite{};
            double luminance = 0;
            std::int32_t temperature = 0;
            TW_DX_CHECK(DxCtrlSelfCalTargetV5GetWhite(target.get(), &targetWhite));
            TW_DX_CHECK(DxCtrlSelfCalTargetV5GetLuminance(target.get(), &luminance));
            // The target stores luminance apart from chromaticity, and the later conversion to XYZ
            // needs both in one structure.
            targetWhite.Y = luminance;
            TW_DX_CHECK(DxCtrlSelfCalTargetV5GetColorTemperature(target.get(), &temperature));
            if (temperature > 0) {
                // The lookup works on a copy, so the target white keeps its own x and y if the
                // result is not usable.
                colour byTemperature = targetWhite;
                byTemperature.colourTemperature = static_cast<std::uint32_t>(temperature);
                byTemperature = Colour_tmp2xy(byTemperature);
                // A temperature code outside the locus (a user white) keeps the target's own chromaticity.
                if (byTemperature.x > 0 && byTemperature.y > 0) {
                    targetWhite.x = byTemperature.x;
                    targetWhite.y = byTemperature.y;
                }
            }
            // Runs last, once chromaticity and luminance are both settled.
            Colour_Yxy2XYZ_UsingOneStruct(&targetWhite);
            // The monitor's own serial is reported as the sensor's, which requires a built-in
            // sensor. Without one the whole call fails, though objects already added stay in the
            // result.
            if (!DxCtrlHasSensor(s(), p(), nullptr))
                TW_DX_CHECK(kDeviceFailure);

            tw::BasicData basic = BasicDataWithColour(executionTime, targetWhite, white);
            basic.ColorSensorSerial = {serial(), true};
            basic.ReferenceColorSensorID = {LeadingNumber(correlation.ReferenceSensorID), true};
            basic.ReferenceColorSensorSerial = {
                correlation.ReferenceSensorSerial.present ? correlation.ReferenceSensorSerial.value : "", true};
            object.BasicData = {basic, true};

            tw::MeasurementData measurements;
            // The order is black, red, green, blue, white, with the drive levels stored beside
            // each XYZ.
            measurements.items.value = {MeasurementsWithXYZ(0, 0, 0, black.X, black.Y, black.Z),
                                        MeasurementsWithXYZ(255, 0, 0, red.X, red.Y, red.Z),
                                        MeasurementsWithXYZ(0, 255, 0, green.X, green.Y, green.Z),
                                        MeasurementsWithXYZ(0, 0, 255, blue.X, blue.Y, blue.Z),
                                        MeasurementsWithXYZ(255, 255, 255, white.X, white.Y, white.Z)};
            measurements.items.present = true;
            object.MeasurementData = {measurements, true};

            // The parameters are read from the current mode, so the switch and its pause come
            // first. The selected slot does not depend on this.
            TW_DX_CHECK(setColorModeIndex(static_cast<unsigned>(i)));
            wait();
            tw::MonitorParameter parameter;
            // The LUT and HLG values read from the slot are passed along, with lutSize as the
            // number of valid entries.
            TW_DX_CHECK(getMonitorParameterWithResultSettingV5Gamma(parameter, redLUT.data(), greenLUT.data(),
                                                                    blueLUT.data(), static_cast<unsigned>(lutSize), hlg,
                                                                    clipping));
            object.MonitorParameter = {parameter, true};

            tw::ProfileData profile;
            profile.Description = {ProfileDescription(product(), serial(), name), true};
            // Holds 1024 entries, while the library fills only the first lutSize; any rest stays
            // zero.
            std::vector<double> curve(kResultLUTEntries, 0.0);
            // Index 270, for example, falls in the range and selects the PQ curve.
            if (gammaIndex >= kGammaPQFirst && gammaIndex <= kGammaPQLast) {
                TW_DX_CHECK(Colour_getStandardLut(curve.data(), lutSize, kCurvePQ));
                SetAllCurveWith10bitLutToProfileData(curve.data(), profile, "Lut");
            } else if (gammaIndex == kGammaHLG) {
                TW_DX_CHECK(Colour_getStandardLut(curve.data(), lutSize, kCurveHLG));
                SetAllCurveWith10bitLutToProfileData(curve.data(), profile, "Lut");
            } else if (gammaIndex == kGammaLStar) {
                // This curve also depends on the measured white and black luminance, unlike the
                // two standard ones.
                TW_DX_CHECK(Colour_getLSTARLut(curve.data(), lutSize, white.Y, black.Y));
                SetAllCurveWith10bitLutToProfileData(curve.data(), profile, "LStar");
            } else {
                // Taken when the setting carries a gamma value, because gammaIndex is then still
                // 0.
                SetAllCurveWithFormulaToProfileData(gammaValue, profile);
            }
            PrimaryColours primaries{red, green, blue, white, black};
            const auto& gamut = entry.TargetSetting.value.Gamut.value;
            // Clipping changes only the three primaries in the profile. White and black stay as
            // measured, and the measurement list above keeps the unclipped colours.
            if (gamut.GamutClipping != 0 && !gamut.isNative()) {
                primaries.red = GetClippingGamutColour(red, gamut.red_x());
                primaries.green = GetClippingGamutColour(green, gamut.green_x());
                primaries.blue = GetClippingGamutColour(blue, gamut.blue_x());
            }
            profile.measuredXYZ_x(primaries);
            object.ProfileData = {profile, true};

            // Added only when complete, so a failure on the way leaves no half-filled object in
            // the list.
            result.items.value.push_back(std::move(object));
            result.items.present = true;
            TW_DX_RELEASE(target);
        }
    } catch (const tw::netagent::DxErrorException& e) {
        // Results of modes handled before the failure remain in the list, so the caller has to
        // check this code. Exceptions of other types are not caught here.
        return e.code();
    }
    return kDeviceOk;
}

} // namespace tw::rizazoru::device
