/*
 * Serves the colour commands by turning a request into a DxCtrl call and its result into a reply.
 * Bytes-form commands read everything through MonitorRequest, refuse an incomplete request, then
 * answer the result code followed by the values. Strings-form commands take the serial from
 * argument 0 and the product from argument 1, and answer through ReturnMessage or ReturnEcho with
 * a success flag. The six LUT commands are thin wrappers that add a name and a channel to two
 * shared helpers, which rely on GetLut and SetLut to pick the 8-bit or 10-bit library call.
 * Nothing is kept between requests.
 */
#include "ColourCommands.h"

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

// These lengths also act as the format selector: SetLut tells an 8-bit from a 10-bit table by the
// count alone.
const int kLut8 = 256;
const int kLut10 = 1024;
// A 10-bit entry read as the clipped marker is answered as the top of the curve.
const double kClippedAnswer = 1.000962243;

// The reply has no labels, so position carries the meaning: x then y for red, green, blue and
// white, the same order the system chromaticity commands use.
void writeChromaticities(vora::FlexByteArray& out, const PrimaryColours& colours)
{
    const colour* four[] = {&colours.red, &colours.green, &colours.blue, &colours.white};
    for (const colour* c : four) {
        out.writeDouble(c->x, 6);
        out.writeDouble(c->y, 6);
    }
}

void getLutCommand(vora::FlexMediator* mediator, const Strings& arguments, const char* name, int channel)
{
    // Sized for the longer table because GetLut decides the real length; an 8-bit answer fills the
    // first 256 entries and count keeps the rest out of the reply.
    std::vector<double> values(kLut10, 0.0);
    int count = 0;
    const char* product = arguments.at(1).c_str();
    const char* serial = arguments.at(0).c_str();
    // GetLut sets count before any of its returns, so count is valid for the reply even when ok is
    // false.
    bool ok = GetLut(serial, product, channel, values.data(), &count);
    ReturnMessage(mediator, replyHead(name, arguments), ok, values.data(), count);
}

void setLutCommand(vora::FlexMediator* mediator, const Strings& arguments, const char* name, int channel)
{
    // Reads the monitor first: a request without it gets the failure answer (MonitorFailure).
    const char* product = arguments.at(1).c_str();
    const char* serial = arguments.at(0).c_str();
    // The at() calls above have already thrown if there are fewer than two arguments, so count
    // can't go negative and become a huge vector size. 258 arguments give 256 values and 1026 give
    // 1024; any other total is turned down by SetLut.
    int count = static_cast<int>(arguments.size()) - 2;
    std::vector<double> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        values[static_cast<std::size_t>(i)] = vora::lexical_cast<double>(arguments[static_cast<std::size_t>(i) + 2]);
    bool ok = SetLut(serial, product, channel, values.data(), count);
    ReturnMessage(mediator, replyHead(name, arguments), ok, 0.0);
}

} // namespace

// Maps the preset mode number to a base and offsets it by the channel: base 2 yields kinds 1 to 3,
// base 6 yields 5 to 7. Mode 28 with channel 2 gives 2 - 1 + 2 = 3. Any unlisted mode, failed
// query or channel outside 0 to 2 returns false and leaves kind unwritten.
bool GetCurrentLUTKind(const char* serial, const char* product, int channel, std::int32_t* kind)
{
    DxCtrlPresetMode mode{0};
    if (!isDxSuccess(DxCtrlGetPresetMode(serial, product, &mode)))
        return false;
    std::int32_t base;
    switch (mode.number) {
    case 7:
    case 28:
    case 29:
    case 30: base = 2; break;
    case 10: base = 6; break;
    default: return false;
    }
    if (channel < 0 || channel > 2)
        return false;
    *kind = base - 1 + channel;
    return true;
}

