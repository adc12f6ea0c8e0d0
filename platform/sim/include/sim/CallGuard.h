// One exported call of a stand-in over the world: fault injection, SimError to result code, journal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "sim/Hooks.h"
#include "sim/SimError.h"
#include "sim/SimResultCodes.h"
#include "sim/World.h"

namespace twqz::sim {

class CallGuard {
public:
    // A feature the model lacks is a plain failure too: callers take the timed-out and
    // invalid-connection codes as success, so those codes never stand for a real failure.
    static std::int32_t codeFor(SimError::Kind kind)
    {
        return kind == SimError::Kind::BadArgument ? kBadArgument : kFailure;
    }

    // Runs `body(world)` for the exported function `function`: a fault injected for this call is
    // answered without running it; a SimError becomes its result code; the call is journaled.
    // `body` returns the result code, or nothing for 0. Other exceptions pass through.
    template <typename Body>
    static std::int32_t run(const char* function, const std::string& args, Body&& body)
    {
        std::int32_t code = kOk;
        std::shared_ptr<World> world;
        try {
            world = World::current();
            if (std::optional<std::int32_t> fault = world->hooks().enter(function)) {
                code = *fault;
            } else if constexpr (std::is_void_v<decltype(body(*world))>) {
                body(*world);
            } else {
                code = static_cast<std::int32_t>(body(*world));
            }
        } catch (const SimError& e) {
            code = codeFor(e.kind());
        }
        if (world) {
            try {
                world->hooks().record(function, args, code);
            } catch (const SimError&) {
                // The journal is a test aid; a full disk must not change the call's answer.
            }
        }
        return code;
    }
};

} // namespace twqz::sim
