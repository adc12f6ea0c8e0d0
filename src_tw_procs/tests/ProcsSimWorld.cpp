#include "tests/ProcsSimWorld.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dxc/DxCtrl.h"
#include "sim/DefaultWorld.h"
#include "sim/SimClock.h"
#include "sim/World.h"

namespace procs_test {

ProcsSimWorld::ProcsSimWorld(std::string root) : root_(std::move(root)) {}

ProcsSimWorld::~ProcsSimWorld()
{
    DxCtrlRelease();
    // Put back in the reverse order of setting.
    while (!env_.empty())
        env_.pop_back();
}

std::string ProcsSimWorld::nextFolder()
{
    // A folder no world has used yet, so no store of an earlier world is taken over.
    std::string folder;
    do {
        ++worlds_;
        folder = root_ + "/sim" + (worlds_ == 1 ? std::string() : std::to_string(worlds_));
    } while (std::filesystem::exists(folder));
    return folder;
}

std::shared_ptr<twqz::sim::World> ProcsSimWorld::install(const std::string& xml)
{
    return installAt(nextFolder(), xml);
}

std::shared_ptr<twqz::sim::World> ProcsSimWorld::prepare(const std::string& xml)
{
    const std::string folder = nextFolder();
    twqz::sim::World::install(folder, xml);
    use(folder);
    world()->clock().clearWaits();
    return world();
}

std::shared_ptr<twqz::sim::World> ProcsSimWorld::installAt(const std::string& folder, const std::string& xml)
{
    twqz::sim::World::install(folder, xml);
    use(folder);
    findMonitors();
    return world();
}

void ProcsSimWorld::use(const std::string& folder)
{
    folder_ = folder;
    setEnv("TWQZ_SIM_DIR", folder);
    DxCtrlRelease();
}

void ProcsSimWorld::findMonitors()
{
    DxCtrlFind(nullptr, 0);
    world()->clock().clearWaits();
}

std::string ProcsSimWorld::setFolder(const std::string& variable, const std::string& sub)
{
    const std::string folder = root_ + "/" + sub;
    std::filesystem::create_directories(folder);
    setEnv(variable, folder);
    return folder;
}

void ProcsSimWorld::setFolders(const std::vector<std::pair<std::string, std::string>>& folders)
{
    for (const auto& [variable, sub] : folders)
        setFolder(variable, sub);
}

void ProcsSimWorld::setEnvs(const std::vector<std::pair<std::string, std::string>>& values)
{
    for (const auto& [variable, value] : values)
        setEnv(variable, value);
}

void ProcsSimWorld::setEnv(const std::string& variable, const std::string& value)
{
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == variable) {
            // Put back before setting again, or the old value would come back later.
            env_[i].reset();
            env_[i] = std::make_unique<twqz_test::ScopedEnv>(variable, value);
            return;
        }
    names_.push_back(variable);
    env_.push_back(std::make_unique<twqz_test::ScopedEnv>(variable, value));
}

std::shared_ptr<twqz::sim::World> ProcsSimWorld::world() const { return twqz::sim::World::current(); }

std::vector<double> ProcsSimWorld::takeWaits()
{
    auto& clock = world()->clock();
    std::vector<double> w = clock.waits();
    clock.clearWaits();
    return w;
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

std::string ProcsSimWorld::defaultWorldInVirtualTime()
{
    return replaced(twqz::sim::DefaultWorld::xml(), R"(<time scale="1")", R"(<time scale="0")");
}

std::string ProcsSimWorld::referenceSensor(int display, const std::string& name, const std::string& attributes)
{
    return "<sensor serial=\"SIM000001\" name=\"" + name + "\" device=\"1\" display=\"" + std::to_string(display) +
           "\" plugged=\"1\"" + (attributes.empty() ? "" : " " + attributes) + "/>\n";
}

std::string ProcsSimWorld::display(int id, long x, int width, int height, bool main, int gammaSize)
{
    return "<display id=\"" + std::to_string(id) + "\" x=\"" + std::to_string(x) + "\" y=\"0\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" gammaSize=\"" +
           std::to_string(gammaSize) + "\"" + (main ? " main=\"1\"" : "") + "/>\n";
}

} // namespace procs_test
