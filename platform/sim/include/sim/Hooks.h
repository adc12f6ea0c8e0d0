// Test hooks of the stand-ins, off by default and switched on from the world file: the call journal and fault
// injection.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/WorldConfig.h"

namespace twqz::sim {

class World;

class Hooks {
public:
    explicit Hooks(World& world) : world_(world) {}

    // Counts one call of `function`; when the world file asks to fail this call, its code. A call
    // the world file makes hang or spin returns (with nothing) only once that fault is no longer listed.
    // Calls are counted in this process from the moment the fault list last changed.
    std::optional<std::int32_t> enter(const std::string& function);
    // Appends "function args -> result" to the journal when the journal is on.
    void record(const std::string& function, const std::string& args, std::int32_t result);

    // The journal's lines (all processes), oldest first.
    std::vector<std::string> journal();
    void clearJournal();

private:
    void stall(const FaultSpec& fault);

    World& world_;
    std::mutex mutex_;
    std::vector<FaultSpec> seenFaults_;
    std::map<std::string, long> counts_;
};

} // namespace twqz::sim
