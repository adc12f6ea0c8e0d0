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
        std::int32_t code = MD_OK;
        auto backend = SensorBackend::current();
        try {
            if (std::optional<std::int32_t> fault = backend->fault(function)) {
                code = *fault;
            } else if constexpr (std::is_void_v<decltype(body(*backend))>) {
                body(*backend);
            } else {
                code = static_cast<std::int32_t>(body(*backend));
            }
        } catch (const meterfix::MeterError& e) {
            code = e.code();
        } catch (const std::exception& e) {
            code = backend->errorCode(e);
        }
        try {
            backend->journal(function, args, code);
        } catch (const std::exception&) {
            // The journal is a test aid; a full disk (or none to keep it in) must not change the answer.
        }
        return code;
    }
};

} // namespace twqz::meterhub