// Takes the 10-bit path whenever the monitor supports it, whatever the preset mode; only the 8-bit
// path depends on the mode, through GetCurrentLUTKind.
bool GetLut(const char* serial, const char* product, int channel, double* values, int* count)
{
    if (DxCtrlSupportedLUT10bit(serial, product)) {
        *count = kLut10;
        // The library call fills all three channels at once, so one block holds them back to back
        // at offsets 0, 1024 and 2048, and only the requested one is copied out.
        std::vector<double> tables(3 * kLut10, 0.0);
        std::int32_t code =
            DxCtrlGetLUT10bit(serial, product, tables.data(), tables.data() + kLut10, tables.data() + 2 * kLut10);
        if (channel >= 0 && channel <= 2) {
            const double* table = tables.data() + channel * kLut10;
            // The marker is matched by exact equality, so every other entry passes through
            // unchanged.
            for (int i = 0; i < kLut10; ++i)
                values[i] = table[i] == DXC_LUT_CLIPPED ? kClippedAnswer : table[i];
        }
        return isDxSuccess(code);
    }
    *count = kLut8;
    std::int32_t kind = 0;
    if (!GetCurrentLUTKind(serial, product, channel, &kind))
        return false;
    // Zeroed first because the copy below runs before the result code is checked; without that, a
    // failed call could pass on indeterminate values.
    double table[kLut8] = {};
    std::int32_t code = DxCtrlGetLUT(serial, product, kind, table, nullptr);
    std::memcpy(values, table, sizeof table);
    return isDxSuccess(code);
}

// Chooses the format from count, without asking whether the monitor supports 10 bits; a refusal
// then shows up in the library's result code.
bool SetLut(const char* serial, const char* product, int channel, const double* values, int count)
{
    std::int32_t code;
    if (count == kLut8) {
        std::int32_t kind = 0;
        if (!GetCurrentLUTKind(serial, product, channel, &kind))
            return false;
        double table[kLut8] = {};
        std::memcpy(table, values, sizeof table);
        code = DxCtrlSetLUT(serial, product, kind, table, nullptr);
    } else if (count == kLut10) {
        if (channel < 0 || channel > 2)
            return false;
        std::vector<double> table(values, values + kLut10);
        // Only the slot of the requested channel gets a table: channel 1 passes null, table, null.
        const double* channels[3] = {nullptr, nullptr, nullptr};
        channels[channel] = table.data();
        code = DxCtrlSetLUT10bit(serial, product, channels[0], channels[1], channels[2]);
    } else {
        return false;
    }
    return isDxSuccess(code);
}

void FlexDxGetRGBWChromaticities::operator()(vora::FlexMediator* mediator, const unsigned char* data,
                                             unsigned long length)
{
    MonitorRequest request(data, length);
    if (!request.complete())
        return sendIncomplete(mediator, request, kMonitorReplyKind, "GetRGBWChromaticities");
    PrimaryColours colours;
    // The reply carries the values even when the call fails, so they must be defined beforehand.
    std::memset(&colours, 0, sizeof colours);
    std::int32_t code = DxCtrlGetRGBWChromaticities(request.serial().c_str(), request.product().c_str(), &colours);
    vora::FlexByteArray reply = replyStart(kMonitorReplyKind, "GetRGBWChromaticities");
    reply.writeInt(code);
    writeChromaticities(reply, colours);
    sendMonitorReply(mediator, request, reply);
}

void FlexDxGetMatrix::operator()(vora::FlexMediator* mediator, const unsigned char* data, unsigned long length)
{
    MonitorRequest request(data, length);
    // The index is read as signed but passed on as unsigned, so -1 reaches the library as 65535,
    // while the reply echoes the signed value as received.
    std::int16_t index = request.readShort();
    if (!request.complete())
        return sendIncomplete(mediator, request, kMonitorReplyKind, "GetMatrix");
    double matrix[9] = {};
    std::int32_t code = DxCtrlGetColorMatrix(request.serial().c_str(), request.product().c_str(),
                                             static_cast<std::uint16_t>(index), matrix);
    vora::FlexByteArray reply = replyStart(kMonitorReplyKind, "GetMatrix");
    reply.writeInt(code);
    reply.writeShort(index);
    for (double value : matrix)
        reply.writeDouble(value, 6);
    sendMonitorReply(mediator, request, reply);
}

