// What the D2XX stand-in needs of the devices beneath it; the simulated world's light boxes unless a test installed
// another.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ftd2xx/D2xxDevice.h"
#include "ftd2xx/D2xxLine.h"

namespace twqz::ftd2xx {

class D2xxBackend {
public:
    virtual ~D2xxBackend() = default;

    // Test hooks: a fault injected for the exported function (its status), and the call journal.
    virtual std::optional<std::int32_t> fault(const char* function) = 0;
    virtual void journal(const char* function, const std::string& args, std::int32_t status) = 0;

    // The devices present now, in enumeration order.
    virtual std::vector<D2xxDevice> devices() = 0;
    // Bytes written to the device with that serial; the bytes it sends back. Throws when the device is gone.
    virtual std::string send(const std::string& serial, const std::string& bytes) = 0;

    // A handle on the device is being opened (false: it cannot be) or was closed.
    virtual bool open(const std::string& /*serial*/) { return true; }
    virtual void close(const std::string& /*serial*/) {}
    // Bytes written through a handle; how many the converter took, and into reply what came back at once (by default
    // everything send() answers). Throws when the write fails.
    virtual std::size_t write(const std::string& serial, const std::string& bytes, std::string* reply);
    // Bytes the device sent since the last call, for devices whose answers take time (none by default).
    virtual std::string receive(const std::string& /*serial*/) { return {}; }
    // Whether an answer may still be on its way after the write (a real converter): a read then polls until it has
    // arrived or the read time-out is up. Else what is not there after the write does not come.
    virtual bool answersInFlight() const { return false; }
    // Drops what the device is still sending.
    virtual void purge(const std::string& /*serial*/) {}
    // The handle's line settings changed.
    virtual void setLine(const std::string& /*serial*/, const D2xxLine& /*line*/) {}

    // The process's back end: the simulated light boxes unless a test installed another.
    static std::shared_ptr<D2xxBackend> current();
    // Replaces the process's back end (tests); nullptr brings the simulated light boxes back.
    static void install(std::shared_ptr<D2xxBackend> backend);
};

} // namespace twqz::ftd2xx
