// The library's open handles and the enumeration pointers of connected sensors.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "OpenDevice.h"
#include "meterhub/SensorBackend.h"

namespace twqz::meterhub {

class DeviceTable {
public:
    static DeviceTable& instance();

    // The connected external sensors in the back end's order: (device id, enumeration pointer). A pointer
    // stays the same while its sensor stays connected; a reconnected sensor gets a new one.
    std::vector<std::pair<std::int32_t, void*>> enumerate(SensorBackend& backend);

    // Open handles are numbers, never reused, so a stale handle is refused rather than aliased.
    void* openKind(SensorBackend& backend, std::int32_t deviceId, std::int32_t options);
    void* openEnumerated(SensorBackend& backend, void* device);
    void* openBuiltin(SensorBackend& backend, void* hid);
    void close(void* handle);

    // The open device of a handle; MeterError(failure) when it is not open.
    std::shared_ptr<OpenDevice> get(void* handle);
    // nullptr when it is not open.
    std::shared_ptr<OpenDevice> find(void* handle);

private:
    struct Enumerated {
        std::string serial;
        std::int32_t deviceId = 0;
    };

    // `hid` is the handle a built-in sensor was opened with, null for an external one.
    void* add(SensorBackend& backend, const std::string& serial, std::int32_t options, void* hid);

    std::mutex mutex_;
    std::uint64_t nextHandle_ = 1;
    std::map<std::uintptr_t, std::shared_ptr<OpenDevice>> open_;
    // Present enumeration entries by sensor serial; retired ones are kept so that a stale pointer
    // never points at freed memory.
    std::map<std::string, std::unique_ptr<Enumerated>> present_;
    std::vector<std::unique_ptr<Enumerated>> retired_;
};

} // namespace twqz::meterhub
