#include "tests/ProcsSimWorld.h"

#include <gtest/gtest.h>

#include "dxc/DxCtrl.h"
#include "sim/SimClock.h"
#include "sim/World.h"

namespace procs_test {

ProcsSimWorld::ProcsSimWorld(std::string root) : TestWorld(std::move(root)) {}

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
    DxCtrlFind(nullptr, 0);
    world()->clock().clearWaits();
}

std::string ProcsSimWorld::worldXml(const std::string& body, const std::string& hooks, bool journal)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<world version=\"1\">\n"
                      "  <time scale=\"0\" measurementMs=\"0\"/>\n  <noise seed=\"1\"/>\n";
    xml += std::string("  <hooks journal=\"") + (journal ? "1" : "0") + "\">" + hooks + "</hooks>\n";
    return xml + body + "</world>\n";
}

std::string ProcsSimWorld::replaced(std::string xml, const std::string& from, const std::string& to)
{
    const std::size_t at = xml.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        xml.replace(at, from.size(), to);
    return xml;
}

std::string ProcsSimWorld::inserted(std::string xml, const std::string& marker, const std::string& text)
{
    const std::size_t at = xml.find(marker);
    EXPECT_NE(at, std::string::npos) << marker;
    if (at != std::string::npos)
        xml.insert(at, text);
    return xml;
}

std::string ProcsSimWorld::referenceSensor(int display, const std::string& name, const std::string& attributes)
{
    return "<sensor serial=\"SIM000001\" name=\"" + name + "\" device=\"1\" display=\"" + std::to_string(display) +
           "\" plugged=\"1\"" + (attributes.empty() ? "" : " " + attributes) + "/>\n";
}

} // namespace procs_test
