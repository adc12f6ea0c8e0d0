/*
 * Serves the Win32-style D2XX calls, along with device listing, latency and queue length, over the
 * back end that call supplies. Each entry point gives call its name, its arguments as text and a
 * lambda; the FT_W32_ ones turn the resulting status into a BOOL or a handle. A handle leads to an
 * OpenDevice with the settings and the unread bytes, while the back end knows a device by its
 * serial. FT_W32_CreateFile has to come before transfers, whose replies gather in the handle's
 * receive queue until FT_W32_ReadFile takes them.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "D2xxCall.h"
#include "clock/Clock.h"
#include "ftd2xx/ftd2xx.h"

using twqz::ftd2xx::call;
using twqz::ftd2xx::collect;
using twqz::ftd2xx::copyText;
using twqz::ftd2xx::D2xxBackend;
using twqz::ftd2xx::D2xxDevice;
using twqz::ftd2xx::D2xxLine;
using twqz::ftd2xx::HandleTable;
using twqz::ftd2xx::key;
using twqz::ftd2xx::onHandle;
using twqz::ftd2xx::OpenDevice;

namespace {

// The list FT_CreateDeviceInfoList built last, which FT_GetDeviceInfoDetail reads.
struct InfoList {
    // Guards devices while one thread replaces the list and another copies an entry out of it.
    std::mutex mutex;
    std::vector<D2xxDevice> devices;
};

InfoList& infoList()
{
    static InfoList* list = new InfoList; // outlives exit handlers, like the back-end slot
    return *list;
}

// Reduces the handle's DCB and latency to what a back end needs. The defaults give 9600 baud, 8
// data bits, 1 stop bit, DTR and RTS off and 16 ms. A DTR or RTS control other than plain ENABLE,
// such as handshake, counts as off.
D2xxLine lineOf(const OpenDevice& d)
{
    D2xxLine l;
    l.baudRate = d.dcb.BaudRate;
    l.dataBits = d.dcb.ByteSize;
    l.stopBits = d.dcb.StopBits == TWOSTOPBITS ? 2 : 1;
    l.parity = d.dcb.Parity;
    l.dtr = d.dcb.fDtrControl == DTR_CONTROL_ENABLE;
    l.rts = d.dcb.fRtsControl == RTS_CONTROL_ENABLE;
    l.latencyMs = d.latencyMs;
    return l;
}

// Two upper-case digits per byte without separators, so "<T>" becomes 3C543E. The buffer b needs
// three characters: two digits and the terminator.
std::string hex(const void* data, std::size_t n)
{
    std::string out;
    char b[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02X", static_cast<const unsigned char*>(data)[i]);
        out += b;
    }
    return out;
}

// The device's serial and, through f, the handle's state; FT_INVALID_HANDLE for a handle that is not open.
template <typename F>
FT_STATUS withSerial(FT_HANDLE handle, std::string* serial, F f)
{
    // The serial is copied out so that the caller can use it with the back end after the callback
    // has returned.
    return onHandle(handle, [&](OpenDevice& d) {
        *serial = d.serial;
        f(d);
    });
}

// Applies a settings change to the handle and tells the device.
template <typename F>
FT_STATUS changeLine(D2xxBackend& b, FT_HANDLE handle, F f)
{
    // The change and the snapshot of the line are made in one callback, so the line sent belongs
    // to the settings just stored. An f that does nothing simply sends the present settings again.
    std::string serial;
    D2xxLine line;
    if (withSerial(handle, &serial, [&](OpenDevice& d) {
            f(d);
            line = lineOf(d);
        }) != FT_OK)
        return FT_INVALID_HANDLE;
    b.setLine(serial, line);
    return FT_OK;
}

} // namespace

extern "C" {

FT_STATUS FT_CreateDeviceInfoList(LPDWORD count)
{
    return call("FT_CreateDeviceInfoList", "", [&](D2xxBackend& b) -> FT_STATUS {
        if (!count)
            return FT_INVALID_PARAMETER;
        // The devices are listed before the lock is taken, so a slow enumeration does not hold up
        // readers of the old list.
        auto devices = b.devices();
        InfoList& list = infoList();
        std::lock_guard<std::mutex> g(list.mutex);
        // The whole list is replaced, so an index from an earlier listing may now name another
        // device.
        list.devices = std::move(devices);
        *count = static_cast<DWORD>(list.devices.size());
        return FT_OK;
    });
}

FT_STATUS FT_GetDeviceInfoDetail(DWORD index, LPDWORD flags, LPDWORD type, LPDWORD id, LPDWORD locId,
                                 LPVOID serialNumber, LPVOID description, FT_HANDLE* handle)
{
    return call("FT_GetDeviceInfoDetail", std::to_string(index), [&](D2xxBackend&) -> FT_STATUS {
        // Works on a copy, so the list's lock is released before the handle table takes its own.
        D2xxDevice d;
        {
            InfoList& list = infoList();
            std::lock_guard<std::mutex> g(list.mutex);
            // Before the first FT_CreateDeviceInfoList the list is empty, and index 0 already ends
            // here.
            if (index >= list.devices.size())
                return FT_DEVICE_NOT_FOUND;
            d = list.devices[index];
        }
        // Looked up now rather than at listing time, so a handle opened since then is reported.
        // openElsewhere is as old as the list.
        std::uintptr_t mine = HandleTable::instance().find(d.serial);
        // The condition groups as (openElsewhere || mine), so either one sets the flag.
        if (flags)
            *flags = d.openElsewhere || mine ? FT_FLAGS_OPENED : 0;
        if (type)
            *type = d.type;
        if (id)
            *id = d.id;
        if (locId)
            *locId = d.locId;
        // The caller passes no buffer sizes; 16 and 64 characters are the limits used for the
        // serial and the description.
        copyText(static_cast<char*>(serialNumber), 16, d.serial);
        copyText(static_cast<char*>(description), 64, d.description);
        // A device without a handle in this process gives a null handle, since find returns 0 for
        // it.
        if (handle)
            *handle = reinterpret_cast<FT_HANDLE>(mine);
        return FT_OK;
    });
}

FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, UCHAR latencyMs)
{
    return call("FT_SetLatencyTimer", std::to_string(latencyMs), [&](D2xxBackend& b) -> FT_STATUS {
        // UCHAR already caps the value at 255, so the accepted range is 1 to 255 ms.
        if (latencyMs < 1)
            return FT_INVALID_PARAMETER;
        return changeLine(b, handle, [&](OpenDevice& d) { d.latencyMs = latencyMs; });
    });
}

FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, LPDWORD bytesWaiting)
{
    return call("FT_GetQueueStatus", "", [&](D2xxBackend& b) -> FT_STATUS {
        if (!bytesWaiting)
            return FT_INVALID_PARAMETER;
        std::string serial;
        // The empty callback only checks the handle and fetches its serial.
        if (withSerial(handle, &serial, [](OpenDevice&) {}) != FT_OK)
            return FT_INVALID_HANDLE;
        *bytesWaiting = static_cast<DWORD>(collect(b, handle, serial));
        return FT_OK;
    });
}

// Opens the first free device whose serial or description equals name. The status of call is
// dropped, so a failure shows only as FT_INVALID_HANDLE_VALUE; share mode, security attributes and
// template handle are ignored.
FT_HANDLE FT_W32_CreateFile(LPCTSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD create, DWORD attributes,
                            HANDLE)
{
    FT_HANDLE out = FT_INVALID_HANDLE_VALUE;
    // A std::string must not be built from a null pointer; the null name itself is refused inside
    // the call.
    const std::string wanted = name ? name : "";
    const std::string args = wanted + " " + std::to_string(access) + " " + std::to_string(attributes);
    call("FT_W32_CreateFile", args, [&](D2xxBackend& b) -> FT_STATUS {
        const bool bySerial = (attributes & FT_OPEN_BY_SERIAL_NUMBER) != 0;
        const bool byDescription = (attributes & FT_OPEN_BY_DESCRIPTION) != 0;
        // Exactly one of the two open flags must be set: equal values mean both or neither.
        if (!name || create != OPEN_EXISTING || bySerial == byDescription)
            return FT_INVALID_PARAMETER;
        for (const auto& d : b.devices()) {
            // A match that is already open is passed over, not refused. With two devices described
            // alike and the first in use, the second is opened; if both are in use the loop runs
            // out and the result is FT_DEVICE_NOT_FOUND.
            if ((bySerial ? d.serial : d.description) != wanted || d.openElsewhere ||
                HandleTable::instance().find(d.serial))
                continue;
            if (!b.open(d.serial))
                return FT_DEVICE_NOT_OPENED;
            std::uintptr_t h = HandleTable::instance().open(d.serial);
            if (!h) {
                b.close(d.serial);
                return FT_DEVICE_NOT_OPENED;
            }
            out = reinterpret_cast<FT_HANDLE>(h);
            // A converter starts from its own settings, whatever the last user left.
            changeLine(b, out, [](OpenDevice&) {});
            return FT_OK;
        }
        return FT_DEVICE_NOT_FOUND;
    });
    return out;
}

BOOL FT_W32_CloseHandle(FT_HANDLE handle)
{
    return call("FT_W32_CloseHandle", "",
                [&](D2xxBackend& b) -> FT_STATUS { return twqz::ftd2xx::closeHandle(b, handle); }) == FT_OK;
}

// Takes what is queued, waiting at most once for the total read time-out. Fewer bytes than asked
// still count as success, so callers must look at bytesReturned.
BOOL FT_W32_ReadFile(FT_HANDLE handle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesReturned, LPOVERLAPPED)
{
    // Cleared before the call, so a failure on any path leaves a count of 0.
    if (bytesReturned)
        *bytesReturned = 0;
    return call("FT_W32_ReadFile", std::to_string(bytesToRead), [&](D2xxBackend& b) -> FT_STATUS {
               if (!buffer || !bytesReturned)
                   return FT_INVALID_PARAMETER;
               std::string serial;
               FTTIMEOUTS t{};
               if (withSerial(handle, &serial, [&](OpenDevice& d) { t = d.timeouts; }) != FT_OK)
                   return FT_INVALID_HANDLE;
               // Waits only when the queue is short of the request, then collects a second time to
               // pick up what arrived meanwhile.
               if (collect(b, handle, serial) < bytesToRead) {
                   // Constant plus multiplier times the bytes asked: 100 and 2 with 10 bytes give
                   // 120 ms. Both at 0, as on a new handle, mean no wait. Computing in double
                   // keeps large DWORD values from wrapping.
                   const double totalMs =
                       double(t.ReadTotalTimeoutConstant) + double(t.ReadTotalTimeoutMultiplier) * bytesToRead;
                   if (totalMs > 0) {
                       twqz::clock::wait(totalMs);
                       collect(b, handle, serial);
                   }
               }
               return onHandle(handle, [&](OpenDevice& d) {
                   // Bytes beyond the request stay queued for the next read: with 5 received and 3
                   // asked, 3 are copied and erased and 2 remain.
                   std::size_t n = std::min<std::size_t>(bytesToRead, d.received.size());
                   std::memcpy(buffer, d.received.data(), n);
                   d.received.erase(0, n);
                   *bytesReturned = static_cast<DWORD>(n);
               });
           }) == FT_OK;
}

BOOL FT_W32_WriteFile(FT_HANDLE handle, LPVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED)
{
    if (bytesWritten)
        *bytesWritten = 0;
    // Built before the null check below, so a null buffer must not reach hex.
    const std::string args = buffer ? hex(buffer, bytesToWrite) : "";
    return call("FT_W32_WriteFile", args, [&](D2xxBackend& b) -> FT_STATUS {
               if (!buffer || !bytesWritten)
                   return FT_INVALID_PARAMETER;
               std::string serial;
               if (withSerial(handle, &serial, [](OpenDevice&) {}) != FT_OK)
                   return FT_INVALID_HANDLE;
               std::string reply;
               // A back end may answer within the write itself; that reply joins the receive queue
               // behind bytes still unread.
               std::size_t n = b.write(serial, std::string(static_cast<const char*>(buffer), bytesToWrite), &reply);
               *bytesWritten = static_cast<DWORD>(n);
               return onHandle(handle, [&](OpenDevice& d) { d.received += reply; });
           }) == FT_OK;
}

BOOL FT_W32_GetCommState(FT_HANDLE handle, LPFTDCB dcb)
{
    return call("FT_W32_GetCommState", "", [&](D2xxBackend&) -> FT_STATUS {
               if (!dcb)
                   return FT_INVALID_PARAMETER;
               // Answers from the stored DCB without asking the device.
               return onHandle(handle, [&](OpenDevice& d) { *dcb = d.dcb; });
           }) == FT_OK;
}

BOOL FT_W32_SetCommState(FT_HANDLE handle, LPFTDCB dcb)
{
    const std::string args = dcb ? std::to_string(dcb->BaudRate) + " " + std::to_string(dcb->ByteSize) + " " +
                                       std::to_string(dcb->Parity) + " " + std::to_string(dcb->StopBits)
                                 : "";
    return call("FT_W32_SetCommState", args, [&](D2xxBackend& b) -> FT_STATUS {
               if (!dcb)
                   return FT_INVALID_PARAMETER;
               // Both bounds are accepted: 300 and 3000000 pass, 299 does not.
               if (dcb->BaudRate < 300 || dcb->BaudRate > 3000000)
                   return FT_INVALID_BAUD_RATE;
               // One and a half stop bits are refused, because lineOf can express only 1 or 2.
               // Parity runs from NOPARITY up to SPACEPARITY.
               if ((dcb->ByteSize != 7 && dcb->ByteSize != 8) ||
                   (dcb->StopBits != ONESTOPBIT && dcb->StopBits != TWOSTOPBITS) || dcb->Parity > SPACEPARITY)
                   return FT_INVALID_PARAMETER;
               // The DCB is kept whole, so FT_W32_GetCommState also returns the fields that lineOf
               // does not pass on.
               return changeLine(b, handle, [&](OpenDevice& d) { d.dcb = *dcb; });
           }) == FT_OK;
}

BOOL FT_W32_GetCommTimeouts(FT_HANDLE handle, FTTIMEOUTS* timeouts)
{
    return call("FT_W32_GetCommTimeouts", "", [&](D2xxBackend&) -> FT_STATUS {
               if (!timeouts)
                   return FT_INVALID_PARAMETER;
               return onHandle(handle, [&](OpenDevice& d) { *timeouts = d.timeouts; });
           }) == FT_OK;
}

BOOL FT_W32_SetCommTimeouts(FT_HANDLE handle, FTTIMEOUTS* timeouts)
{
    const std::string args = timeouts ? std::to_string(timeouts->ReadIntervalTimeout) + " " +
                                            std::to_string(timeouts->ReadTotalTimeoutMultiplier) + " " +
                                            std::to_string(timeouts->ReadTotalTimeoutConstant) + " " +
                                            std::to_string(timeouts->WriteTotalTimeoutMultiplier) + " " +
                                            std::to_string(timeouts->WriteTotalTimeoutConstant)
                                      : "";
    return call("FT_W32_SetCommTimeouts", args, [&](D2xxBackend&) -> FT_STATUS {
               if (!timeouts)
                   return FT_INVALID_PARAMETER;
               // Stored on the handle and not sent to the device; FT_W32_ReadFile uses the two
               // total read values from its next call on.
               return onHandle(handle, [&](OpenDevice& d) { d.timeouts = *timeouts; });
           }) == FT_OK;
}

BOOL FT_W32_PurgeComm(FT_HANDLE handle, DWORD flags)
{
    return call("FT_W32_PurgeComm", std::to_string(flags), [&](D2xxBackend& b) -> FT_STATUS {
               // At least one flag is required, and a bit outside the four known ones refuses the
               // whole call.
               if (flags == 0 || (flags & ~DWORD(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR)))
                   return FT_INVALID_PARAMETER;
               std::string serial;
               if (withSerial(handle, &serial, [&](OpenDevice& d) {
                       if (flags & (PURGE_RXABORT | PURGE_RXCLEAR))
                           d.received.clear();
                   }) != FT_OK)
                   return FT_INVALID_HANDLE;
               // Clearing the queue drops what was already collected; the back end must drop what
               // it still holds. Transmit flags alone succeed without touching either.
               if (flags & (PURGE_RXABORT | PURGE_RXCLEAR))
                   b.purge(serial);
               return FT_OK;
           }) == FT_OK;
}

} // extern "C"
