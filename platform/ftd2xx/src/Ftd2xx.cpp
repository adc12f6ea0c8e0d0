/*
 * Implements the native-style exported calls on top of the back end and the table of open handles.
 * Each call hands its work to call() as a lambda, which returns a status. A handle's entry in the
 * table keeps its serial, line settings, time-outs and a queue of received bytes: writing appends
 * the device's immediate reply to that queue, reading tops it up from the back end and takes bytes
 * off its front. The back end knows devices by serial, so calls that reach a device first look the
 * serial up by handle.
 */
#include "ftd2xx/ftd2xx.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "D2xxCall.h"
#include "HandleTable.h"
#include "clock/Clock.h"
#include "ftd2xx/D2xxBackend.h"

using twqz::ftd2xx::call;
using twqz::ftd2xx::copyText;
using twqz::ftd2xx::D2xxBackend;
using twqz::ftd2xx::HandleTable;
using twqz::ftd2xx::key;
using twqz::ftd2xx::onHandle;
using twqz::ftd2xx::OpenDevice;

namespace {
// How long a read of a real converter waits between looks at what has come in.
constexpr double kReadPollMs = 1.0;
} // namespace

extern "C" {

FT_STATUS FT_ListDevices(PVOID arg1, PVOID, DWORD flags)
{
    return call("FT_ListDevices", std::to_string(flags), [&](D2xxBackend& b) -> FT_STATUS {
        if (flags != FT_LIST_NUMBER_ONLY || !arg1)
            return FT_INVALID_PARAMETER;
        *static_cast<DWORD*>(arg1) = static_cast<DWORD>(b.devices().size());
        return FT_OK;
    });
}

FT_STATUS FT_Open(int deviceNumber, FT_HANDLE* handle)
{
    return call("FT_Open", std::to_string(deviceNumber), [&](D2xxBackend& b) -> FT_STATUS {
        if (!handle)
            return FT_INVALID_PARAMETER;
        *handle = nullptr;
        auto devices = b.devices();
        // The index counts in the list fetched just now, so plugging or unplugging a device
        // between two calls can shift what a number means.
        if (deviceNumber < 0 || static_cast<std::size_t>(deviceNumber) >= devices.size())
            return FT_DEVICE_NOT_FOUND;
        const auto& device = devices[static_cast<std::size_t>(deviceNumber)];
        // The order matters: b.open() comes last, so a device that is claimed elsewhere or already
        // has a handle here is refused without being opened again.
        if (device.openElsewhere || HandleTable::instance().find(device.serial) || !b.open(device.serial))
            return FT_DEVICE_NOT_OPENED;
        std::uintptr_t h = HandleTable::instance().open(device.serial);
        // No handle came out of the table, so the device opened just above is given back;
        // otherwise it would stay claimed with no handle to close it by.
        if (!h) {
            b.close(device.serial);
            return FT_DEVICE_NOT_OPENED;
        }
        *handle = reinterpret_cast<FT_HANDLE>(h);
        return FT_OK;
    });
}

FT_STATUS FT_Close(FT_HANDLE handle)
{
    // An injected fault skips the body, so the handle then stays open.
    return call("FT_Close", "", [&](D2xxBackend& b) -> FT_STATUS { return twqz::ftd2xx::closeHandle(b, handle); });
}

FT_STATUS FT_SetBaudRate(FT_HANDLE handle, DWORD baudRate)
{
    return call("FT_SetBaudRate", std::to_string(baudRate), [&](D2xxBackend&) -> FT_STATUS {
        // Both ends, 300 and 3000000, are accepted. The rate is checked before the handle, so a
        // bad rate on a bad handle reports the rate.
        if (baudRate < 300 || baudRate > 3000000)
            return FT_INVALID_BAUD_RATE;
        return onHandle(handle, [&](OpenDevice& d) { d.baudRate = baudRate; });
    });
}

FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, uint8_t wordLength, uint8_t stopBits, uint8_t parity)
{
    const std::string args = std::to_string(wordLength) + " " + std::to_string(stopBits) + " " + std::to_string(parity);
    return call("FT_SetDataCharacteristics", args, [&](D2xxBackend&) -> FT_STATUS {
        // Stop bits are the library's codes, not a count: 0 means one and 2 means two, while 1 is
        // refused. Parity is unsigned, so the upper bound alone limits it to 0 to 4.
        if ((wordLength != FT_BITS_7 && wordLength != FT_BITS_8) ||
            (stopBits != FT_STOP_BITS_1 && stopBits != FT_STOP_BITS_2) || parity > FT_PARITY_SPACE)
            return FT_INVALID_PARAMETER;
        return onHandle(handle, [&](OpenDevice& d) {
            d.wordLength = wordLength;
            d.stopBits = stopBits;
            d.parity = parity;
        });
    });
}

FT_STATUS FT_Purge(FT_HANDLE handle, DWORD mask)
{
    return call("FT_Purge", std::to_string(mask), [&](D2xxBackend&) -> FT_STATUS {
        // Refuses an empty mask and any bit beyond the two known ones: 3 passes, while 5 leaves
        // bit 4 over and fails. FT_PURGE_TX alone succeeds and leaves the received queue as it is.
        if (mask == 0 || (mask & ~DWORD(FT_PURGE_RX | FT_PURGE_TX)))
            return FT_INVALID_PARAMETER;
        return onHandle(handle, [&](OpenDevice& d) {
            if (mask & FT_PURGE_RX)
                d.received.clear();
        });
    });
}

