// A private simulated world for the plug-in's tests: world folders, folder variables, monitors found afresh, virtual
// time.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/SimJournal.h"
#include "twqz_test/ScopedEnv.h"

namespace twqz::sim {
class World;
}

namespace procs_test {

// Lives inside a test's private folder (root) and must go before it: the monitors are released and
// every variable it set is put back when it goes.
class ProcsSimWorld {
public:
    explicit ProcsSimWorld(std::string root);
    ~ProcsSimWorld();
    ProcsSimWorld(const ProcsSimWorld&) = delete;
    ProcsSimWorld& operator=(const ProcsSimWorld&) = delete;

    // Writes xml as a fresh world folder below root ("sim", else the first free of "sim2", "sim3", ...),
    // points TWQZ_SIM_DIR at it, finds the monitors again and forgets the clock's waits.
    std::shared_ptr<twqz::sim::World> install(const std::string& xml);
    // The same with a world folder of the test's own.
    std::shared_ptr<twqz::sim::World> installAt(const std::string& folder, const std::string& xml);
    // The same but for finding the monitors: that happens when the code under test first asks, so
    // no call is journalled or counted against a fault before.
    std::shared_ptr<twqz::sim::World> prepare(const std::string& xml);
    // Points TWQZ_SIM_DIR at folder without writing a world and drops the monitors found so far.
    void use(const std::string& folder);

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
    SimJournal journal() const { return SimJournal(world()); }

    // The clock's waits of this process since the last call (or install).
    std::vector<double> takeWaits();

    // The world file around body (models, displays, monitors, sensors): virtual time, no
    // measurement time, noise seed 1, these <hooks> children.
    static std::string worldXml(const std::string& body, const std::string& hooks = "", bool journal = false);
    // xml with the first from replaced by to; fails the test when there is no from.
    static std::string replaced(std::string xml, const std::string& from, const std::string& to);
    // xml with text put before the first marker; fails the test when there is no marker.
    static std::string inserted(std::string xml, const std::string& marker, const std::string& text);
    // The default world in virtual time.
    static std::string defaultWorldInVirtualTime();
    // The world file's line of the reference colorimeter on a display, with any further attributes.
    static std::string referenceSensor(int display, const std::string& name = "Reference Colorimeter",
                                       const std::string& attributes = "");
    // The world file's line of a display at (x, 0).
    static std::string display(int id, long x, int width, int height, bool main = false, int gammaSize = 1024);

private:
    std::string nextFolder();
    void findMonitors();

    std::string root_;
    std::string folder_;
    int worlds_ = 0;
    std::vector<std::unique_ptr<twqz_test::ScopedEnv>> env_;
    std::vector<std::string> names_;
};

} // namespace procs_test
