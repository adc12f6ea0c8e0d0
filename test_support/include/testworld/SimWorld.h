// A private simulated world for tests: world folders, folder variables, monitors found afresh, virtual time.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testworld/SimJournal.h"
#include "testworld/TestWorld.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/ScopedEnv.h"

namespace twqz::sim {
class World;
}

namespace twqz_test {

// Lives inside a test's private folder (root) and must go before it: the monitors are released and
// every variable it set is put back when it goes.
class SimWorld : public twqz_test::TestWorld {
public:
    explicit SimWorld(std::string root);
    ~SimWorld() override;

    // Writes the world as a fresh world folder below root ("sim", else the first free of "sim2", "sim3", ...),
    // points TWQZ_SIM_DIR at it, finds the monitors again and forgets the clock's waits.
    std::shared_ptr<twqz::sim::World> install(const twqz_test::WorldBuilder& world);
    std::shared_ptr<twqz::sim::World> install(const std::string& xml);
    // The same with a world folder of the test's own.
    std::shared_ptr<twqz::sim::World> installAt(const std::string& folder, const std::string& xml);
    // The same but for finding the monitors: that happens when the code under test first asks, so
    // no call is journalled or counted against a fault before.
    std::shared_ptr<twqz::sim::World> prepare(const twqz_test::WorldBuilder& world);
    std::shared_ptr<twqz::sim::World> prepare(const std::string& xml);

    SimJournal journal() const { return SimJournal(world()); }

protected:
    // Monitors found in another world are no longer there.
    void worldChanged() override;

private:
    void findMonitors();
};

} // namespace twqz_test
