#include "osa/SimScriptHost.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "AcrobatStandIn.h"
#include "PhotoshopStandIn.h"
#include "ScriptParser.h"

namespace twqz::osa {

namespace fs = std::filesystem;

namespace {

const char* const kSystemEvents = "System Events";

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string defaultFolder()
{
    const char* env = std::getenv("TWQZ_APPLICATIONS_DIR");
    return env && *env ? env : "/Applications";
}

std::string versionOf(const std::string& bundle)
{
    // A missing file and an empty first line both give "1.0".
    std::ifstream in(bundle + "/Contents/version");
    std::string line;
    if (in && std::getline(in, line) && !line.empty())
        return line;
    return "1.0";
}

} // namespace

SimScriptHost::SimScriptHost() : SimScriptHost(defaultFolder()) {}

SimScriptHost::SimScriptHost(std::string applicationsFolder) : folder_(std::move(applicationsFolder)) {}

SimScriptHost::~SimScriptHost() = default;

std::string SimScriptHost::applicationsFolder()
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    return folder_;
}

std::string SimScriptHost::bundleOf(const std::string& name) const
{
    // The name has to be a single path component; a slash could lead out of the folder.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return {};
    const std::string bundle = name + ".app";
    std::error_code ec;
    if (fs::is_directory(fs::path(folder_) / bundle, ec))
        return (fs::path(folder_) / bundle).string();
    // Otherwise looks one level down, for a bundle inside a subfolder. Directory order is
    // unspecified, so the sort makes the choice repeatable when several match. The overloads with
    // ec turn a missing folder into no match instead of an exception.
    std::vector<fs::path> subs;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && fs::is_directory(it->path() / bundle, ec))
            subs.push_back(it->path() / bundle);
    std::sort(subs.begin(), subs.end());
    return subs.empty() ? std::string() : subs.front().string();
}

StandInApplication* SimScriptHost::runningLocked(const std::string& name)
{
    for (auto& app : running_)
        if (app->name() == name)
            return app.get();
    return nullptr;
}

StandInApplication* SimScriptHost::startLocked(const std::string& name)
{
    // At most one instance runs per name, so its state carries over from one script to the next
    // until it quits.
    if (StandInApplication* app = runningLocked(name))
        return app;
    const std::string bundle = bundleOf(name);
    if (bundle.empty())
        return nullptr;
    const std::string version = versionOf(bundle);
    std::unique_ptr<StandInApplication> app;
    if (startsWith(name, "Adobe Acrobat"))
        app = std::make_unique<AcrobatStandIn>(name, bundle, version, pageColours_);
    else if (startsWith(name, "Adobe Photoshop"))
        app = std::make_unique<PhotoshopStandIn>(name, bundle, version);
    else
        app = std::make_unique<StandInApplication>(name, bundle, version);
    // The vector holds pointers, so its growth does not move the applications; a returned pointer
    // lasts until the application quits.
    running_.push_back(std::move(app));
    return running_.back().get();
}

bool SimScriptHost::startApplication(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    return startLocked(name) != nullptr;
}

bool SimScriptHost::compile(const std::string& source) { return ScriptParser::parse(source).has_value(); }

RunResult SimScriptHost::run(const std::string& source)
{
    const auto statements = ScriptParser::parse(source);
    // A syntax error ends here, before anything runs or enters the transcript. A script that fails
    // later is recorded, and what it did up to then stays done.
    if (!statements)
        return {};
    std::lock_guard<std::recursive_mutex> g(mutex_);
    transcript_.push_back(source);
    // Gathered by the jsSource statements outside tell blocks for a later do javascript; each run
    // starts with it empty.
    std::string javaScript;
    for (const ScriptStatement& s : *statements) {
        const auto& a = s.args;
        if (s.application.empty()) {
            if (s.op == "return")
                return {true, Descriptor::integer(static_cast<std::int32_t>(a[0].number))};
            if (s.op == "setJavaScript") {
                javaScript = a[0].text;
            } else if (s.op == "appendJavaScript") {
                javaScript += a[0].text;
            } else if (s.op == "quitApplication") {
                running_.erase(std::remove_if(running_.begin(), running_.end(),
                                              [&](const auto& app) { return app->name() == a[0].text; }),
                               running_.end());
            } else if (s.op == "activateApplication") {
                if (!startLocked(a[0].text))
                    return {};
            } else {
                return {};
            }
            continue;
        }
        if (s.application == kSystemEvents) {
            if (s.op != "processExists")
                return {};
            // Answered from running_ without starting anything. If the application isn't running
            // the script goes on, so a "return 0" after the tell block would give the answer.
            if (runningLocked(a[0].text))
                return {true, Descriptor::integer(1)};
            continue;
        }
        // Even a query such as count starts the application. An empty tell block yields no
        // statement and so starts nothing.
        StandInApplication* app = startLocked(s.application);
        if (!app)
            return {};
        std::optional<Descriptor> returned;
        if (!app->perform(s, javaScript, returned))
            return {};
        // A value ends the script at once; otherwise the next statement runs.
        if (returned)
            return {true, *returned};
    }
    return {true, {}};
}

std::vector<RunningApplication> SimScriptHost::runningApplications()
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    std::vector<RunningApplication> out;
    for (const auto& app : running_)
        out.push_back({app->name(), app->bundlePath()});
    return out;
}

void SimScriptHost::setPageColours(const std::string& posixPath, std::vector<appkit::RGB> pages)
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    pageColours_[posixPath] = std::move(pages);
}

std::vector<std::string> SimScriptHost::transcript()
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    return transcript_;
}

void SimScriptHost::clearTranscript()
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    transcript_.clear();
}

std::vector<std::string> SimScriptHost::documents(const std::string& application)
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    const StandInApplication* app = runningLocked(application);
    // An empty list can mean that the application isn't running or that it has no documents.
    return app ? app->documents() : std::vector<std::string>{};
}

std::string SimScriptHost::softProofProfile(const std::string& application)
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    // The cast gives null for an application that isn't running and for one of another type, so
    // one test covers both.
    const auto* editor = dynamic_cast<const PhotoshopStandIn*>(runningLocked(application));
    return editor ? editor->softProofProfile() : std::string();
}

} // namespace twqz::osa
