// The document viewers of a validation test: a private applications folder, the stand-in script host (which can be
// told to fail a script), and a running main loop for the scripts.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "osa/ScriptHost.h"
#include "osa/SimScriptHost.h"

class ViewerStage {
public:
    explicit ViewerStage(const std::string& folder);
    ~ViewerStage();
    ViewerStage(const ViewerStage&) = delete;
    ViewerStage& operator=(const ViewerStage&) = delete;

    // Puts "<folder>/<name>.app" with that version into the applications folder.
    void installApplication(const std::string& folder, const std::string& name, const std::string& version = "1.0");
    // A document file in the test's folder; its path.
    std::string documentFile(const std::string& name);
    // The next `times` scripts whose text holds `fragment` fail without running.
    void failScripts(const std::string& fragment, int times);
    // The scripts run since the last call.
    std::vector<std::string> takeScripts();

    std::string applications() const { return apps_; }
    twqz::osa::SimScriptHost& host() { return *sim_; }

private:
    class FailingHost;

    std::string folder_, apps_;
    std::shared_ptr<twqz::osa::SimScriptHost> sim_;
    std::shared_ptr<FailingHost> host_;
    std::thread loop_;
};
