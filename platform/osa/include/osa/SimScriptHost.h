// The script host over the simulated displays: System Events and stand-in applications that answer the bridge's
// scripts.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "appkit/WindowTypes.h"
#include "osa/ScriptHost.h"

namespace twqz::osa {

class StandInApplication;

// An application is installed when "<name>.app" is in the applications folder or in one of its
// sub-folders; its version is the first line of "<bundle>/Contents/version" ("1.0" without it).
// A tell block to an installed application starts it. Names beginning "Adobe Acrobat" are the
// document viewer, "Adobe Photoshop" the image editor; other applications only activate, quit
// and tell their version. Documents show in windows on the displays (see the stand-ins).
class SimScriptHost : public ScriptHost {
public:
    // The applications folder is $TWQZ_APPLICATIONS_DIR, else "/Applications".
    SimScriptHost();
    explicit SimScriptHost(std::string applicationsFolder);
    ~SimScriptHost() override;

    bool compile(const std::string& source) override;
    RunResult run(const std::string& source) override;
    std::vector<RunningApplication> runningApplications() override;
    std::string applicationsFolder() override;

    // What a user at the machine does: starts an installed application; false when it is not installed.
    bool startApplication(const std::string& name);
    // The colours of a document file's pages in the viewer (one white page for a file not listed).
    void setPageColours(const std::string& posixPath, std::vector<appkit::RGB> pages);

    // Every script that compiled and ran, as it was sent, oldest first.
    std::vector<std::string> transcript();
    void clearTranscript();
    // The open documents of a running application (the viewer's as file paths), oldest first.
    std::vector<std::string> documents(const std::string& application);
    // The editor's soft-proof profile set last; empty when none or not running.
    std::string softProofProfile(const std::string& application);

private:
    StandInApplication* runningLocked(const std::string& name);
    StandInApplication* startLocked(const std::string& name);
    std::string bundleOf(const std::string& name) const;

    std::recursive_mutex mutex_;
    std::string folder_;
    std::vector<std::unique_ptr<StandInApplication>> running_;
    std::map<std::string, std::vector<appkit::RGB>> pageColours_;
    std::vector<std::string> transcript_;
};

} // namespace twqz::osa
