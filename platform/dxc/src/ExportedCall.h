// Runs one exported function: fault injection, monitor lookup, exceptions to result codes, journal.
#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>

#include "CallContext.h"
#include "dxc/DxCtrl.h"

namespace twqz::dxc {

class ExportedCall {
public:
    // How a call that answers a value (a truth, a count, a handle) answers a failure.
    struct ValueAnswer {
        std::int64_t onFailure = 0;
        bool faultIsValue = true; // an injected fault code is the answer (else onFailure)
        bool handle = false;      // the value is a handle: the journal shows 0 for one
    };

    // A call that answers a result code. `body` returns void (success) or a code.
    template <typename Body>
    static std::int32_t code(const char* function, const char* s, const char* p, Body&& body)
    {
        return static_cast<std::int32_t>(run(function, s, p, true, wrap(std::forward<Body>(body)), nullptr));
    }
    // The same with the written values shown in the journal after the monitor.
    template <typename Body>
    static std::int32_t codeShowing(const char* function, const char* s, const char* p, const std::string& detail,
                                    Body&& body)
    {
        return static_cast<std::int32_t>(run(function, s, p, true, wrap(std::forward<Body>(body)), nullptr, detail));
    }
    // The same for library-wide calls (no monitor).
    template <typename Body>
    static std::int32_t codeNoMonitor(const char* function, Body&& body)
    {
        return static_cast<std::int32_t>(
            run(function, nullptr, nullptr, false, wrap(std::forward<Body>(body)), nullptr));
    }
    // A call that answers a value; `body` returns it.
    template <typename Body>
    static std::int64_t value(const char* function, const char* s, const char* p, ValueAnswer answer, Body&& body)
    {
        return run(
            function, s, p, true, [&](CallContext& c) -> std::int64_t { return static_cast<std::int64_t>(body(c)); },
            &answer);
    }
    template <typename Body>
    static std::int64_t valueNoMonitor(const char* function, ValueAnswer answer, Body&& body)
    {
        return run(
            function, nullptr, nullptr, false,
            [&](CallContext& c) -> std::int64_t { return static_cast<std::int64_t>(body(c)); }, &answer);
    }

    // Support query: 1 when `pred` holds, 0 when not or when the monitor cannot be reached.
    template <typename Pred>
    static int supported(const char* function, const char* s, const char* p, Pred&& pred)
    {
        return static_cast<int>(value(function, s, p, {0, true}, [&](CallContext& c) { return pred(c) ? 1 : 0; }));
    }

    // Values as the journal shows them.
    template <typename... T>
    static std::string show(const T&... values)
    {
        std::ostringstream o;
        o.precision(10);
        ((o << (o.tellp() > 0 ? " " : "") << +values), ...);
        return o.str();
    }

private:
    template <typename Body>
    static std::function<std::int64_t(CallContext&)> wrap(Body&& body)
    {
        return [b = std::forward<Body>(body)](CallContext& c) mutable -> std::int64_t {
            if constexpr (std::is_void_v<decltype(b(c))>) {
                b(c);
                return DXC_OK;
            } else {
                return static_cast<std::int64_t>(b(c));
            }
        };
    }

    static std::int64_t run(const char* function, const char* s, const char* p, bool perMonitor,
                            const std::function<std::int64_t(CallContext&)>& body, const ValueAnswer* answer,
                            const std::string& detail = "");
};

} // namespace twqz::dxc
