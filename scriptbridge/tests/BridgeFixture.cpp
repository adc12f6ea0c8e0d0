/*
 * Builds the simulated world, the applications folder and the script host, then starts a thread
 * that runs the main loop. Tests add applications and documents as files and read back the scripts
 * the host ran. Teardown stops the loop before it removes the host.
 */
#include "BridgeFixture.h"

#include <filesystem>
#include <fstream>

#include "appkit/RunLoop.h"
#include "sim/World.h"
#include "ypl/YPL.h"

namespace {

twqz_test::WorldBuilder world()
{
    twqz_test::WorldBuilder b;
    b.model(twqz_test::ModelSpec("RK300", R"(modes="preset" presets="7" width="1920" height="1200" lut8="256")")
                .features("Brightness"));
    b.display(1, 0, 1920, 1200, true);
    b.monitor("30000001", "RK300", 1);
    b.sensor("SIM000001", "Reference", 1, 1, twqz_test::kExactSensor);
    return b;
}

} // namespace

BridgeFixture::BridgeFixture()
{
    world_ = sim_.install(world());
    apps_ = dir_.file("Applications");
    std::filesystem::create_directories(apps_);
    host_ = std::make_shared<twqz::osa::SimScriptHost>(apps_);
    twqz::osa::ScriptHost::install(host_);
    auto& main = twqz::appkit::RunLoop::Main();
    loop_ = std::thread([&main] { main.run(); });
    // A test may hand work to the loop at once, and stop() must not come before run() has begun.
    while (!main.isRunning())
        std::this_thread::yield();
}

BridgeFixture::~BridgeFixture()
{
    // Failed launches leave no controllers behind for the next test.
    YPLAcrobatLaunch(nullptr);
    YPLPhotoshopLaunch(nullptr);
    twqz::appkit::RunLoop::Main().stop();
    // The host goes only after this, when the loop thread can no longer run a script.
    loop_.join();
    twqz::osa::ScriptHost::install(nullptr);
    host_.reset();
}

void BridgeFixture::installApplication(const std::string& folder, const std::string& name, const std::string& version)
{
    // An empty folder puts the bundle directly under the applications folder.
    const std::string contents = apps_ + "/" + (folder.empty() ? "" : folder + "/") + name + ".app/Contents";
    std::filesystem::create_directories(contents);
    std::ofstream(contents + "/version") << version << "\n";
}

std::string BridgeFixture::documentFile(const std::string& name)
{
    const std::string path = dir_.file(name);
    std::ofstream(path) << "%PDF-1.4\n";
    return path;
}

std::vector<std::string> BridgeFixture::takeScripts()
{
    auto scripts = host_->transcript();
    host_->clearTranscript();
    return scripts;
}
