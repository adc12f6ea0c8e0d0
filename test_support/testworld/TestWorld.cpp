/*
 * Gives a test its own simulated world in a folder below one root and points TWQZ_SIM_DIR at it.
 * The install functions end in installAt(), which installs the world, switches to its folder and
 * clears the waits. Environment changes pass through setEnv(), whose guards put the old values
 * back when the object goes.
 */
#include "testworld/TestWorld.h"

#include <filesystem>

#include "sim/SimClock.h"
#include "sim/World.h"

namespace twqz_test {

// root_ is read from dir_, so dir_ has to be declared first in the class.
TestWorld::TestWorld() : dir_(std::make_unique<TempDir>()), root_(dir_->path()) {}

TestWorld::TestWorld(std::string root) : root_(std::move(root)) {}

TestWorld::~TestWorld()
{
    // Put back in the reverse order of setting, before the folder goes.
    while (!env_.empty())
        env_.pop_back();
}

std::string TestWorld::nextFolder()
{
    // A folder no world has used yet, so no store of an earlier world is taken over.
    std::string folder;
    do {
        ++worlds_;
        // Gives sim, then sim2, sim3 and so on.
        folder = root_ + "/sim" + (worlds_ == 1 ? std::string() : std::to_string(worlds_));
    } while (std::filesystem::exists(folder));
    return folder;
}

std::shared_ptr<twqz::sim::World> TestWorld::install(const WorldBuilder& world) { return install(world.xml()); }

std::shared_ptr<twqz::sim::World> TestWorld::install(const std::string& xml) { return installAt(nextFolder(), xml); }

std::shared_ptr<twqz::sim::World> TestWorld::installAt(const std::string& folder, const std::string& xml)
{
    twqz::sim::World::install(folder, xml);
    use(folder);
    world()->clock().clearWaits();
    return world();
}

void TestWorld::use(const std::string& folder)
{
    folder_ = folder;
    // The variable is set before worldChanged(), so whatever reacts there already sees the new
    // folder.
    setEnv("TWQZ_SIM_DIR", folder);
    worldChanged();
}

std::string TestWorld::useFresh()
{
    // Only picks a folder and switches to it; no world is installed.
    const std::string folder = nextFolder();
    use(folder);
    return folder;
}

std::string TestWorld::setFolder(const std::string& variable, const std::string& sub)
{
    const std::string folder = root_ + "/" + sub;
    std::filesystem::create_directories(folder);
    setEnv(variable, folder);
    return folder;
}

void TestWorld::setFolders(const std::vector<std::pair<std::string, std::string>>& folders)
{
    for (const auto& [variable, sub] : folders)
        setFolder(variable, sub);
}

void TestWorld::setEnvs(const std::vector<std::pair<std::string, std::string>>& values)
{
    for (const auto& [variable, value] : values)
        setEnv(variable, value);
}

void TestWorld::setEnv(const std::string& variable, const std::string& value)
{
    // names_ and env_ run in step, the guard for a name at the same index.
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == variable) {
            // Put back before setting again, or the old value would come back later.
            env_[i].reset();
            env_[i] = std::make_unique<ScopedEnv>(variable, value);
            return;
        }
    names_.push_back(variable);
    env_.push_back(std::make_unique<ScopedEnv>(variable, value));
}

std::shared_ptr<twqz::sim::World> TestWorld::world() const { return twqz::sim::World::current(); }

std::vector<double> TestWorld::takeWaits()
{
    auto& clock = world()->clock();
    // A copy, so clearing the clock leaves the result whole.
    std::vector<double> w = clock.waits();
    clock.clearWaits();
    return w;
}

} // namespace twqz_test
