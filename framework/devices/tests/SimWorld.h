// A private simulated world for one test, with the device lists detected in it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "testworld/TestWorld.h"

namespace devices_test {

class SimWorld {
public:
    // The default world (two monitors, one external sensor) unless xml names another.
    explicit SimWorld(const std::string& xml = std::string());

    // simctl with these arguments; fails the test when the command fails.
    static void simctl(const std::vector<std::string>& args);
    // Has the library enumerate once, as it does when it notices a device leave or come.
    static void enumerateOnce();
    // Screens, monitors and sensors detected again, as the frame does at start-up.
    static void detectAll();
    // A fault in the world file: the `call`-th call of `function` from now on answers `code`.
    void addFault(const std::string& function, long call, int code);

    const std::string& folder() const { return sim_.root(); }

private:
    twqz_test::TestWorld sim_;
};

} // namespace devices_test
