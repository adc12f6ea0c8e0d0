/*
 * Reads and writes the self-calibration settings, clock, schedules and results of a monitor.
 * Bytes-form commands either hand a small predicate to MonitorFunction or decode a MonitorRequest
 * themselves, check that it is complete, call the library and answer with its code followed by the
 * record. Strings-form commands convert numbered arguments and answer with texts or a single
 * error. Library records are zeroed before they are filled, and the write helpers at the top fix
 * the order in which record fields travel, which has to match the order the setters read.
 */
#include "SelfCalibrationCommands.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "MonitorFunction.h"
#include "MonitorReply.h"
#include "MonitorValues.h"
#include "dxc/DxCtrl.h"
#include "vora/FlexMediator.h"

namespace vora_proc {
namespace {

void writeV2(vora::FlexByteArray& out, const DxCtrlSelfCalibrationScheduleV2& r)
{
    // All ten fields are widened to 32 bits, giving 40 bytes in the same order as the V2 setter
    // reads them. Reordering one side alone would mix up the fields.
    const std::int32_t fields[] = {r.timing, r.kind,    r.year, r.month,  r.day,
                                   r.week,   r.weekday, r.hour, r.minute, r.intervalHours};
    for (std::int32_t field : fields)
        out.writeInt(field);
}

// The type-dependent part: five bytes for type 0, four for type 1, one int16 for type 2.
int scheduleBytes(std::uint8_t kind) { return kind == 0 ? 5 : kind == 1 ? 4 : 0; }

void writeSchedule(vora::FlexByteArray& out, const DxCtrlSelfCalibrationSchedule& r)
{
    // The length depends on the type. With the leading integer, the type byte and three closing
    // shorts, the record takes 16 bytes for type 0, 15 for type 1, 13 for type 2 and 11 for any
    // other type, so a reader must look at the type before it can find the closing date.
    out.writeInt(r.timing);
    out.writeByte(r.kind);
    if (r.kind == 2) {
        std::int16_t hours;
        // The hours occupy the first two bytes of the byte fields in the machine's own order.
        // Copying them avoids reading the array through a pointer of another type, and the setter
        // stores them in the same way.
        std::memcpy(&hours, r.fields, sizeof hours);
        out.writeShort(hours);
    } else {
        for (int i = 0; i < scheduleBytes(r.kind); ++i)
            out.writeByte(r.fields[i]);
    }
    // The cast keeps the 16 bits of the year unchanged; only their reading as signed differs.
    out.writeShort(static_cast<std::int16_t>(r.nextYear));
    out.writeShort(r.nextMonth);
    out.writeShort(r.nextDay);
}

void writeClock(vora::FlexByteArray& out, const DxCtrlSelfCalibrationClockTime& t)
{
    // Six bytes in all: two for the year and one for each of the others, in the order SetClockPred
    // reads them.
    out.writeShort(static_cast<std::int16_t>(t.year));
    out.writeByte(t.month);
    out.writeByte(t.day);
    out.writeByte(t.hour);
    out.writeByte(t.minute);
}

class GetTargetColorModePred : public IFunctionPredicate {
public:
    void read(MonitorRequest&) override {}
    void operator()(const char* serial, const char* product, vora::FlexByteArray& out) override
    {
        std::int32_t mode = 0;
        // The call finishes before this code is written, so the next line sends the mode it filled
        // in, or 0 if it wrote nothing.
        out.writeInt(DxCtrlGetSelfCalibrationTargetColorMode(serial, product, &mode));
        out.writeInt(mode);
    }
};

class SetTargetColorModePred : public IFunctionPredicate {
public:
    void read(MonitorRequest& request) override { mode_ = request.readInt(); }
    void operator()(const char* serial, const char* product, vora::FlexByteArray& out) override
    {
        out.writeInt(DxCtrlSetSelfCalibrationTargetColorMode(serial, product, mode_));
        // This is the mode from the request, not one read back from the monitor.
        out.writeInt(mode_);
    }

private:
    std::int32_t mode_ = 0;
};

// Reads the clock or the last result's time.
class GetClockPred : public IFunctionPredicate {
public:
    // The clock and result-time functions have the same signature, so a pointer to either lets one
    // class serve both commands.
    typedef std::int32_t (*Getter)(const char*, const char*, DxCtrlSelfCalibrationClockTime*);
    explicit GetClockPred(Getter getter) : getter_(getter) {}
    void read(MonitorRequest&) override {}
    void operator()(const char* serial, const char* product, vora::FlexByteArray& out) override
    {
        DxCtrlSelfCalibrationClockTime time;
        // A getter that fails without writing leaves zeros, so the reply has its full length and
        // no uninitialised bytes.
        std::memset(&time, 0, sizeof time);
        out.writeInt(getter_(serial, product, &time));
        writeClock(out, time);
    }

private:
    Getter getter_;
};

// read has to run before the call operator, because time_ has no initialiser and is first filled
// there.
class SetClockPred : public IFunctionPredicate {
public:
    void read(MonitorRequest& request) override
    {
        std::memset(&time_, 0, sizeof time_);
        // The year arrives as a signed short and is stored as the same 16 bits unsigned, so values
        // above 32767 survive the trip; writeClock reverses the cast.
        time_.year = static_cast<std::uint16_t>(request.readShort());
        time_.month = request.readByte();
        time_.day = request.readByte();
        time_.hour = request.readByte();
        time_.minute = request.readByte();
    }
    void operator()(const char* serial, const char* product, vora::FlexByteArray& out) override
    {
        out.writeInt(DxCtrlSetSelfCalibrationClockTime(serial, product, time_));
        writeClock(out, time_);
    }

private:
    DxCtrlSelfCalibrationClockTime time_;
};

// Values from argument 2 on of the two ambient-light commands: the value, x and y.
void ambientReply(vora::FlexMediator* mediator, const Strings& arguments, const char* name,
                  std::int32_t (*call)(const char*, const char*, double*, colour*))
{
    const char* product = arguments.at(1).c_str();
    const char* serial = arguments.at(0).c_str();
    double value = 0.0;
    colour c;
    std::memset(&c, 0, sizeof c);
    std::int32_t code = call(serial, product, &value, &c);
    // The array copies the results, so it has to be built after the call. On success the reply has
    // six items; on failure ReturnMessage ignores the array and the reply has four.
    const double values[] = {value, c.x, c.y};
    ReturnMessage(mediator, replyHead(name, arguments), isDxSuccess(code), values, 3);
}

// [name, serial, product] then the texts, or a single "Error".
void valuesReply(vora::FlexMediator* mediator, const Strings& arguments, const char* name, bool ok,
                 const Strings& values)
{
    // The caller may convert its values before knowing whether they are valid, since they are left
    // out when ok is false.
    Strings reply = replyHead(name, arguments);
    if (ok)
        reply.insert(reply.end(), values.begin(), values.end());
    else
        reply.push_back("Error");
    mediator->sendAsync("Return", reply);
}

} // namespace

void FlexDxSetSelfCalibrationScheduleV2::operator()(vora::FlexMediator* mediator, const unsigned char* data,
                                                    unsigned long length)
{
    MonitorRequest request(data, length);
    // All ten values are read before one check, which works because the request remembers any
    // missing item. With nine integers present, the tenth reads 0 and the request is refused
    // without a call to the monitor.
    std::int32_t v[10];
    for (std::int32_t& value : v)
        value = request.readInt();
    if (!request.complete())
        return sendIncomplete(mediator, request, kMonitorReplyKind, "SetSelfCalibrationScheduleV2");
    DxCtrlSelfCalibrationScheduleV2 record;
    // Zeroing also clears any padding bytes that the assignments below do not reach.
    std::memset(&record, 0, sizeof record);
    record.timing = v[0];
    record.kind = v[1];
    // Narrowing keeps the low bits: a month of 257 becomes 1. The reply is written from the
    // record, so the client sees the narrowed value.
    record.year = static_cast<std::uint16_t>(v[2]);
    record.month = static_cast<std::uint8_t>(v[3]);
    record.day = static_cast<std::uint8_t>(v[4]);
    record.week = static_cast<std::uint8_t>(v[5]);
    record.weekday = v[6];
    record.hour = static_cast<std::uint8_t>(v[7]);
    record.minute = static_cast<std::uint8_t>(v[8]);
    record.intervalHours = v[9];
    // The c_str pointers belong to strings inside request, which outlives the call.
    std::int32_t code = DxCtrlSetSelfCalibrationScheduleV2(request.serial().c_str(), request.product().c_str(), record);
    vora::FlexByteArray reply = replyStart(kMonitorReplyKind, "SetSelfCalibrationScheduleV2");
    reply.writeInt(code);
    // This echoes the record that was sent. The older schedule command reads the schedule back
    // instead.
    writeV2(reply, record);
    sendMonitorReply(mediator, request, reply);
}

void FlexDxGetSelfCalibrationScheduleV2::operator()(vora::FlexMediator* mediator, const unsigned char* data,
                                                    unsigned long length)
{
    MonitorRequest request(data, length);
    if (!request.complete())
        return sendIncomplete(mediator, request, kMonitorReplyKind, "GetSelfCalibrationScheduleV2");
    DxCtrlSelfCalibrationScheduleV2 record;
    // If the call fails without writing, the reply still has ten integers, all zero, after the
    // code.
    std::memset(&record, 0, sizeof record);
    std::int32_t code =
        DxCtrlGetSelfCalibrationScheduleV2(request.serial().c_str(), request.product().c_str(), &record);
    vora::FlexByteArray reply = replyStart(kMonitorReplyKind, "GetSelfCalibrationScheduleV2");
    reply.writeInt(code);
    writeV2(reply, record);
    sendMonitorReply(mediator, request, reply);
}

void FlexDxSetSelfCalibrationSchedule::operator()(vora::FlexMediator* mediator, const unsigned char* data,
                                                  unsigned long length)
{
    MonitorRequest request(data, length);
    DxCtrlSelfCalibrationSchedule record;
    std::memset(&record, 0, sizeof record);
    record.timing = request.readInt();
    // The type has to be read before its fields, since it decides how many bytes follow. If the
    // request ends before it, the type reads 0, the five field reads also give 0, and the
    // completeness check below stops the command.
    record.kind = request.readByte();
    if (record.kind == 2) {
        // Stored by copying, to match how writeSchedule takes the hours out again.
        std::int16_t hours = request.readShort();
        std::memcpy(record.fields, &hours, sizeof hours);
    } else {
        for (int i = 0; i < scheduleBytes(record.kind); ++i)
            record.fields[i] = request.readByte();
    }
    if (!request.complete())
        return sendIncomplete(mediator, request, kMonitorReplyKind, "SetSelfCalibrationSchedule");
    const char* serial = request.serial().c_str();
    const char* product = request.product().c_str();
    // The code is kept in its own variable so that the read-back below cannot replace it.
    std::int32_t code = DxCtrlSetSelfCalibrationSchedule(serial, product, record);
    // The reply shows the schedule as the monitor holds it now; only the set's code is reported.
    DxCtrlGetSelfCalibrationSchedule(serial, product, &record);
    vora::FlexByteArray reply = replyStart(kMonitorReplyKind, "SetSelfCalibrationSchedule");
    reply.writeInt(code);
    // The length follows the type now in the record, which the read-back may have changed from the
    // requested one.
    writeSchedule(reply, record);
    sendMonitorReply(mediator, request, reply);
}

void FlexDxGetSelfCalibrationSchedule::operator()(vora::FlexMediator* mediator, const unsigned char* data,
                                                  unsigned long length)
{
    MonitorRequest request(data, length);
    if (!request.complete())
        return sendIncomplete(mediator, request, kMonitorReplyKind, "GetSelfCalibrationSchedule");
    DxCtrlSelfCalibrationSchedule record;
    // A failed read that writes nothing leaves type 0, so the reply then takes the longest form,
    // with zeros.
    std::memset(&record, 0, sizeof record);
    std::int32_t code = DxCtrlGetSelfCalibrationSchedule(request.serial().c_str(), request.product().c_str(), &record);
    vora::FlexByteArray reply = replyStart(kMonitorReplyKind, "GetSelfCalibrationSchedule");
    reply.writeInt(code);
    writeSchedule(reply, record);
    sendMonitorReply(mediator, request, reply);
}

void FlexDxGetSelfCalibrationTargetColorMode::operator()(vora::FlexMediator* mediator, const unsigned char* data,
                                                         unsigned long length)
{
    GetTargetColorModePred pred;
    MonitorFunction(mediator, data, length, kMonitorReplyKind, "GetSelfCalibrationTargetColorMode", &pred);
}

void FlexDxSetSelfCalibrationTargetColorMode::operator()(vora::FlexMediator* mediator, const unsigned char* data,
                                                         unsigned long length)
{
    SetTargetColorModePred pred;
    MonitorFunction(mediator, data, length, kMonitorReplyKind, "SetSelfCalibrationTargetColorMode", &pred);
}

void FlexDxGetSelfCalibrationClockTime::operator()(vora::FlexMediator* mediator, const unsigned char* data,
                                                   unsigned long length)
{
    // The getter chosen here is what sets this command apart from the result-time one; the reply
    // layout is the same.
    GetClockPred pred(&DxCtrlGetSelfCalibrationClockTime);
    MonitorFunction(mediator, data, length, kMonitorReplyKind, "GetSelfCalibrationClockTime", &pred);
}

void FlexDxSetSelfCalibrationClockTime::operator()(vora::FlexMediator* mediator, const unsigned char* data,
                                                   unsigned long length)
{
    // The predicate keeps the decoded time between its read step and its call step, so it must not
    // be shared between requests.
    SetClockPred pred;
    MonitorFunction(mediator, data, length, kMonitorReplyKind, "SetSelfCalibrationClockTime", &pred);
}

void FlexDxGetSelfCalibrationResultTime::operator()(vora::FlexMediator* mediator, const unsigned char* data,
                                                    unsigned long length)
{
    GetClockPred pred(&DxCtrlGetSelfCalibrationResultTime);
    MonitorFunction(mediator, data, length, kMonitorReplyKind, "GetSelfCalibrationResultTime", &pred);
}

void FlexDxSetSelfCalibrationTarget::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    // At least 15 arguments are needed, numbers 0 to 14. Each is fetched with at, so a shorter
    // list throws before the monitor is called.
    DxCtrlSelfCalibrationTargetLegacy target;
    std::memset(&target, 0, sizeof target);
    target.a = fromText<std::uint16_t>(arguments.at(2));
    target.b = fromText<std::uint16_t>(arguments.at(3));
    // The first colour's coordinates travel as whole numbers.
    target.colour1.x = fromText<std::uint16_t>(arguments.at(4));
    target.colour1.y = fromText<std::uint16_t>(arguments.at(5));
    target.c = fromText<std::uint16_t>(arguments.at(6));
    // The 8-bit conversion goes through a 32-bit integer, so "-56" is accepted and stored as 200.
    target.d = fromText<std::uint8_t>(arguments.at(7));
    colour* rest[] = {&target.colour2, &target.colour3, &target.colour4};
    // The counter runs from 8 to 13: colour2 takes 8 and 9, colour3 takes 10 and 11, colour4 takes
    // 12 and 13. That leaves 14 for the last field.
    std::size_t at = 8;
    for (colour* c : rest) {
        c->x = fromText<double>(arguments.at(at++));
        c->y = fromText<double>(arguments.at(at++));
    }
    target.e = fromText<std::int32_t>(arguments.at(14));
    std::int32_t code = DxCtrlSetSelfCalibrationTarget(arguments.at(0).c_str(), arguments.at(1).c_str(), target);
    ReturnEcho(mediator, "FlexDxSetSelfCalibrationTarget", arguments, isDxSuccess(code));
}

