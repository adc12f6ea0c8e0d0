/*
 * Drives a colorimeter over USB through the Win32-style calls of the FTD2XX library. Opening finds
 * a free device by its description, saves the port's settings, applies its own and reads the
 * version and serial number; closing puts the saved settings back. Single commands go through
 * command(), which holds the mutex lock_ while iSendReceive exchanges checksummed frames, then
 * checks the reply before copying its payload out. Composite operations wrap those commands in
 * retried(); a measurement is started, polled until ready and then fetched. Commands return
 * kPR84NoPort until both port_ and lock_ exist, so a port must be opened first.
 */
#include "CColorMouse.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "PR84Port.h"
#include "PR84ResultCodes.h"
#include "clock/Clock.h"
#include "ftd2xx/ftd2xx.h"

namespace {

// First byte of a frame in both directions; iReceive discards input until it sees this value.
constexpr std::uint8_t kStart = 0x02;
// Aborts pending transfers and empties both queues, so no stale byte can be read as part of the
// next reply.
constexpr DWORD kPurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;
// The start-byte hunt rests this long between empty looks at the queue, the frame waits this long.
constexpr DWORD kHuntRestMs = 1;
constexpr DWORD kFrameRestMs = 10;
// Rest after starting a measurement and between two questions whether it is ready.
constexpr DWORD kPollMs = 10;

// FT_W32_CreateFile reports failure with the invalid-handle value, while a fresh record may hold
// null, so both count as no handle.
bool validHandle(FT_HANDLE h) { return h != nullptr && h != FT_INVALID_HANDLE_VALUE; }

// Builds the word byte by byte, so p needs no alignment and the host's byte order does not matter:
// 45 05 50 00 gives 0x00500545.
std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Copies the bit pattern instead of converting the number: the bytes 00 00 80 3F form 0x3F800000,
// which is 1.0f.
float leFloat(const std::uint8_t* p)
{
    std::uint32_t w = le32(p);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// Gives the value that makes the whole frame sum to 0 modulo 256, leaving out byte 4, where it is
// stored. For the request 02 00 FE FF with no payload the sum is 0x1FF, so the checksum is 0x01
// and the total becomes 0x200. Byte 5, the payload length, must be set beforehand.
std::uint8_t checksum(const std::uint8_t* frame)
{
    unsigned sum = 0;
    for (int i = 0; i < CColorMouse::kHeaderSize + frame[5]; ++i)
        if (i != 4)
            sum += frame[i];
    return static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
}

// A name field of a request or a reply: 20 bytes, the last one always NUL.
void copyName(char* out, const void* in)
{
    // Reads and writes the full 20 bytes whatever the text's length, so both buffers must be that
    // large.
    std::memcpy(out, in, 20);
    out[19] = '\0';
}

} // namespace

CColorMouse::CColorMouse() = default;

// vPR84CloseUSBPort returns early when there is no lock, so a port opened through iInitCOMPort
// alone still has to be closed here.
CColorMouse::~CColorMouse()
{
    vPR84CloseUSBPort();
    if (port_)
        vClosePort();
}

// The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
// ms. A program that is stopping counts as expired, which ends the waiting loops early with their
// timeout codes.
bool CColorMouse::expired(DWORD start, unsigned timeoutMs) const
{
    return DWORD(GetTickCount() - start) > timeoutMs || twqz::clock::stopping();
}

// ---- port and life cycle ----

int CColorMouse::iPR84GetNumberColorMouseUSB(int* count, char* description)
{
    DWORD n = 0;
    if (FT_CreateDeviceInfoList(&n) != FT_OK)
        return kPR84ListFailed;
    int found = 0;
    for (DWORD i = 0; i < n; ++i) {
        DWORD flags = 0, type = 0, id = 0, loc = 0;
        char serial[16] = {}, desc[64] = {};
        FT_HANDLE h = nullptr;
        if (FT_GetDeviceInfoDetail(i, &flags, &type, &id, &loc, serial, desc, &h) != FT_OK)
            return kPR84DetailFailed;
        // Counts an entry only if no flag at all is set, which leaves out devices already open.
        // With a null description nothing matches and the count is 0.
        if (description && std::strcmp(desc, description) == 0 && flags == 0)
            ++found;
    }
    if (count)
        *count = found;
    return kPR84Ok;
}

// Opens the first free device whose description matches and configures it, replacing a port this
// object already had. It does not touch lock_; iOpenPort takes care of that.
int CColorMouse::iInitCOMPort(OPENCOMPARAMS* params, char* description)
{
    if (port_)
        vClosePort();
    port_ = new (std::nothrow) PR84Port;
    if (!port_)
        return kPR84NoMemory;
    // Every failure below leaves the object closed: no record, no handle.
    auto fail = [&](int code) {
        if (validHandle(port_->handle))
            FT_W32_CloseHandle(port_->handle);
        delete port_;
        port_ = nullptr;
        return code;
    };
    // The library's device list has to be built before its entries can be read by index.
    DWORD n = 0;
    if (FT_CreateDeviceInfoList(&n) != FT_OK)
        return fail(kPR84ListFailed);
    char serial[16] = {};
    bool found = false;
    for (DWORD i = 0; i < n && !found; ++i) {
        DWORD flags = 0, type = 0, id = 0, loc = 0;
        char desc[64] = {};
        FT_HANDLE h = nullptr;
        if (FT_GetDeviceInfoDetail(i, &flags, &type, &id, &loc, serial, desc, &h) != FT_OK)
            return fail(kPR84DetailFailed);
        // The loop ends at the first match, so serial still holds that device's number when it is
        // opened below.
        found = description && std::strcmp(desc, description) == 0 && (flags & FT_FLAGS_OPENED) == 0;
    }
    if (!found)
        return fail(kPR84OpenFailed);
    port_->handle = FT_W32_CreateFile(serial, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FT_OPEN_BY_SERIAL_NUMBER, nullptr);
    if (!validHandle(port_->handle))
        return fail(kPR84OpenFailed);
    // The present settings are read before anything is changed, because vClosePort writes them
    // back.
    if (!FT_W32_GetCommState(port_->handle, &port_->savedSettings) ||
        !FT_W32_GetCommTimeouts(port_->handle, &port_->savedTimeouts))
        return fail(kPR84OpenFailed);
    port_->saved = true;
    port_->settings = port_->savedSettings;
    port_->timeouts = port_->savedTimeouts;

    const std::uint32_t baud = params->baudRate ? params->baudRate : kBaudRate;
    FTTIMEOUTS& t = port_->timeouts;
    // In milliseconds, shrinking as the rate grows: 9600 baud gives 30000 / 9600 = 3, and rates
    // above 30000 would give 0. The floor of 1 matters because an interval timeout of 0 means that
    // none is used.
    t.ReadIntervalTimeout = std::max<DWORD>(1, 30000 / baud);
    t.ReadTotalTimeoutMultiplier = 15000 / baud;
    t.ReadTotalTimeoutConstant = 1;
    t.WriteTotalTimeoutMultiplier = 20;
    t.WriteTotalTimeoutConstant = 0;
    if (!FT_W32_SetCommTimeouts(port_->handle, &t))
        return fail(kPR84OpenFailed);

    FTDCB& d = port_->settings;
    d.BaudRate = params->baudRate;
    d.ByteSize = params->byteSize;
    d.Parity = params->parity;
    d.StopBits = params->stopBits;
    // The targets are bit-fields, so the masks keep just the bits that fit: one for a switch, two
    // for the DTR and RTS modes.
    d.fBinary = params->binary & 1;
    d.fParity = params->parityCheck & 1;
    d.fOutxCtsFlow = params->outxCtsFlow & 1;
    d.fOutxDsrFlow = params->outxDsrFlow & 1;
    d.fDtrControl = params->dtrControl & 3;
    d.fDsrSensitivity = params->dsrSensitivity & 1;
    d.fTXContinueOnXoff = params->txContinueOnXoff & 1;
    d.fOutX = params->outX & 1;
    d.fInX = params->inX & 1;
    d.fErrorChar = params->errorChar & 1;
    d.fNull = params->discardNull & 1;
    d.fRtsControl = params->rtsControl & 3;
    d.fAbortOnError = params->abortOnError & 1;
    if (!FT_W32_SetCommState(port_->handle, &d) || FT_SetLatencyTimer(port_->handle, 5) != FT_OK) {
        // fail() only closes the handle, so the saved timeouts and settings are put back first,
        // while the handle is still valid.
        FT_W32_SetCommTimeouts(port_->handle, &port_->savedTimeouts);
        FT_W32_SetCommState(port_->handle, &port_->savedSettings);
        return fail(kPR84OpenFailed);
    }
    port_->open = 1;
    return kPR84Ok;
}

// Opens the port with fixed settings: 8 data bits, no parity, one stop bit. When a lock exists
// from an earlier open it is held throughout, so no command can run while the old port is
// replaced.
int CColorMouse::iOpenPort(char* description)
{
    OPENCOMPARAMS p{};
    p.baudRate = kBaudRate;
    p.parity = NOPARITY;
    p.byteSize = 8;
    p.stopBits = ONESTOPBIT;
    p.binary = 1;
    p.dtrControl = DTR_CONTROL_ENABLE;
    p.txContinueOnXoff = 1;
    p.rtsControl = RTS_CONTROL_ENABLE;
    const bool locked = lock_ && WaitForSingleObject(lock_, INFINITE) == WAIT_OBJECT_0;
    if (lock_ && !locked)
        return kPR84LockFailed;
    int r = iInitCOMPort(&p, description);
    if (r == kPR84Ok) {
        // A reopen keeps its mutex and only releases it. A first open creates the mutex after the
        // port works, initially unowned, so there is nothing to release.
        if (locked)
            ReleaseMutex(lock_);
        else if (!(lock_ = CreateMutex(nullptr, 0, nullptr))) {
            vClosePort();
            return kPR84LockCreateFailed;
        }
        return kPR84Ok;
    }
    // A failed reopen has already closed the old port, so the lock goes too and the object is back
    // in its unopened state.
    if (locked) {
        ReleaseMutex(lock_);
        CloseHandle(lock_);
        lock_ = nullptr;
    }
    return r;
}

// Opens the port and then identifies the device. If one of the identity queries fails, its code is
// returned with the port still open.
int CColorMouse::iPR84OpenUSBPort(char* description)
{
    major_ = minor_ = patch_ = -1;
    serial_[0] = '\0';
    int r = iOpenPort(description);
    if (r != kPR84Ok)
        return r;
    Sleep(100);
    if ((r = iPR84GetVersionNumber(&major_)) != kPR84Ok)
        return r;
    // Only a major version above 4 is asked for the extended version, which then fills all three
    // numbers.
    if (major_ > 4 && (r = iPR84GetExtenedVersionNumber(&major_, &minor_, &patch_)) != kPR84Ok)
        return r;
    return iPR84GetSerialNumber(serial_);
}

// Purges, restores the saved settings and closes, in that order, since the first two need an open
// handle. It leaves lock_ alone and does no harm when there is no port.
void CColorMouse::vClosePort()
{
    if (port_) {
        if (validHandle(port_->handle)) {
            FT_W32_PurgeComm(port_->handle, kPurgeAll);
            // Without this flag the saved records were never filled and must not be written to the
            // device.
            if (port_->saved) {
                FT_W32_SetCommState(port_->handle, &port_->savedSettings);
                FT_W32_SetCommTimeouts(port_->handle, &port_->savedTimeouts);
            }
            FT_W32_CloseHandle(port_->handle);
        }
        delete port_;
        port_ = nullptr;
    }
    major_ = minor_ = patch_ = -1;
    serial_[0] = '\0';
}

// The lock marks a completed open; without one this does nothing, so a second call is harmless.
void CColorMouse::vPR84CloseUSBPort()
{
    if (!lock_)
        return;
    vClosePort();
    CloseHandle(lock_);
    lock_ = nullptr;
}

int CColorMouse::iPurgeComm()
{
    if (!port_)
        return kPR84NoPort;
    FT_W32_PurgeComm(port_->handle, kPurgeAll);
    return kPR84Ok;
}

// ---- frames ----

int CColorMouse::iSend(std::uint8_t* frame)
{
    if (!port_)
        return kPR84NoPort;
    frame[0] = kStart;
    frame[4] = checksum(frame);
    const DWORD n = DWORD(kHeaderSize + frame[5]);
    DWORD done = 0;
    if (!FT_W32_WriteFile(port_->handle, frame, n, &done, nullptr))
        return kPR84WriteFailed;
    if (done == n)
        return kPR84Ok;
    iPurgeComm();
    done = 0;
    if (!FT_W32_WriteFile(port_->handle, frame, n, &done, nullptr))
        return kPR84WriteFailed;
    if (done == n)
        return kPR84Ok;
    iPurgeComm();
    return kPR84ShortWrite;
}

// Reads one reply in stages: start byte, rest of the header, payload, checksum. All stages share
// the time limit counted from start. The queue is checked before a read, so a read begins only
// when its bytes have arrived. The reply buffer must hold the header and the largest payload
// expected.
int CColorMouse::iReceive(std::uint8_t* reply, unsigned timeoutMs)
{
    if (!port_)
        return kPR84NoPort;
    const DWORD start = GetTickCount();
    auto purged = [&](int code) {
        iPurgeComm();
        return code;
    };
    auto queued = [&](DWORD* n) { return FT_GetQueueStatus(port_->handle, n) == FT_OK; };
    DWORD n = 0, done = 0;
    // 1. The start byte.
    for (;;) {
        if (!queued(&n))
            return purged(kPR84ReadFailed);
        if (n == 0) {
            Sleep(kHuntRestMs);
            if (expired(start, timeoutMs))
                return purged(kPR84NoStartByte);
            continue;
        }
        std::uint8_t b = 0;
        if (!FT_W32_ReadFile(port_->handle, &b, 1, &done, nullptr))
            return purged(kPR84ReadFailed);
        // Any other byte is dropped and the hunt goes on; the time check below keeps a stream of
        // wrong bytes from holding it forever.
        if (done == 1 && b == kStart)
            break;
        if (expired(start, timeoutMs))
            return purged(kPR84NoStartByte);
    }
    reply[0] = kStart;
    // 2. The rest of the header.
    for (;;) {
        if (!queued(&n))
            return purged(kPR84ReadFailed);
        // Five bytes complete the six-byte header, of which the start byte is already in reply[0].
        if (n >= 5)
            break;
        if (expired(start, timeoutMs))
            return purged(kPR84HeaderTimeout);
        Sleep(kFrameRestMs);
    }
    if (!FT_W32_ReadFile(port_->handle, reply + 1, 5, &done, nullptr))
        return purged(kPR84ReadFailed);
    if (done < 5)
        return purged(kPR84ShortHeader);
    // 3. The payload.
    const DWORD length = reply[5];
    // A reply without payload is complete after its header, so there is nothing to wait for.
    if (length) {
        for (;;) {
            if (!queued(&n))
                return purged(kPR84ReadFailed);
            if (n >= length)
                break;
            if (expired(start, timeoutMs))
                return purged(kPR84PayloadTimeout);
            Sleep(kFrameRestMs);
        }
        if (!FT_W32_ReadFile(port_->handle, reply + kHeaderSize, length, &done, nullptr))
            return purged(kPR84ReadFailed);
        if (done < length)
            return purged(kPR84ShortPayload);
    }
    // 4. The frame as a whole.
    unsigned sum = 0;
    // The checksum byte is part of this sum, so an intact frame adds up to a multiple of 256.
    for (DWORD i = 0; i < kHeaderSize + length; ++i)
        sum += reply[i];
    if (sum & 0xFF)
        return kPR84ChecksumError;
    // These values in the command byte are refusals by the device, in a frame that is otherwise
    // intact.
    switch (reply[3]) {
    case 0xF6: return kPR84RefusedF6;
    case 0xF7: return kPR84RefusedF7;
    case 0xF8: return kPR84RefusedF8;
    default: return kPR84Ok;
    }
}

// Purges old input, sends, and waits for the reply. Any receive failure, a refusal included, leads
// to one purge and one repeat of the whole exchange, so the wait can last about twice timeoutMs.
// Send failures are not repeated here because iSend has its own second attempt.
int CColorMouse::iSendReceive(std::uint8_t* request, std::uint8_t* reply, unsigned timeoutMs)
{
    if (iPurgeComm() != kPR84Ok)
        return kPR84NoPort;
    int r = iSend(request);
    if (r != kPR84Ok)
        return r;
    if ((r = iReceive(reply, timeoutMs)) == kPR84Ok)
        return r;
    iPurgeComm();
    if ((r = iSend(request)) != kPR84Ok)
        return r;
    return iReceive(reply, timeoutMs);
}

// The common path of the single commands. The payload must fit the frame buffer behind the header,
// and out must have room for replyLength bytes; out is left untouched on failure.
int CColorMouse::command(std::uint8_t code, const void* payload, std::uint8_t length, std::uint8_t replyLength,
                         void* out)
{
    if (!lock_ || !port_)
        return kPR84NoPort;
    if (WaitForSingleObject(lock_, INFINITE) != WAIT_OBJECT_0)
        return kPR84LockFailed;
    std::uint8_t request[kFrameBufferSize] = {};
    std::uint8_t reply[kFrameBufferSize] = {};
    request[1] = 0x00;
    request[2] = 0xFE;
    request[3] = code;
    request[5] = length;
    if (length)
        std::memcpy(request + kHeaderSize, payload, length);
    int r = iSendReceive(request, reply, kReplyTimeoutMs);
    // The reply is in a local buffer, so the lock is needed only for the exchange itself.
    ReleaseMutex(lock_);
    if (r != kPR84Ok)
        return r;
    // The reply has to repeat the command code and have exactly the expected length; this keeps
    // the copy below within the caller's buffer.
    if (reply[3] != code || reply[5] != replyLength)
        return kPR84BadReply;
    if (replyLength)
        std::memcpy(out, reply + kHeaderSize, replyLength);
    return kPR84Ok;
}

// ---- versions and identity ----

int CColorMouse::iPR84GetVersionNumber(int* major)
{
    std::uint32_t id = 0;
    int r = iGetDeviceID(&id);
    if (r != kPR84Ok)
        return r;
    // The upper bits identify the device and the lowest four carry the major version: 0x500545 is
    // accepted and gives 5.
    if ((id & ~0xFu) != 0x500540u)
        return kPR84WrongDevice;
    *major = int(id & 0xF);
    return kPR84Ok;
}

int CColorMouse::iPR84GetExtenedVersionNumber(int* major, int* minor, int* patch)
{
    std::uint32_t id = 0, version = 0;
    int r = iGetExtendedDeviceID(&id, &version);
    if (r != kPR84Ok)
        return r;
    // The device check is the same as for the short form. The minor version is the low 16 bits of
    // the second word, and the patch number is set to 0, not read.
    if ((id & ~0xFu) != 0x500540u)
        return kPR84WrongDevice;
    *major = int(id & 0xF);
    *minor = int(version & 0xFFFF);
    *patch = 0;
    return kPR84Ok;
}

int CColorMouse::iGetClassVersions(int* major, int* minor, int* patch)
{
    *major = 5;
    *minor = 7;
    *patch = 1;
    return kPR84Ok;
}

int CColorMouse::iPR84GetFirmwareVersion(char* text)
{
    // The text takes 14 bytes with its NUL, and the caller's buffer must have room for them.
    std::strcpy(text, "5.6 appcode 0");
    return kPR84Ok;
}

// ---- single commands ----

int CColorMouse::iIsMeasurementReady(int* ready)
{
    std::uint8_t b = 0;
    int r = command(0x06, nullptr, 0, 1, &b);
    // Any nonzero byte counts as ready and is reported as -1; on failure the caller's value stays
    // as it was.
    if (r == kPR84Ok)
        *ready = b ? -1 : 0;
    return r;
}

int CColorMouse::iGetAllResults(PR84_INTERNAL_STATE* state)
{
    std::uint8_t wire[sizeof(PR84INTERNAL_INTERNAL_STATE)];
    int r = command(0x07, nullptr, 0, sizeof wire, wire);
    if (r != kPR84Ok)
        return r;
    // The reply is packed: a status word, 5 status bytes, then 21 floats from offset 9, 4 + 5 + 84
    // = 93 bytes in all. Value 16, for example, starts at 9 + 64 = 73. The floats are unaligned
    // there, hence the decoding one by one.
    state->status = le32(wire);
    std::memcpy(state->statusBytes, wire + 4, 5);
    for (int i = 0; i < 21; ++i)
        state->values[i] = leFloat(wire + 9 + 4 * i);
    return kPR84Ok;
}

// Shared by the commands that answer with one index byte and a 20-byte name.
int CColorMouse::calibration(std::uint8_t code, const void* payload, std::uint8_t length, PR84_ACTIVE_CALIBRATION* cal)
{
    std::uint8_t b[21];
    int r = command(code, payload, length, sizeof b, b);
    if (r != kPR84Ok)
        return r;
    cal->index = b[0];
    copyName(cal->name, b + 1);
    return kPR84Ok;
}

int CColorMouse::iGetActiveInternalCalibration(PR84_ACTIVE_CALIBRATION* cal)
{
    return calibration(0x08, nullptr, 0, cal);
}

int CColorMouse::iPR84ChangeActiveInternalCalibration(std::uint8_t index)
{
    return command(0x09, &index, 1, 0, nullptr);
}

int CColorMouse::iPR84ResetZeroAdjust() { return command(0x0A, nullptr, 0, 0, nullptr); }

// Shared by both kinds of start. Two results have to be checked: the return code for the exchange,
// and started for whether the device accepted, -1 for yes and 0 for no.
int CColorMouse::startFlag(std::uint8_t code, PR84_MEASURE_PARAMS* params, int* started)
{
    const std::uint8_t p[3] = {params->gain, params->averaging, params->sensitivity};
    std::uint8_t b = 0;
    int r = command(code, p, 3, 1, &b);
    if (r == kPR84Ok)
        *started = b ? -1 : 0;
    return r;
}

int CColorMouse::iStartMeasurement(PR84_MEASURE_PARAMS* params, int* started)
{
    return startFlag(0x0D, params, started);
}

int CColorMouse::iStartZeroAdjustMeasurement(PR84_MEASURE_PARAMS* params, int* started)
{
    return startFlag(0x13, params, started);
}

int CColorMouse::iPR84ReadGainRelations(PR84_GAIN_RELATIONS* relations)
{
    std::uint8_t b[144];
    int r = command(0x14, nullptr, 0, sizeof b, b);
    if (r != kPR84Ok)
        return r;
    // The 36 words fill three rows of twelve: word 13, at byte 52, goes to words[1][1].
    for (int i = 0; i < 36; ++i)
        relations->words[i / 12][i % 12] = le32(b + 4 * i);
    return kPR84Ok;
}

int CColorMouse::iGetCalibName(PR84_ACTIVE_CALIBRATION* cal, std::uint8_t type, std::uint8_t index)
{
    const std::uint8_t p[2] = {type, index};
    return calibration(0x15, p, 2, cal);
}

int CColorMouse::iGetActiveUserCalibration(PR84_ACTIVE_CALIBRATION* cal) { return calibration(0x17, nullptr, 0, cal); }

// Reads or writes one user slot in either format. Both directions send a full record and get one
// back: byte 0 is 0 to read and 1 to write, byte 1 the slot, then the name from 2, the word from
// 22 and the matrix from 26. in and out may be the same object, because the request is built
// before out is written.
int CColorMouse::changeUserCalibration(std::uint8_t code, const PR84_EXTENDED_USER_CALIBRATION& in,
                                       PR84_EXTENDED_USER_CALIBRATION* out, std::uint8_t slot, int read)
{
    // Code 0x27 carries one byte more, the extra value at offset 62. For the shorter form b[62]
    // keeps its initial zero, so out->extra becomes 0.
    const std::uint8_t length = code == 0x27 ? 63 : 62;
    std::uint8_t p[63] = {};
    p[0] = read ? 0 : 1;
    p[1] = slot;
    copyName(reinterpret_cast<char*>(p + 2), in.name);
    put32(p + 22, in.word);
    for (int i = 0; i < 9; ++i)
        put32(p + 26 + 4 * i, in.matrix[i / 3][i % 3]);
    p[62] = in.extra;
    std::uint8_t b[63] = {};
    int r = command(code, p, length, length, b);
    if (r != kPR84Ok)
        return r;
    copyName(out->name, b + 2);
    out->word = le32(b + 22);
    for (int i = 0; i < 9; ++i)
        out->matrix[i / 3][i % 3] = le32(b + 26 + 4 * i);
    out->extra = b[62];
    return kPR84Ok;
}

// Passes the plain record through the extended one so both formats share the same encoding; cal
// takes over the device's answer only on success.
int CColorMouse::iChangeUserCalibration(PR84_USER_CALIBRATION* cal, std::uint8_t slot, int read)
{
    PR84_EXTENDED_USER_CALIBRATION e{};
    std::memcpy(e.name, cal->name, 20);
    e.word = cal->word;
    std::memcpy(e.matrix, cal->matrix, sizeof e.matrix);
    int r = changeUserCalibration(0x18, e, &e, slot, read);
    if (r == kPR84Ok) {
        std::memcpy(cal->name, e.name, 20);
        cal->word = e.word;
        std::memcpy(cal->matrix, e.matrix, sizeof e.matrix);
    }
    return r;
}

int CColorMouse::iChangeExtendedUserCalibration(PR84_EXTENDED_USER_CALIBRATION* cal, std::uint8_t slot, int read)
{
    return changeUserCalibration(0x27, *cal, cal, slot, read);
}

int CColorMouse::iPR84ChangeActiveUserCalibration(std::uint8_t index) { return command(0x19, &index, 1, 0, nullptr); }

int CColorMouse::iChangeLaserState(PR84_CHANGE_LASERSTATE* state)
{
    // The two bytes serve as request and reply, so the caller's state is overwritten with what the
    // device answers.
    return command(0x20, state->bytes, 2, 2, state->bytes);
}

int CColorMouse::iPR84ChangeActiveCombiCal(PR84_CHANGE_ACTIVE_COMBICAL* combi)
{
    // The index travels low byte first: 0x0125 is sent as 25 01 and put together the same way from
    // the reply.
    const std::uint8_t p[3] = {combi->mode, std::uint8_t(combi->index & 0xFF), std::uint8_t(combi->index >> 8)};
    std::uint8_t b[3];
    int r = command(0x24, p, 3, 3, b);
    if (r == kPR84Ok) {
        combi->mode = b[0];
        combi->index = std::uint16_t(b[1] | b[2] << 8);
    }
    return r;
}

int CColorMouse::iGetExtendedDeviceID(std::uint32_t* id, std::uint32_t* version)
{
    std::uint8_t b[8];
    int r = command(0xF1, nullptr, 0, 8, b);
    if (r == kPR84Ok) {
        *id = le32(b);
        *version = le32(b + 4);
    }
    return r;
}

int CColorMouse::iPR84GetSerialNumber(char* serial)
{
    std::uint8_t b[14];
    int r = command(0xFD, nullptr, 0, 14, b);
    if (r == kPR84Ok) {
        // The caller's buffer must hold 14 bytes; the last is overwritten with NUL, leaving at
        // most 13 characters.
        std::memcpy(serial, b, 14);
        serial[13] = '\0';
    }
    return r;
}

int CColorMouse::iGetDeviceID(std::uint32_t* id)
{
    std::uint8_t b[4];
    int r = command(0xFF, nullptr, 0, 4, b);
    if (r == kPR84Ok)
        *id = le32(b);
    return r;
}

// ---- composite operations ----

int CColorMouse::startAndWait(std::uint8_t code, PR84_MEASURE_PARAMS* params)
{
    const DWORD t0 = GetTickCount();
    int started = 0;
    int r = retried([&] { return startFlag(code, params, &started); });
    if (r != kPR84Ok)
        return r;
    if (!started)
        return kPR84NotStarted;
    Sleep(kPollMs);
    for (;;) {
        if (expired(t0, kReadyTimeoutMs))
            return kPR84NotReady;
        int ready = 0;
        if ((r = retried([&] { return iIsMeasurementReady(&ready); })) != kPR84Ok)
            return r;
        if (ready)
            return kPR84Ok;
        Sleep(kPollMs);
    }
}

int CColorMouse::iMeasure(PR84_MEASURE_PARAMS* params, PR84_INTERNAL_STATE* state)
{
    int r = startAndWait(0x0D, params);
    if (r != kPR84Ok)
        return r;
    return retried([&] { return iGetAllResults(state); });
}

int CColorMouse::iPR84ZeroAdjustSingleSetting(PR84_MEASURE_PARAMS* params) { return startAndWait(0x13, params); }

// The start without the wait; the caller then polls with iPR84TestReadyZeroAdjustSingleSetting.
int CColorMouse::iPR84StartOnlyZeroAdjustSingleSetting(PR84_MEASURE_PARAMS* params)
{
    int started = 0;
    int r = retried([&] { return iStartZeroAdjustMeasurement(params, &started); });
    if (r != kPR84Ok)
        return r;
    return started ? kPR84Ok : kPR84NotStarted;
}

int CColorMouse::iPR84TestReadyZeroAdjustSingleSetting(int* ready)
{
    return retried([&] { return iIsMeasurementReady(ready); });
}

// Fetches the complete state to look at one status bit, and reports it as -1 or 0.
int CColorMouse::statusFlag(std::uint32_t bit, int* flag)
{
    PR84_INTERNAL_STATE s{};
    int r = retried([&] { return iGetAllResults(&s); });
    if (r == kPR84Ok)
        *flag = (s.status & bit) ? -1 : 0;
    return r;
}

int CColorMouse::iPR84TestLASERState(int* on) { return statusFlag(kPR84StatusLaserOn, on); }

int CColorMouse::iPR84TestLASERAvailable(int* available) { return statusFlag(kPR84StatusLaserAvailable, available); }

int CColorMouse::iPR84SetLASERState(unsigned* on)
{
    return retried([&] {
        // Built afresh for each attempt, so the device's answer never reaches the caller's value.
        PR84_CHANGE_LASERSTATE s{{1, std::uint8_t(*on ? 1 : 0)}};
        return iChangeLaserState(&s);
    });
}

int CColorMouse::iPR84GetActiveCalibration(PR84_ACTIVE_CALIBRATION* cal, int internal)
{
    return retried([&] { return internal ? iGetActiveInternalCalibration(cal) : iGetActiveUserCalibration(cal); });
}

int CColorMouse::iPR84GetAllCalibrations(PR84_ALL_CALIBRATIONS_LIST* list)
{
    // Type 0 names the 8 internal calibrations and type 1 the 30 user slots, one request each. The
    // first failure ends the walk, leaving the entries read so far in the list.
    for (std::uint8_t i = 0; i < 8; ++i)
        if (int r = retried([&] { return iGetCalibName(&list->internal[i], 0, i); }); r != kPR84Ok)
            return r;
    for (std::uint8_t i = 0; i < 30; ++i)
        if (int r = retried([&] { return iGetCalibName(&list->user[i], 1, i); }); r != kPR84Ok)
            return r;
    return kPR84Ok;
}

int CColorMouse::iPR84LoadUserCalibration(PR84_USER_CALIBRATION* cal, std::uint8_t slot)
{
    return retried([&] {
        // The exchange writes the device's answer into its record, so it works on a copy and the
        // caller's calibration stays unchanged.
        PR84_USER_CALIBRATION copy = *cal;
        return iChangeUserCalibration(&copy, slot, 0);
    });
}

int CColorMouse::iPR84RetrieveUserCalibration(PR84_USER_CALIBRATION* cal, std::uint8_t slot)
{
    // Works on the caller's record directly, since that is where the answer belongs. Its present
    // contents are sent along with the read request, so it should be initialised.
    return retried([&] { return iChangeUserCalibration(cal, slot, 1); });
}

int CColorMouse::iPR84LoadExtendedUserCalibration(PR84_EXTENDED_USER_CALIBRATION* cal, std::uint8_t slot)
{
    return retried([&] {
        PR84_EXTENDED_USER_CALIBRATION copy = *cal;
        return iChangeExtendedUserCalibration(&copy, slot, 0);
    });
}

int CColorMouse::iPR84ManualMeasurement(PR84_MEASURE_PARAMS* params, PR84_MEASURE_RESULTS* results)
{
    // Measures into a local state and fills results only on success; a failure also leaves
    // smallest_ and largest_ at their earlier values.
    PR84_INTERNAL_STATE s{};
    int r = iMeasure(params, &s);
    if (r != kPR84Ok)
        return r;
    results->status = s.status;
    // Joins two status bytes, the first as the low one: 0x34 and 0x12 give 0x1234.
    results->statusBytes12 = std::uint16_t(s.statusBytes[0] | s.statusBytes[1] << 8);
    results->statusByte3 = s.statusBytes[2];
    results->statusByte4 = s.statusBytes[3];
    results->temperature = s.values[0];
    std::copy(s.values + 10, s.values + 13, results->values10to12);
    results->X = s.values[16];
    results->Y = s.values[17];
    results->Z = s.values[18];
    std::copy(s.values + 19, s.values + 21, results->values19to20);
    // Keeps the extremes of values 7 to 9 of this measurement in the object; they are not part of
    // results.
    smallest_ = std::min({s.values[7], s.values[8], s.values[9]});
    largest_ = std::max({s.values[7], s.values[8], s.values[9]});
    return kPR84Ok;
}
