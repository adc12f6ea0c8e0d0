/*
 * Ties a test world to the DxCtrl functions: a change of world calls DxCtrlRelease(), and the
 * install functions then search with DxCtrlFind(), which prepare() leaves out.
 */
#include "testworld/SimWorld.h"

#include "dxc/DxCtrl.h"
#include "sim/SimClock.h"
#include "sim/World.h"

namespace twqz_test {

SimWorld::SimWorld(std::string root) : TestWorld(std::move(root)) {}

// Runs before the base destructor, so DxCtrl is released while the folder and environment are
// still there.
SimWorld::~SimWorld() { DxCtrlRelease(); }

std::shared_ptr<twqz::sim::World> SimWorld::install(const twqz_test::WorldBuilder& world)
{
    return install(world.xml());
}

std::shared_ptr<twqz::sim::World> SimWorld::install(const std::string& xml)
{
    TestWorld::install(xml);
    findMonitors();
    return world();
}

std::shared_ptr<twqz::sim::World> SimWorld::prepare(const twqz_test::WorldBuilder& world)
{
    return TestWorld::install(world);
}

std::shared_ptr<twqz::sim::World> SimWorld::prepare(const std::string& xml) { return TestWorld::install(xml); }

std::shared_ptr<twqz::sim::World> SimWorld::installAt(const std::string& folder, const std::string& xml)
{
    TestWorld::installAt(folder, xml);
    findMonitors();
    return world();
}

void SimWorld::worldChanged() { DxCtrlRelease(); }

void SimWorld::findMonitors()
{
    DxCtrlFind(nullptr, 0);
    // Drops the waits of the search, so a test counts only its own.
    world()->clock().clearWaits();
}

} // namespace twqz_test