FT_STATUS FT_SetTimeouts(FT_HANDLE handle, DWORD readTimeoutMs, DWORD writeTimeoutMs)
{
    const std::string args = std::to_string(readTimeoutMs) + " " + std::to_string(writeTimeoutMs);
    return call("FT_SetTimeouts", args, [&](D2xxBackend&) -> FT_STATUS {
        // FT_Read copies the read time-out when it starts, so a new value applies from the next
        // read on.
        return onHandle(handle, [&](OpenDevice& d) {
            d.readTimeoutMs = readTimeoutMs;
            d.writeTimeoutMs = writeTimeoutMs;
        });
    });
}

FT_STATUS FT_GetDeviceInfo(FT_HANDLE handle, FT_DEVICE* type, LPDWORD id, PCHAR serialNumber, PCHAR description, LPVOID)
{
    return call("FT_GetDeviceInfo", "", [&](D2xxBackend& b) -> FT_STATUS {
        std::string serial;
        if (onHandle(handle, [&](OpenDevice& d) { serial = d.serial; }) != FT_OK)
            return FT_INVALID_HANDLE;
        // The details come from a fresh device list, matched by serial, as the lookup above takes
        // only the serial from the handle's entry.
        for (const auto& d : b.devices())
            if (d.serial == serial) {
                if (type)
                    *type = d.type;
                if (id)
                    *id = d.id;
                // The sizes include the terminating NUL, so a serial of 20 characters is cut to
                // 15.
                copyText(serialNumber, 16, d.serial);
                copyText(description, 64, d.description);
                return FT_OK;
            }
        return FT_DEVICE_NOT_FOUND; // unplugged since it was opened
    });
}

FT_STATUS FT_Write(FT_HANDLE handle, LPVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten)
{
    std::string bytes;
    if (buffer)
        bytes.assign(static_cast<const char*>(buffer), bytesToWrite);
    // Cleared before the call runs, so the caller sees 0 when a fault is injected or the back end
    // throws.
    if (bytesWritten)
        *bytesWritten = 0;
    return call("FT_Write", bytes, [&](D2xxBackend& b) -> FT_STATUS {
        if (!buffer || !bytesWritten)
            return FT_INVALID_PARAMETER;
        std::string serial;
        if (onHandle(handle, [&](OpenDevice& d) { serial = d.serial; }) != FT_OK)
            return FT_INVALID_HANDLE;
        // The count is what the back end took and may be below bytesToWrite with the status still
        // FT_OK; callers have to compare the two.
        std::string reply;
        *bytesWritten = static_cast<DWORD>(b.write(serial, bytes, &reply)); // a device that is gone throws

        // The handle is looked up again because it may have been closed during the write; the
        // reply is then dropped and FT_INVALID_HANDLE returned.
        return onHandle(handle, [&](OpenDevice& d) { d.received += reply; });
    });
}

FT_STATUS FT_Read(FT_HANDLE handle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesReturned)
{
    if (bytesReturned)
        *bytesReturned = 0;
    return call("FT_Read", std::to_string(bytesToRead), [&](D2xxBackend& b) -> FT_STATUS {
        if (!buffer || !bytesReturned)
            return FT_INVALID_PARAMETER;
        std::string serial;
        std::size_t waiting = 0;
        std::uint32_t timeoutMs = 0;
        if (onHandle(handle, [&](OpenDevice& d) {
                serial = d.serial;
                timeoutMs = d.readTimeoutMs;
            }) != FT_OK)
            return FT_INVALID_HANDLE;
        // Bytes that arrived since the last look join the queue before its length decides whether
        // to wait at all.
        waiting = twqz::ftd2xx::collect(b, handle, serial);
        bool present = false;
        for (const auto& d : b.devices())
            present = present || d.serial == serial;
        // A device that is gone fails the read even when bytes are queued; they stay in the queue.
        if (!present)
            return FT_IO_ERROR;
        if (waiting < bytesToRead && b.answersInFlight()) {
            // A real converter: the answer comes in while it is read; look again until it is whole or the time is up.
            const double deadline = twqz::clock::monotonicMs() + timeoutMs;
            // With a time-out of 0 the loop never runs and the read returns what is queued. A
            // stopping clock also ends the wait early, which still counts as success.
            while (waiting < bytesToRead && twqz::clock::monotonicMs() < deadline && !twqz::clock::stopping()) {
                twqz::clock::wait(kReadPollMs);
                waiting = twqz::ftd2xx::collect(b, handle, serial);
            }
        } else if (waiting < bytesToRead) {
            // The devices beneath answer as they are written to: what is not there now does not come.
            twqz::clock::wait(timeoutMs);
            twqz::ftd2xx::collect(b, handle, serial);
        }
        // Takes at most what is there and leaves the rest for the next read: asked for 8 with 3
        // queued it returns 3 and FT_OK, asked for 2 it leaves 1.
        return onHandle(handle, [&](OpenDevice& d) {
            std::size_t n = std::min<std::size_t>(bytesToRead, d.received.size());
            std::memcpy(buffer, d.received.data(), n);
            d.received.erase(0, n);
            *bytesReturned = static_cast<DWORD>(n);
        });
    });
}

} // extern "C"