// Reads the index and all nine values before the completeness check, since the check has to cover
// every read. The reply echoes the matrix that was sent; it is not read back from the monitor.
void FlexDxSetMatrix::operator()(vora::FlexMediator* mediator, const unsigned char* data, unsigned long length)
{
    MonitorRequest request(data, length);
    std::int16_t index = request.readShort();
    double matrix[9];
    for (double& value : matrix)
        value = request.readDouble();
    // A short request would otherwise write zeros into the monitor.
    if (!request.complete())
        return sendIncomplete(mediator, request, kMonitorReplyKind, "SetMatrix");
    std::int32_t code = DxCtrlSetColorMatrix(request.serial().c_str(), request.product().c_str(),
                                             static_cast<std::uint16_t>(index), matrix);
    vora::FlexByteArray reply = replyStart(kMonitorReplyKind, "SetMatrix");
    reply.writeInt(code);
    reply.writeShort(index);
    for (double value : matrix)
        reply.writeDouble(value, 6);
    sendMonitorReply(mediator, request, reply);
}

void FlexDxGetSystemChromaticities::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    const char* product = arguments.at(1).c_str();
    const char* serial = arguments.at(0).c_str();
    PrimaryColours colours;
    std::memset(&colours, 0, sizeof colours);
    std::int32_t code = DxCtrlGetSystemChromaticity(serial, product, &colours);
    const double values[] = {colours.red.x,  colours.red.y,  colours.green.x, colours.green.y,
                             colours.blue.x, colours.blue.y, colours.white.x, colours.white.y};
    ReturnMessage(mediator, replyHead("FlexDxGetSystemChromaticities", arguments), isDxSuccess(code), values, 8);
}

// Needs ten arguments: serial, product and eight coordinates. at() throws on a shorter list, which
// happens before the library call, so no partial set is written.
void FlexDxSetSystemChromaticities::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    PrimaryColours colours;
    std::memset(&colours, 0, sizeof colours);
    colour* four[] = {&colours.red, &colours.green, &colours.blue, &colours.white};
    // Steps through the coordinates after serial and product: red takes 2 and 3, green 4 and 5,
    // blue 6 and 7, white 8 and 9.
    std::size_t at = 2;
    for (colour* c : four) {
        c->x = vora::lexical_cast<double>(arguments.at(at++));
        c->y = vora::lexical_cast<double>(arguments.at(at++));
    }
    std::int32_t code = DxCtrlSetSystemChromaticity(arguments.at(0).c_str(), arguments.at(1).c_str(), colours);
    // Uses the same constant as the failure answer declared for this class, so both outcomes go
    // out under one name.
    ReturnEcho(mediator, kSetSystemChromaticityReply, arguments, isDxSuccess(code));
}

void FlexDxRollbackSystemChromaticities::operator()(vora::FlexMediator* mediator,
                                                    const std::vector<std::string>& arguments)
{
    const char* product = arguments.at(1).c_str();
    const char* serial = arguments.at(0).c_str();
    std::int32_t code = DxCtrlRollbackSystemChromaticity(serial, product, 0);
    ReturnEcho(mediator, kRollbackSystemChromaticityReply, arguments, isDxSuccess(code));
}

// The name is a literal here but derived from the class name in the failure answer, so renaming
// one of these LUT commands means changing both.
void FlexDxGetRedLut::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getLutCommand(mediator, arguments, "FlexDxGetRedLut", 0);
}

void FlexDxGetGreenLut::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getLutCommand(mediator, arguments, "FlexDxGetGreenLut", 1);
}

void FlexDxGetBlueLut::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    getLutCommand(mediator, arguments, "FlexDxGetBlueLut", 2);
}

void FlexDxSetRedLut::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setLutCommand(mediator, arguments, "FlexDxSetRedLut", 0);
}

void FlexDxSetGreenLut::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setLutCommand(mediator, arguments, "FlexDxSetGreenLut", 1);
}

void FlexDxSetBlueLut::operator()(vora::FlexMediator* mediator, const std::vector<std::string>& arguments)
{
    setLutCommand(mediator, arguments, "FlexDxSetBlueLut", 2);
}

} // namespace vora_proc
