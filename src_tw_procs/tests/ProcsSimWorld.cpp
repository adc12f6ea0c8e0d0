/*
 * Puts a simulated world in place and controls when its monitors are searched for. The install
 * functions set the world up through TestWorld and then search, while the prepare functions stop
 * before the search. A change of world and the destructor both release the monitors found so far.
 */
#include "tests/ProcsSimWorld.h"

#include "dxc/DxCtrl.h"
#include "sim/SimClock.h"
#include "sim/World.h"

namespace procs_test {

ProcsSimWorld::ProcsSimWorld(std::string root) : TestWorld(std::move(root)) {}

// Runs before the base destructor, so the monitors go while the TestWorld part still exists.
ProcsSimWorld::~ProcsSimWorld() { DxCtrlRelease(); }

std::shared_ptr<twqz::sim::World> ProcsSimWorld::install(const twqz_test::WorldBuilder& world)
{
    return install(world.xml());
}

std::shared_ptr<twqz::sim::World> ProcsSimWorld::install(const std::string& xml)
{
    TestWorld::install(xml);
    findMonitors();
    return world();
}

std::shared_ptr<twqz::sim::World> ProcsSimWorld::prepare(const twqz_test::WorldBuilder& world)
{
    return TestWorld::install(world);
}

std::shared_ptr<twqz::sim::World> ProcsSimWorld::prepare(const std::string& xml) { return TestWorld::install(xml); }

std::shared_ptr<twqz::sim::World> ProcsSimWorld::installAt(const std::string& folder, const std::string& xml)
{
    TestWorld::installAt(folder, xml);
    findMonitors();
    return world();
}

void ProcsSimWorld::worldChanged() { DxCtrlRelease(); }

void ProcsSimWorld::findMonitors()
{
    // The search must precede the clearing, or waits it causes would be counted as the test's own.
    DxCtrlFind(nullptr, 0);
    world()->clock().clearWaits();
}

} // namespace procs_test
