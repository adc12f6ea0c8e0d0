// One exported call of the measurement-device library: the back end's fault injection and journal, failures to codes.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>

#include "meterfix/MeterCall.h"
#include "meterhub/MeterHubResultCodes.h"
#include "meterhub/SensorBackend.h"

namespace twqz::meterhub {

class HubCall {
public:
    // Runs `body(backend)` for the exported function `function`: a fault injected for this call is
    // answered without running it; a MeterError answers its code, any other failure the back end's
    // code for it; the call is journaled. `body` returns the result code, or nothing for success.
    template <typename Body>
    static std::int32_t run(const char* function, const std::string& args, Body&& body)
    {
        auto backend = SensorBackend::current();
        return meterfix::MeterCall::guard(*backend, function, args, [&]() -> decltype(auto) { return body(*backend); });
    }
};

} // namespace twqz::meterhub
