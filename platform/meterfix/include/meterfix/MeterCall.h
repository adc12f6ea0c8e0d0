// One exported call of the measurement libraries: the back end's hooks, and exceptions to result codes.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "meterfix/CorrectionBackend.h"
#include "meterfix/MeterError.h"
#include "meterfix/MeterResultCodes.h"

namespace twqz::meterfix {

class MeterCall {
public:
    // Runs `body()` for the exported function `function`: a fault injected for this call is answered
    // without running it; a MeterError answers its code, any other failure the back end's code for it
    // (a feature the model lacks stays a plain failure, as callers take the invalid-connection code
    // as success); the call is journaled. `body` returns the result code, or nothing for success.
    template <typename Body>
    static std::int32_t run(const char* function, const std::string& args, Body&& body)
    {
        return guard(*CorrectionBackend::current(), function, args, std::forward<Body>(body));
    }

    // The same over any back end with the test hooks (`fault`, `journal`, `errorCode`).
    template <typename Backend, typename Body>
    static std::int32_t guard(Backend& backend, const char* function, const std::string& args, Body&& body)
    {
        std::int32_t code = MD_OK;
        try {
            if (std::optional<std::int32_t> fault = backend.fault(function)) {
                code = *fault;
            } else if constexpr (std::is_void_v<decltype(body())>) {
                body();
            } else {
                code = static_cast<std::int32_t>(body());
            }
        } catch (const MeterError& e) {
            code = e.code();
        } catch (const std::exception& e) {
            code = backend.errorCode(e);
        }
        try {
            backend.journal(function, args, code);
        } catch (const std::exception&) {
            // The journal is a test aid; a full disk (or none to keep it in) must not change the answer.
        }
        return code;
    }

    static void require(bool condition, const char* what)
    {
        if (!condition)
            throw MeterError(MD_ERR_BAD_ARGUMENT, what);
    }
};

} // namespace twqz::meterfix
