// The simulated world's call journal read back as calls: who was called, with what, and what came back.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace twqz::sim {
class World;
}

namespace twqz_test {

class SimJournal {
public:
    // One journal line: time and process come first, then these.
    struct Call {
        std::string function, args, result;
    };

    // The journal of the process's current world (TWQZ_SIM_DIR at the time of each read).
    SimJournal() = default;
    explicit SimJournal(std::shared_ptr<twqz::sim::World> world) : world_(std::move(world)) {}

    // The tab-separated fields of one line.
    static std::vector<std::string> fields(const std::string& line);

    // Journal on and empty from here.
    void start();

    // Every call, oldest first.
    std::vector<Call> calls() const;
    // The functions called, oldest first; only those whose names start with prefix when given.
    std::vector<std::string> functions(const std::string& prefix = "") const;
    // "function\targs" of each call, only of functions whose names start with prefix when given.
    std::vector<std::string> withArgs(const std::string& prefix = "") const;
    // "function\targs\tresult" of each call.
    std::vector<std::string> withResults() const;
    // "args\tresult" of each call of one function.
    std::vector<std::string> callsOf(const std::string& function) const;
    // The arguments of each call of one function without their first words (the monitor's serial
    // and product are 2, a sensor handle 1).
    std::vector<std::string> argsOf(const std::string& function, int skipWords = 0) const;
    // The settle waits as they were asked for: waits with no other call between them are one settle
    // (however it was sliced), the readings' own zero waits aside.
    std::vector<double> settles() const;
    // How often function was called (with exactly these arguments when given).
    int count(const std::string& function, const std::string& args = "") const;

    // Whether these calls come in this order from the from-th call on (others may stand between).
    // Each expectation is a function name, optionally a space and the end of its arguments.
    ::testing::AssertionResult inOrder(const std::vector<std::string>& expected, std::size_t from = 0) const;

private:
    std::shared_ptr<twqz::sim::World> world() const;

    std::shared_ptr<twqz::sim::World> world_;
};

} // namespace twqz_test
