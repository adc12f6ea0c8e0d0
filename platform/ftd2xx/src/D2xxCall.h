// How every exported D2XX call runs: injected faults, the call journal, errors of the back end, open handles.
#pragma once

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "HandleTable.h"
#include "ftd2xx/D2xxBackend.h"
#include "ftd2xx/ftd2xx.h"

namespace twqz::ftd2xx {

inline std::uintptr_t key(FT_HANDLE handle) { return reinterpret_cast<std::uintptr_t>(handle); }

// One exported call: an injected fault answers it unrun; a failing back end is an I/O error; it is journaled.
template <typename Body>
inline FT_STATUS call(const char* function, const std::string& args, Body&& body)
{
    FT_STATUS status = FT_OK;
    std::shared_ptr<D2xxBackend> backend;
    try {
        backend = D2xxBackend::current();
        if (auto fault = backend->fault(function))
            status = static_cast<FT_STATUS>(*fault);
        else
            status = body(*backend);
    } catch (const std::exception&) {
        status = FT_IO_ERROR;
    }
    if (backend) {
        try {
            backend->journal(function, args, static_cast<std::int32_t>(status));
        } catch (const std::exception&) {
            // The journal is a test aid; it must not change the call's answer.
        }
    }
    return status;
}

// Runs f on an open handle's state; FT_INVALID_HANDLE for any other.
template <typename F>
inline FT_STATUS onHandle(FT_HANDLE handle, F f)
{
    return HandleTable::instance().with(key(handle), f) ? FT_OK : FT_INVALID_HANDLE;
}

inline void copyText(char* out, std::size_t size, const std::string& text)
{
    if (!out)
        return;
    std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    std::memset(out + n, 0, size - n);
}

// Adds what the device sent since the last look to the handle's queue; the queue's length.
inline std::size_t collect(D2xxBackend& backend, FT_HANDLE handle, const std::string& serial)
{
    std::string more = backend.receive(serial);
    std::size_t n = 0;
    onHandle(handle, [&](OpenDevice& d) {
        d.received += more;
        n = d.received.size();
    });
    return n;
}

// Forgets the handle and tells the back end the device is free again.
inline FT_STATUS closeHandle(D2xxBackend& backend, FT_HANDLE handle)
{
    std::string serial;
    if (onHandle(handle, [&](OpenDevice& d) { serial = d.serial; }) != FT_OK)
        return FT_INVALID_HANDLE;
    HandleTable::instance().close(key(handle));
    backend.close(serial);
    return FT_OK;
}

} // namespace twqz::ftd2xx