void FlexDxGetSelfCalibrationTarget::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    const char* product = arguments.at(1).c_str();
    const char* serial = arguments.at(0).c_str();
    DxCtrlSelfCalibrationTargetLegacy t;
    std::memset(&t, 0, sizeof t);
    std::int32_t code = DxCtrlGetSelfCalibrationTarget(serial, product, &t);
    // These 13 texts follow the order of the setter's arguments 2 to 14, so a client can send them
    // back unchanged. Field d is shown signed: a stored 200 is written as -56, which the setter
    // turns back into 200.
    Strings values = {toText(t.a),         toText(t.b),         toText(t.colour1.x),
                      toText(t.colour1.y), toText(t.c),         toText(static_cast<std::int8_t>(t.d)),
                      toText(t.colour2.x), toText(t.colour2.y), toText(t.colour3.x),
                      toText(t.colour3.y), toText(t.colour4.x), toText(t.colour4.y),
                      toText(t.e)};
    valuesReply(mediator, arguments, "FlexDxGetSelfCalibrationTarget", isDxSuccess(code), values);
}

void FlexDxGetSelfCalibrationResult::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    const char* product = arguments.at(1).c_str();
    const char* serial = arguments.at(0).c_str();
    DxCtrlSelfCalibrationResultLegacy r;
    std::memset(&r, 0, sizeof r);
    std::int32_t code = DxCtrlGetSelfCalibrationResult(serial, product, &r);
    // Eleven texts in all: these two, an x and y for each of four colours, and f at the end. With
    // the three leading items a successful reply has 14.
    Strings values = {toText(r.a), toText(r.b)};
    // The loop goes over pointers, so the colours are not copied, and their order here is their
    // order in the reply.
    for (const colour* c : {&r.colour1, &r.colour2, &r.colour3, &r.colour4}) {
        values.push_back(toText(c->x));
        values.push_back(toText(c->y));
    }
    values.push_back(toText(r.f));
    valuesReply(mediator, arguments, "FlexDxGetSelfCalibrationResult", isDxSuccess(code), values);
}

