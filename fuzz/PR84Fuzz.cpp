// The colorimeter's device class reading PR84 frames a device sent, through the D2XX calls.
//
// Input: an operation byte (bit 7: open with the identity exchange, bits 0-1: one to four commands), the
// commands' numbers, then the device's answers as ScriptedD2xxBackend reads them; an answer's touch-up
// echoes the request's command and mends the checksum, so the fuzzer gets past the frame to its payload.
// No answer may crash, the port must close with the object, and a command that succeeds must have been
// answered by a well-formed frame of its own that carries what it returned.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "CColorMouse.h"
#include "PR84ResultCodes.h"
#include "ScriptedD2xxBackend.h"

namespace {

// Both ways of opening the port and the installed converter use this one name, so the object looks
// for the device that is there.
char kDescription[] = "ORBITA";

void fail(const std::string& what)
{
    std::fprintf(stderr, "pr84: %s\n", what.c_str());
    std::abort();
}

// The frame that starts at the answer's first start byte answers the request's command and sums to 0.
void touchUp(std::string& answer, const std::string& request)
{
    const std::size_t start = answer.find('\x02');
    // Bytes 3 to 5 of the frame are used below, so the header must be whole, and the request must
    // reach its byte 3. Otherwise the answer goes out as the fuzzer wrote it.
    if (start == std::string::npos || answer.size() < start + CColorMouse::kHeaderSize || request.size() < 4)
        return;
    // Written before the sum is taken, because the checksum covers this byte too.
    answer[start + 3] = request[3];
    // The length byte may promise more than the answer holds; the sum then stops at the last byte
    // there is.
    const std::size_t end =
        std::min(answer.size(), start + CColorMouse::kHeaderSize + static_cast<std::uint8_t>(answer[start + 5]));
    unsigned sum = 0;
    for (std::size_t i = start; i < end; ++i)
        if (i != start + 4)
            sum += static_cast<std::uint8_t>(answer[i]);
    // Brings the frame's sum to 0 modulo 256: if the other bytes add up to 0x1A5, the checksum is
    // 0x100 - 0xA5 = 0x5B. A sum ending in 00 gives 0x100, which the cast turns into 0.
    answer[start + 4] = static_cast<char>(0x100 - (sum & 0xFF));
}

std::shared_ptr<twqz_fuzz::ScriptedD2xxBackend> g_device;

// A well-formed frame of that command, with a payload that starts with these bytes, is among what was sent.
bool answered(std::uint8_t code, std::uint8_t length, const void* payload, std::size_t compared)
{
    const std::string& sent = g_device->sent();
    // Every 0x02 is tried as a start, since that byte can also stand in a payload or in noise
    // before the frame. The search covers all that was sent since the reset, so an answer that
    // arrived late still counts.
    for (std::size_t at = sent.find('\x02'); at != std::string::npos; at = sent.find('\x02', at + 1)) {
        const std::size_t end = at + CColorMouse::kHeaderSize + length;
        // The size test has to come first: it keeps the reads of bytes 3 and 5 inside the string.
        if (end > sent.size() || std::uint8_t(sent[at + 3]) != code || std::uint8_t(sent[at + 5]) != length)
            continue;
        unsigned sum = 0;
        for (std::size_t i = at; i < end; ++i)
            sum += std::uint8_t(sent[i]);
        if ((sum & 0xFF) == 0 &&
            sent.compare(at + CColorMouse::kHeaderSize, compared, static_cast<const char*>(payload), compared) == 0)
            return true;
    }
    return false;
}

// Works in one direction only: a failure result passes whatever was sent, since a good frame can
// still be lost to a short write or a late arrival.
void expectAnswered(int result, std::uint8_t code, std::uint8_t length, const void* payload, std::size_t compared,
                    const char* what)
{
    if (result == kPR84Ok && !answered(code, length, payload, compared))
        fail(std::string(what) + " succeeded without a frame that says so");
}

// A result code added to the device class must be added here too, or the first input that reaches
// it aborts the run.
void knownCode(int result)
{
    switch (result) {
    case kPR84Ok:
    case kPR84LockCreateFailed:
    case kPR84NoMemory:
    case kPR84OpenFailed:
    case kPR84NoPort:
    case kPR84LockFailed:
    case kPR84ShortWrite:
    case kPR84WriteFailed:
    case kPR84NoStartByte:
    case kPR84ReadFailed:
    case kPR84HeaderTimeout:
    case kPR84PayloadTimeout:
    case kPR84RefusedF8:
    case kPR84BadReply:
    case kPR84RefusedF6:
    case kPR84RefusedF7:
    case kPR84ChecksumError:
    case kPR84ListFailed:
    case kPR84DetailFailed:
    case kPR84NotStarted:
    case kPR84NotReady:
    case kPR84WrongDevice:
    case kPR84ShortHeader:
    case kPR84ShortPayload: return;
    default: fail("unknown result " + std::to_string(result));
    }
}

// Byte i of v, lowest first: le(0x12345678, 0) is 0x78 and le(0x12345678, 3) is 0x12. Expected
// payloads built this way do not depend on the machine's byte order.
std::uint8_t le(std::uint32_t v, int i) { return std::uint8_t(v >> (8 * i)); }

// One command of the device class; arg is a byte of the input for those that take one.
int run(CColorMouse& m, int op, std::uint8_t arg)
{
    // Splits arg by bits into 0 to 15, 1 to 4 and 0 or 1. For example, 0xD3 gives 3, 1 + 3 = 4 and
    // 1.
    PR84_MEASURE_PARAMS params{std::uint8_t(arg & 0x0F), std::uint8_t(1 + (arg >> 6)), std::uint8_t((arg >> 4) & 1)};
    int r = kPR84Ok;
    switch (op) {
    case 0: {
        std::uint32_t id = 0;
        r = m.iGetDeviceID(&id);
        const std::uint8_t b[4] = {le(id, 0), le(id, 1), le(id, 2), le(id, 3)};
        expectAnswered(r, 0xFF, 4, b, 4, "the device identifier");
        break;
    }
    case 1: {
        std::uint32_t id = 0, version = 0;
        r = m.iGetExtendedDeviceID(&id, &version);
        const std::uint8_t b[8] = {le(id, 0),      le(id, 1),      le(id, 2),      le(id, 3),
                                   le(version, 0), le(version, 1), le(version, 2), le(version, 3)};
        expectAnswered(r, 0xF1, 8, b, 8, "the extended identifier");
        break;
    }
    case 2: {
        char serial[20];
        // With no zero in the buffer beforehand, an end found below must have been written by the
        // call.
        std::memset(serial, 'x', sizeof serial);
        r = m.iPR84GetSerialNumber(serial);
        if (r == kPR84Ok && std::memchr(serial, '\0', 14) == nullptr)
            fail("a serial number without its end");
        // The length is measured only on success, when the check above has found an end within 14
        // bytes. After a failure the buffer may hold no zero, and strlen would run past it.
        expectAnswered(r, 0xFD, 14, serial, r == kPR84Ok ? std::strlen(serial) : 0, "the serial number");
        break;
    }
    case 3: {
        // 7 is neither of the values allowed below, so a success that never sets the flag is
        // caught.
        int ready = 7;
        r = m.iIsMeasurementReady(&ready);
        if (r == kPR84Ok && ready != 0 && ready != -1)
            fail("a ready flag that is neither set nor clear");
        break;
    }
    case 4: {
        PR84_INTERNAL_STATE s{};
        r = m.iGetAllResults(&s);
        // Only the status is compared, as the first four payload bytes, but the frame must still
        // have the length of the whole record.
        const std::uint8_t b[4] = {le(s.status, 0), le(s.status, 1), le(s.status, 2), le(s.status, 3)};
        expectAnswered(r, 0x07, sizeof(PR84INTERNAL_INTERNAL_STATE), b, 4, "the results record");
        break;
    }
    case 5: {
        PR84_ACTIVE_CALIBRATION c{};
        r = m.iPR84GetActiveCalibration(&c, arg & 1);
        if (r == kPR84Ok && std::memchr(c.name, '\0', 20) == nullptr)
            fail("a calibration name without its end");
        break;
    }
    case 6: r = m.iPR84ChangeActiveInternalCalibration(arg); break;
    case 7: r = m.iPR84ResetZeroAdjust(); break;
    case 8: {
        int started = 7;
        r = m.iStartMeasurement(&params, &started);
        break;
    }
    case 9: {
        PR84_GAIN_RELATIONS g{};
        r = m.iPR84ReadGainRelations(&g);
        break;
    }
    case 10: {
        PR84_USER_CALIBRATION c{};
        r = m.iPR84RetrieveUserCalibration(&c, arg);
        if (r == kPR84Ok && std::memchr(c.name, '\0', 20) == nullptr)
            fail("a user calibration name without its end");
        break;
    }
    case 11: {
        PR84_USER_CALIBRATION c{};
        // Twenty letters without a terminating zero, so the call meets a name that fills all 20
        // bytes.
        std::memcpy(c.name, "ABCDEFGHIJKLMNOPQRST", 20);
        r = m.iPR84LoadUserCalibration(&c, arg);
        break;
    }
    case 12: {
        PR84_EXTENDED_USER_CALIBRATION c{};
        c.extra = arg;
        r = m.iPR84LoadExtendedUserCalibration(&c, arg);
        break;
    }
    case 13: {
        // Multiplying by 3 carries the number past one byte: 255 gives 765, or 0x02FD, so both
        // bytes of the 16-bit value come into use.
        PR84_CHANGE_ACTIVE_COMBICAL c{std::uint8_t(arg & 1), std::uint16_t(arg * 3)};
        r = m.iPR84ChangeActiveCombiCal(&c);
        break;
    }
    case 14: {
        unsigned on = arg & 1;
        r = m.iPR84SetLASERState(&on);
        break;
    }
    case 15: {
        int on = 7;
        r = (arg & 1) ? m.iPR84TestLASERState(&on) : m.iPR84TestLASERAvailable(&on);
        if (r == kPR84Ok && on != 0 && on != -1)
            fail("a laser flag that is neither set nor clear");
        break;
    }
    case 16: {
        PR84_MEASURE_RESULTS results{};
        r = m.iPR84ManualMeasurement(&params, &results);
        break;
    }
    case 17: r = m.iPR84ZeroAdjustSingleSetting(&params); break;
    case 18: r = m.iPR84StartOnlyZeroAdjustSingleSetting(&params); break;
    case 19: {
        int ready = 7;
        r = m.iPR84TestReadyZeroAdjustSingleSetting(&ready);
        break;
    }
    case 20: {
        auto list = std::make_unique<PR84_ALL_CALIBRATIONS_LIST>();
        r = m.iPR84GetAllCalibrations(list.get());
        break;
    }
    case 21: {
        PR84_ACTIVE_CALIBRATION c{};
        r = m.iGetCalibName(&c, arg & 1, arg >> 1);
        break;
    }
    case 22: r = m.iPR84ChangeActiveUserCalibration(arg); break;
    case 23: {
        int major = 0;
        r = m.iPR84GetVersionNumber(&major);
        if (r == kPR84Ok && (major < 0 || major > 15))
            fail("a major version outside a nibble");
        break;
    }
    // Operation 24, the one number below kOperations without a case of its own.
    default: {
        int major = 0, minor = 0, patch = 0;
        r = m.iPR84GetExtenedVersionNumber(&major, &minor, &patch);
        break;
    }
    }
    return r;
}

// One more than the highest operation in run. A case added there is reached only once this is
// raised, and raising it makes the bytes of saved inputs pick other commands.
constexpr int kOperations = 25;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_device = twqz_fuzz::ScriptedD2xxBackend::install("FZ000001", kDescription, touchUp);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const bool identity = (data[0] & 0x80) != 0;
    // Never more commands than bytes left: with size 3 and low bits 3, four are asked for but
    // min(4, 2) = 2 run, and the script is empty. This also keeps scriptSize from wrapping below
    // zero.
    const std::size_t count = std::min<std::size_t>(1 + (data[0] & 0x03), size - 1);
    const std::uint8_t* ops = data + 1;
    const std::uint8_t* script = ops + count;
    const std::size_t scriptSize = size - 1 - count;
    // Comes before the open, whose identity exchange already takes answers from the script.
    g_device->reset(script, scriptSize);
    {
        // The inner scope destroys the object, and so closes its port, before the handles are
        // counted.
        CColorMouse m;
        const int opened = identity ? m.iPR84OpenUSBPort(kDescription) : m.iOpenPort(kDescription);
        knownCode(opened);
        // Each number serves twice: 0x1B is 27, so 27 % 25 picks command 2, and at i = 1 its
        // argument is 0x1B ^ 1 = 0x1A. After a failed open no command runs, but the handle check
        // still does.
        if (opened == kPR84Ok)
            for (std::size_t i = 0; i < count; ++i)
                knownCode(run(m, ops[i] % kOperations, ops[i] ^ std::uint8_t(i)));
    }
    if (g_device->openHandles() != 0)
        fail("the port stayed open after the object went");
    return 0;
}
