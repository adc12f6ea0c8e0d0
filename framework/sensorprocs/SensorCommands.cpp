/*
 * Serves the text commands for colour measurement devices. Arguments are read with at() ahead of
 * any lookup or device call, so a short request throws before it has an effect. Where the first
 * argument is a handle, GetColorSensor resolves it through the shared ColorSensorManager, and the
 * sensor's device handle then goes into the library calls. Answers leave through the mediator's
 * sendAsync, mostly with the first argument echoed as received. Opening can add a sensor to the
 * manager and closing can end one, so a handle is good only between the two.
 */
#include "SensorCommands.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "SensorArguments.h"
#include "dxc/DxCtrl.h"
#include "meterhub/MeterHub.h"
#include "vora/ColorSensorManager.h"
#include "vora/FlexMediator.h"
#include "vora/LexicalCast.h"

namespace vora_proc {

namespace {

typedef std::vector<std::string> Strings;
typedef vora::ColorSensorManager::SensorPtr SensorPtr;

const char* const kOK = "OK";
const char* const kError = "Error";

// A library text buffer as text, even when the library left it unterminated.
template <std::size_t N>
std::string bufferText(const char (&buffer)[N])
{
    return std::string(buffer, strnlen(buffer, N));
}

const char* truth(std::int32_t answer) { return answer ? "true" : "false"; }

// [first, "OK"] when the sensor is listed and the call answers 0 or more, else [first, "Error"].
template <typename Call>
void replyOK(vora::FlexMediator* mediator, const char* reply, const std::string& first, const SensorPtr& sensor,
             Call call)
{
    // The null test comes first, so call always gets a real sensor. Positive answers count as
    // success too, not just 0.
    bool ok = sensor && call(*sensor) >= 0;
    mediator->sendAsync(reply, Strings{first, ok ? kOK : kError});
}

// The open replies: [first, handle, serial, five yes-or-no answers] or [first, "Error"].
void replyOpen(vora::FlexMediator* mediator, const std::string& first, const SensorPtr& sensor, int result)
{
    // Callers without a sensor may pass any result, since the null test alone already leads to
    // "Error".
    if (!sensor || result < 0) {
        mediator->sendAsync("ReturnFlexMDOpen", Strings{first, kError});
        return;
    }
    // This is the library's handle for the device. The reply carries the manager's handle instead,
    // which is what later commands must send: a request that opened with "0" learns its real
    // handle here.
    void* h = sensor->getDeviceHandle();
    Strings reply{first, vora::lexical_cast<std::string>(sensor->getHandle()), sensor->getSerial()};
    // The braces fix the order of these calls, left to right, and with it the place of each
    // yes-or-no text in the reply.
    for (std::int32_t answer : {MDIsCalibrationNecessary(h), MDHasArm(h), MDHasMultipleSensorPosition(h),
                                MDSupportsAmbient(h), MDSupportsReflectance(h)})
        reply.push_back(truth(answer));
    mediator->sendAsync("ReturnFlexMDOpen", reply);
}

// Commands that take the handle and one unsigned number: a number that is not one answers
// "Error" without calling anything (it would otherwise read as 0, which switches a correction off).
template <typename Call>
void replyIndexed(vora::FlexMediator* mediator, const char* reply, const Strings& arguments, Call call)
{
    const std::string& first = arguments.at(0);
    const std::string& text = arguments.at(1);
    std::uint32_t value = 0;
    // A null sensor stands for both a bad number and an unknown handle, so replyOK gives the same
    // "Error" for either and the call is not made.
    SensorPtr sensor = parseUnsigned(text, value) ? GetColorSensor(first) : nullptr;
    replyOK(mediator, reply, first, sensor, [&](vora::ColorSensor& s) { return call(s, value); });
}

} // namespace

// Opens by device kind. A first argument that names a listed sensor reopens that one with the
// kind; any other text, such as "0", makes the manager supply a sensor for the kind.
void FlexMDOpen::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    const std::string& first = arguments.at(0);
    std::int32_t kind = 0;
    // Parsed before the manager is touched, so a malformed kind adds no sensor. The number is
    // signed, so "-1" is a kind like any other here.
    if (!parseSigned(arguments.at(1), kind)) {
        replyOpen(mediator, first, nullptr, 0);
        return;
    }
    SensorPtr sensor = GetColorSensor(first);
    int result;
    if (sensor) {
        result = sensor->openWithDeviceID(kind);
    } else {
        sensor = vora::ColorSensorManager::Inst().add(kind);
        result = sensor->open();
    }
    replyOpen(mediator, first, sensor, result);
}