void FlexDxGetSelfCalibrationResultAmbientLight::operator()(vora::FlexMediator* mediator,
                                                            const std::vector<std::string>& arguments)
{
    // This and the command below differ in the library function and the reply name; both functions
    // must keep the signature ambientReply expects.
    ambientReply(mediator, arguments, "FlexDxGetSelfCalibrationResultAmbientLight",
                 &DxCtrlGetSelfCalibrationResultAmbientLight);
}

void FlexDxMeasureAmbientLight::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    ambientReply(mediator, arguments, "FlexDxMeasureAmbientLight", &DxCtrlMeasureAmbientLight);
}

// The type in a getter line is that of the variable the library writes through a pointer, so it
// has to match the library function's parameter. In a setter line it is the type the text is
// converted to, while the echo repeats the text as received.
VORA_DEFINE_GET_VALUE(FlexDxGetSelfCalibrationElapsedTime, std::uint32_t, DxCtrlGetSelfCalibrationElapsedTime)
VORA_DEFINE_GET_VALUE(FlexDxGetSelfCalibrationState, DxCtrlSelfCalibrationState, DxCtrlGetSelfCalibrationState)
VORA_DEFINE_SET_ECHO(FlexDxSetSelfCalibrationState, DxCtrlSelfCalibrationState, DxCtrlSetSelfCalibrationState)
VORA_DEFINE_GET_VALUE(FlexDxGetSelfCalibrationControlColorMode, std::uint32_t, DxCtrlGetSelfCalibrationControlColorMode)
VORA_DEFINE_SET_ECHO(FlexDxSetSelfCalibrationControlColorMode, std::int32_t, DxCtrlSetSelfCalibrationControlColorMode)
VORA_DEFINE_SET_ECHO(FlexDxUnlockSelfCalibration, std::uint8_t, DxCtrlUnlockSelfCalibration)
VORA_DEFINE_GET_VALUE(FlexDxGetCalibrationAlertTime, std::uint32_t, DxCtrlGetCalibrationAlertTime)
VORA_DEFINE_SET_ECHO(FlexDxSetCalibrationAlertTime, std::uint32_t, DxCtrlSetCalibrationAlertTime)
VORA_DEFINE_GET_VALUE(FlexDxGetCalibrationExecutionTime, unsigned, DxCtrlGetCalibrationExecutionTime)
VORA_DEFINE_SET_ECHO(FlexDxSetCalibrationExecutionTime, std::uint32_t, DxCtrlSetCalibrationExecutionTime)

void FlexDxLockSelfCalibration::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    // Both values are converted before the call, so a missing or unreadable second value leaves
    // the monitor unlocked by this request.
    std::uint8_t first = fromText<std::uint8_t>(arguments.at(2));
    std::uint8_t second = fromText<std::uint8_t>(arguments.at(3));
    const char* product = arguments.at(1).c_str();
    const char* serial = arguments.at(0).c_str();
    std::int32_t code = DxCtrlLockSelfCalibration(serial, product, first, second);
    // Plain indexing is in range because at(2) and at(3) succeeded above. Just these two arguments
    // are echoed, so a longer request still gets a five-item reply, where ReturnEcho would repeat
    // the extra ones.
    valuesReply(mediator, arguments, "FlexDxLockSelfCalibration", isDxSuccess(code), {arguments[2], arguments[3]});
}

} // namespace vora_proc
