/*
 * Gives a test its own applications folder, a simulated script host and a thread that runs the
 * main loop. FailingHost is installed as the process's script host and passes calls on to the
 * simulation, except the runs it was told to fail. Calls made through host() go straight to the
 * simulation, so ordered failures do not affect them.
 */
#include "ViewerStage.h"

#include <filesystem>
#include <fstream>

#include "appkit/RunLoop.h"
#include "ypl/YPL.h"

class ViewerStage::FailingHost : public twqz::osa::ScriptHost {
public:
    explicit FailingHost(std::shared_ptr<twqz::osa::SimScriptHost> sim) : sim_(std::move(sim)) {}

    bool compile(const std::string& source) override { return sim_->compile(source); }
    twqz::osa::RunResult run(const std::string& source) override
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            // A match uses up one failure and returns before the simulation sees the script, so it
            // is missing from takeScripts too.
            if (times_ > 0 && source.find(fragment_) != std::string::npos) {
                --times_;
                return twqz::osa::RunResult{};
            }
        }
        return sim_->run(source);
    }
    std::vector<twqz::osa::RunningApplication> runningApplications() override { return sim_->runningApplications(); }
    std::string applicationsFolder() override { return sim_->applicationsFolder(); }

    void fail(const std::string& fragment, int times)
    {
        // A new order replaces a pending one; only one fragment can be set to fail at a time.
        std::lock_guard<std::mutex> guard(lock_);
        fragment_ = fragment;
        times_ = times;
    }

private:
    std::shared_ptr<twqz::osa::SimScriptHost> sim_;
    std::mutex lock_;
    std::string fragment_;
    int times_ = 0;
};

ViewerStage::ViewerStage(const std::string& folder) : folder_(folder), apps_(folder + "/Applications")
{
    std::filesystem::create_directories(apps_);
    sim_ = std::make_shared<twqz::osa::SimScriptHost>(apps_);
    host_ = std::make_shared<FailingHost>(sim_);
    twqz::osa::ScriptHost::install(host_);
    auto& main = twqz::appkit::RunLoop::Main();
    loop_ = std::thread([&main] { main.run(); });
    // The constructor returns only once the loop runs, so scripts have a running main loop from
    // the first test step.
    while (!main.isRunning())
        std::this_thread::yield();
}

ViewerStage::~ViewerStage()
{
    // Failed launches leave no controllers behind for the next test.
    YPLAcrobatLaunch(nullptr);
    YPLPhotoshopLaunch(nullptr);
    // The launches above still need loop and host, so these go afterwards. The thread must be
    // joined before its member is destroyed, or std::terminate is called.
    twqz::appkit::RunLoop::Main().stop();
    loop_.join();
    twqz::osa::ScriptHost::install(nullptr);
}

void ViewerStage::installApplication(const std::string& folder, const std::string& name, const std::string& version)
{
    const std::string contents = apps_ + "/" + (folder.empty() ? "" : folder + "/") + name + ".app/Contents";
    std::filesystem::create_directories(contents);
    std::ofstream(contents + "/version") << version << "\n";
}

std::string ViewerStage::documentFile(const std::string& name)
{
    const std::string path = folder_ + "/" + name;
    std::ofstream(path) << "%PDF-1.4\n";
    return path;
}

void ViewerStage::failScripts(const std::string& fragment, int times) { host_->fail(fragment, times); }

std::vector<std::string> ViewerStage::takeScripts()
{
    auto scripts = sim_->transcript();
    sim_->clearTranscript();
    return scripts;
}