void FlexMDOpenWithIndividualID::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    const std::string& first = arguments.at(0);
    SensorPtr sensor = GetColorSensor(first);
    // The -1 only fills the argument when there is no sensor; replyOpen has then already settled
    // on "Error".
    replyOpen(mediator, first, sensor, sensor ? sensor->open() : -1);
}

// Opens the sensor that belongs to a monitor, named by serial and product. The first argument is
// not looked up, only echoed, so it can be any text the client likes, such as "mine".
void FlexMDOpenWithMonitorSerialProduct::operator()(vora::FlexMediator* mediator,
                                                    const std::vector<std::string>& arguments)
{
    const std::string& first = arguments.at(0);
    const std::string& serial = arguments.at(1);
    const std::string& product = arguments.at(2);
    SensorPtr sensor = vora::ColorSensorManager::Inst().add(serial, product);
    replyOpen(mediator, first, sensor, sensor ? sensor->open() : -1);
}

void FlexMDClose::operator()(vora::FlexMediator*, const std::vector<std::string>& arguments)
{
    SensorPtr sensor = GetColorSensor(arguments.at(0));
    if (!sensor)
        return;
    // Closed while still listed, then taken out by address. The erase ends a sensor that was added
    // on opening, but one found by enumeration stays listed and can be opened again under the same
    // handle.
    sensor->close();
    vora::ColorSensorManager::Inst().erase(sensor.get());
}

// Mode and observer texts that are not recognised become 0 and are not refused, so "transmission"
// with "2Deg" sets mode 0, observer 0 and still answers "OK".
void FlexMDSetMode::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    const std::string& first = arguments.at(0);
    int mode = GetMeasurementModeFromArg(arguments.at(1));
    int observer = GetObserverKeyFromArg(arguments.at(2));
    replyOK(mediator, "ReturnFlexMDSetMode", first, GetColorSensor(first),
            [&](vora::ColorSensor& s) { return MDSetMode(s.getDeviceHandle(), mode, observer); });
}

// Sets the mode and calibrates as one command. The lambda hands back the first negative result, so
// replyOK answers "Error" whichever of the two steps failed.
void FlexMDCalibrate::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    const std::string& first = arguments.at(0);
    int mode = GetMeasurementModeFromArg(arguments.at(1));
    int observer = GetObserverKeyFromArg(arguments.at(2));
    replyOK(mediator, "ReturnFlexMDCalibrate", first, GetColorSensor(first), [&](vora::ColorSensor& s) {
        void* h = s.getDeviceHandle();
        std::int32_t result = MDSetMode(h, mode, observer);
        // Calibrating in a mode other than the one asked for would be worthless.
        return result < 0 ? result : MDCalibrate(h);
    });
}

// No check for an arm is made here; the library's answer alone decides between "OK" and "Error".
// Clients learn whether there is an arm from the open reply.
void FlexMDTakeOutArm::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    const std::string& first = arguments.at(0);
    replyOK(mediator, "ReturnFlexMDTakeOutArm", first, GetColorSensor(first),
            [](vora::ColorSensor& s) { return MDTakeOutArm(s.getDeviceHandle()); });
}

void FlexMDTakeInArm::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    const std::string& first = arguments.at(0);
    replyOK(mediator, "ReturnFlexMDTakeInArm", first, GetColorSensor(first),
            [](vora::ColorSensor& s) { return MDTakeInArm(s.getDeviceHandle()); });
}

void FlexMDMeasureXYZ::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    const std::string& first = arguments.at(0);
    SensorPtr sensor = GetColorSensor(first);
    colour reading{};
    // The reading is used only after a non-negative answer, so the zeros it starts with are not
    // sent as a measurement.
    if (!sensor || MDMeasureXYZ(sensor->getDeviceHandle(), &reading) < 0) {
        mediator->sendAsync("ReturnFlexMDMeasureXYZ", Strings{first, kError});
        return;
    }
    Strings reply{first};
    // This order is the reply format: X, Y, Z and then x, y, which makes seven texts with the
    // reply name and handle.
    for (double v : {reading.X, reading.Y, reading.Z, reading.x, reading.y})
        reply.push_back(vora::lexical_cast<std::string>(v));
    mediator->sendAsync("ReturnFlexMDMeasureXYZ", reply);
}

void FlexMDGetSensorPosition::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    const std::string& first = arguments.at(0);
    SensorPtr sensor = GetColorSensor(first);
    MDSensorPosition position = 0;
    // The position is sent only when this holds, so its starting 0 cannot be taken for a real
    // answer.
    bool ok = sensor && MDGetSensorPosition(sensor->getDeviceHandle(), &position) >= 0;
    mediator->sendAsync("ReturnFlexMDGetSensorPosition",
                        Strings{first, ok ? vora::lexical_cast<std::string>(position) : std::string(kError)});
}

