// One exported call of the measurement libraries: the world's hooks, and exceptions to result codes.
#pragma once

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "meterfix/MeterError.h"
#include "sim/CallGuard.h"
#include "sim/SimResultCodes.h"

namespace twqz::meterfix {

class MeterCall {
public:
    // Runs `body(world)` under the world's journal and fault injection. A MeterError answers its
    // code; a SimError its kind's code, except that "unsupported" stays a plain failure here
    // (callers of these libraries take the invalid-connection code as success); anything else is a failure.
    template <typename Body>
    static std::int32_t run(const char* function, const std::string& args, Body&& body)
    {
        return sim::CallGuard::run(function, args, [&](sim::World& w) -> std::int32_t {
            try {
                if constexpr (std::is_void_v<decltype(body(w))>) {
                    body(w);
                    return sim::kOk;
                } else {
                    return static_cast<std::int32_t>(body(w));
                }
            } catch (const MeterError& e) {
                return e.code();
            } catch (const sim::SimError& e) {
                return e.kind() == sim::SimError::Kind::BadArgument ? sim::kBadArgument : sim::kFailure;
            } catch (const std::exception&) {
                return sim::kFailure;
            }
        });
    }

    static void require(bool condition, const char* what)
    {
        if (!condition)
            throw MeterError(sim::kBadArgument, what);
    }
};

} // namespace twqz::meterfix
