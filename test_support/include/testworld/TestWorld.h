// A test's private simulated world: its folder, TWQZ_SIM_DIR and folder variables, all put back when it goes.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testworld/WorldBuilder.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"

namespace twqz::sim {
class World;
}

namespace twqz_test {

class TestWorld {
public:
    // Below a private folder of its own, removed when it goes.
    TestWorld();
    // Below a test's own folder, which must outlive it.
    explicit TestWorld(std::string root);
    virtual ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    // Writes the world as a fresh folder below root ("sim", else the first free of "sim2", "sim3", ...),
    // points TWQZ_SIM_DIR at it and forgets the clock's waits.
    std::shared_ptr<twqz::sim::World> install(const WorldBuilder& world);
    std::shared_ptr<twqz::sim::World> install(const std::string& xml);
    // The same with a world folder of the test's own.
    std::shared_ptr<twqz::sim::World> installAt(const std::string& folder, const std::string& xml);
    // Points TWQZ_SIM_DIR at folder without writing a world.
    void use(const std::string& folder);
    // Points TWQZ_SIM_DIR at a fresh folder below root, named as install() names it, without writing a world:
    // the world a new user gets, in real time, is made there when first asked for. Answers the folder.
    std::string useFresh();

    // Sets variable to root/sub (created) and answers that folder; a later call for the same
    // variable replaces the earlier value.
    std::string setFolder(const std::string& variable, const std::string& sub);
    // Sets variable to value, as above.
    void setEnv(const std::string& variable, const std::string& value);
    // setFolder() for each pair of variable and folder below root.
    void setFolders(const std::vector<std::pair<std::string, std::string>>& folders);
    // setEnv() for each pair of variable and value.
    void setEnvs(const std::vector<std::pair<std::string, std::string>>& values);

    const std::string& root() const { return root_; }
    // The world folder last installed or used.
    const std::string& folder() const { return folder_; }
    std::shared_ptr<twqz::sim::World> world() const;

    // The clock's waits of this process since the last call (or install).
    std::vector<double> takeWaits();

protected:
    // After TWQZ_SIM_DIR points at another folder.
    virtual void worldChanged() {}

private:
    std::string nextFolder();

    std::unique_ptr<TempDir> dir_;
    std::string root_;
    std::string folder_;
    int worlds_ = 0;
    std::vector<std::unique_ptr<ScopedEnv>> env_;
    std::vector<std::string> names_;
};

} // namespace twqz_test