// Lists entries as "number|text1|text2|text3|value|", closing bar included. An unknown handle and
// a sensor without entries give the same reply, the handle alone.
void FlexMDGetCorrelationCorrections::operator()(vora::FlexMediator* mediator,
                                                 const std::vector<std::string>& arguments)
{
    const std::string& first = arguments.at(0);
    Strings reply{first};
    if (SensorPtr sensor = GetColorSensor(first)) {
        void* h = sensor->getDeviceHandle();
        char text1[33] = {}, text2[33] = {}, text3[17] = {};
        std::uint32_t value = 0;
        std::int32_t number = 0;
        // The index counts up from 0 until the answer is anything but 0, so 0 alone means an entry
        // was filled in, unlike the other calls, where any non-negative answer is success.
        for (std::int32_t index = 0; MDEnumCorrelationCorrection(h, index, &number, text1, text2, text3, &value) == 0;
             ++index)
            reply.push_back(vora::lexical_cast<std::string>(number) + "|" + bufferText(text1) + "|" +
                            bufferText(text2) + "|" + bufferText(text3) + "|" + vora::lexical_cast<std::string>(value) +
                            "|");
    }
    mediator->sendAsync("ReturnFlexMDGetCorrelationCorrections", reply);
}

void FlexMDApplyCorrelationCorrection::operator()(vora::FlexMediator* mediator,
                                                  const std::vector<std::string>& arguments)
{
    replyIndexed(
        mediator, "ReturnFlexMDApplyCorrelationCorrection", arguments,
        [](vora::ColorSensor& s, std::uint32_t i) { return MDApplyCorrelationCorrection(s.getDeviceHandle(), i); });
}

// Concerns no particular sensor, so the reply echoes no handle, and a failure reads "false" where
// the other commands say "Error".
void FlexMDOpenXRiteControlPanel::operator()(vora::FlexMediator* mediator, const std::vector<std::string>&)
{
    bool ok = MDOpenXRiteControlPanel() >= 0;
    mediator->sendAsync("ReturnFlexMDOpenXRiteControlPanel", Strings{ok ? kOK : "false"});
}

// Lists matrices for a monitor's panel as "number|text|product|serial|value|". The serial serves
// only to read the panel revision and to fill the entries; the library looks matrices up by
// product and revision.
void FlexMDGetCorrelationMatrixs::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    const std::string& first = arguments.at(0);
    const std::string& serial = arguments.at(1);
    const std::string& product = arguments.at(2);
    Strings reply{first};
    if (SensorPtr sensor = GetColorSensor(first)) {
        std::int32_t revision = DxCtrlGetPanelRevision(serial.c_str(), product.c_str());
        // A failure code cut to 16 bits would look like a revision and list another panel's matrices.
        if (revision >= 0) {
            // Reached only with a revision of 0 or more. A code of -1 would become 65535 in the
            // cast below.
            void* h = sensor->getDeviceHandle();
            char text[33] = {};
            std::uint32_t value = 0;
            std::int32_t number = 0;
            for (std::int32_t index = 0;
                 MDEnumCorrelationMatrix(h, product.c_str(), static_cast<std::uint16_t>(revision), index, &number, text,
                                         &value) == 0;
                 ++index)
                reply.push_back(vora::lexical_cast<std::string>(number) + "|" + bufferText(text) + "|" + product + "|" +
                                serial + "|" + vora::lexical_cast<std::string>(value) + "|");
        }
    }
    mediator->sendAsync("ReturnFlexMDGetCorrelationMatrixs", reply);
}

void FlexMDApplyCorrelationMatrix::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    replyIndexed(mediator, "ReturnFlexMDApplyCorrelationMatrix", arguments, [](vora::ColorSensor& s, std::uint32_t i) {
        return MDApplyCorrelationMatrix(s.getDeviceHandle(), i);
    });
}

// Goes through the sensor object instead of calling the library here, because setTargetMarker
// first asks whether the device has a marker and fails if it has none.
void FlexMDSetTargetMarker::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    replyIndexed(mediator, "ReturnFlexMDSetTargetMarker", arguments,
                 [](vora::ColorSensor& s, std::uint32_t status) { return s.setTargetMarker(status); });
}

void FlexMDSetExCorrectionTable::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    // The reply name's letter case differs from the command's. Clients receive this exact text,
    // and the failure entry in SensorCommands.h repeats it, so the two must change together.
    replyIndexed(mediator, "ReturnFlexMDSetExcorrectiontable", arguments,
                 [](vora::ColorSensor& s, std::uint32_t i) { return MDSetExCorrectionIndex(s.getDeviceHandle(), i); });
}

} // namespace vora_proc
