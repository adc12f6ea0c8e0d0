/*
 * Turns display, session, clock and device events into the OVCFrameCalls it was built with.
 * Startup settles the port, clears leftovers, registers the observers and calls run last; shutdown
 * takes the observers away before it stops the queue and calls terminate. Session switches are
 * passed on at once, while the other handlers put their calls on GlobalQueue::Default(). Those
 * queued jobs hold this, so the object has to outlive the queue's shutdown.
 */
#include "OVCAppDelegate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "appkit/GlobalQueue.h"
#include "appkit/NotificationCenter.h"
#include "appkit/SystemEvents.h"
#include "clock/Clock.h"
#include "tempfile/TemporaryFile.h"
#include "vora/ColorManagement.h"
#include "vora/DetectScreens.h"
#include "vora/Folders.h"

using twqz::appkit::GlobalQueue;
using twqz::appkit::NotificationCenter;
using twqz::appkit::SystemEvents;

OVCAppDelegate::OVCAppDelegate(OVCFrameCalls calls) : calls_(calls) {}

// Only calls_.wait may be left unset, the clock's wait then taking its place; the other calls are
// made without a check and must be set.
void OVCAppDelegate::wait(double ms)
{
    if (calls_.wait)
        calls_.wait(ms);
    else
        twqz::clock::wait(ms);
}

void OVCAppDelegate::parseCommandLine(int argc, const char* const* argv)
{
    if (!argv)
        return;
    // The bound keeps a "-p" in last place from reading past the end. The search goes on while the
    // port is 0, so "-p 0 -p 8080" gives 8080.
    for (int i = 1; i + 1 < argc && initialPort_ == 0; ++i)
        if (argv[i] && argv[i + 1] && std::strcmp(argv[i], "-p") == 0)
            initialPort_ = static_cast<unsigned short>(std::atoi(argv[i + 1]));
}

void OVCAppDelegate::loadSettingFile(const std::string& folder)
{
    std::string path = folder + "/port";
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return;
    int port = 0;
    // Runs after parseCommandLine, so a number in the file replaces the one given with -p. A
    // missing file, or one that does not start with a number, leaves the port as it was.
    if (std::fscanf(file, "%d", &port) == 1)
        initialPort_ = static_cast<unsigned short>(port);
    std::fclose(file);
}

void OVCAppDelegate::avoidBug()
{
    // Asking once for the first display's profile settles the colour-management
    // system before connections ask for it.
    try {
        auto screens = vora::DetectScreens();
        if (screens.size() > 10)
            screens.erase(screens.begin() + 10, screens.end());
        if (!screens.empty()) {
            unsigned long size = 0;
            vora::CMMGetCurrentAppliedProfilePath(screens.front().getDeviceID(), nullptr, &size);
        }
    } catch (const std::exception& e) {
        // A failure is only reported, and startup goes on without the profile having been read.
        std::fprintf(stderr, "cannot read the first display's profile: %s\n", e.what());
    }
}

void OVCAppDelegate::removeStaleProfileTemporaries()
{
    // A profile save killed half-way leaves its temporary beside the profile; no save runs yet.
    for (const std::string& folder : {vora::GetUserICCProfilesDirectory(), vora::GetCommonICCProfilesDirectory()})
        if (!folder.empty())
            twqz::TemporaryFile::removeStale(folder);
}

void OVCAppDelegate::applicationDidFinishLaunching(int argc, const char* const* argv)
{
    parseCommandLine(argc, argv);
    loadSettingFile(vora::GetExecutableDirectory());
    removeStaleProfileTemporaries();
    avoidBug();
    // Comes before the observers are registered, because their handlers queue work here as soon as
    // an event arrives.
    GlobalQueue::Default().reopen();
    // The same function fills both callback places, so deviceChanged is not told which of the two
    // was called. The helper keeps this as its context, so the object must not move or go away
    // before it is unregistered.
    dnhcHandle_ = DNHelperRegisterDeviceNotificationAllDefinedDevices(deviceCallback, deviceCallback, this);
    auto onSession = [this](const std::string& name) { sessionDidSwitchNotification(name); };
    workspaceObservers_[0] =
        NotificationCenter::Workspace().addObserver(twqz::appkit::kSessionDidBecomeActiveNotification, onSession);
    workspaceObservers_[1] =
        NotificationCenter::Workspace().addObserver(twqz::appkit::kSessionDidResignActiveNotification, onSession);
    auto onClock = [this](const std::string& name) { systemClockDidChangeNotification(name); };
    distributedObservers_[0] = NotificationCenter::Distributed().addObserver(twqz::appkit::kClockNotification, onClock);
    distributedObservers_[1] =
        NotificationCenter::Distributed().addObserver(twqz::appkit::kTimeZoneDidChangeNotification, onClock);
    screenObserver_ = SystemEvents::Inst().addScreenObserver([this] { applicationDidChangeScreenParameters(); });
    // The port is 0 when neither the command line nor the file gave one. If run fails, the
    // observers stay registered until applicationWillTerminate.
    if (!calls_.run(true, initialPort_))
        std::fprintf(stderr, "the Flex server did not start\n");
}

// The order matters: event sources go first so that nothing new is queued, then the queue stops so
// that no job calls into the frame after terminate. The clock's stop spans all of it.
void OVCAppDelegate::applicationWillTerminate()
{
    // A re-detection under way does not sit out its settle waits.
    twqz::clock::beginStop();
    DNHelperUnregisterDeviceNotificationAllDefinedDevices(dnhcHandle_);
    dnhcHandle_ = nullptr;
    for (int& id : distributedObservers_) {
        NotificationCenter::Distributed().removeObserver(id);
        id = 0;
    }
    for (int& id : workspaceObservers_) {
        NotificationCenter::Workspace().removeObserver(id);
        id = 0;
    }
    SystemEvents::Inst().removeScreenObserver(screenObserver_);
    screenObserver_ = 0;
    // A re-detection under way finishes; nothing queued after it starts.
    GlobalQueue::Default().shutdown();
    SystemEvents::Inst().detach();
    calls_.terminate();
    twqz::clock::endStop();
}

void OVCAppDelegate::sessionDidSwitchNotification(const std::string& name)
{
    // The observer is registered for two names only, so any other name here is the resigning one.
    if (name == twqz::appkit::kSessionDidBecomeActiveNotification)
        calls_.sessionActivate();
    else
        calls_.sessionDeactivate();
}

void OVCAppDelegate::systemClockDidChangeNotification(const std::string&)
{
    GlobalQueue::Default().async([this] { calls_.systemTimeChange(); });
}

void OVCAppDelegate::applicationDidChangeScreenParameters()
{
    // This wait holds up the caller and the update is queued after it, unlike the monitor case in
    // deviceChanged, which waits inside its job.
    wait(500);
    GlobalQueue::Default().async([this] { calls_.updateScreen(); });
}

void OVCAppDelegate::deviceChanged(unsigned short vendor, unsigned short product)
{
    // Re-detection holds the subscribed connections' command locks, and a
    // command may be waiting for the main thread: it never runs here.
    if (vendor != DNHelperGetVORAVendorID()) {
        GlobalQueue::Default().async([this] { calls_.updateColorSensor(); });
        return;
    }
    switch (DNHelperGetVORADeviceCategory(product)) {
    case 1:
        // Waiting inside the job lets the thread that brought the notice return at once.
        GlobalQueue::Default().async([this] {
            wait(500);
            calls_.updateMonitor(0);
        });
        break;
    case 2: GlobalQueue::Default().async([this] { calls_.updateColorSensor(); }); break;
    default: break;
    }
}

void OVCAppDelegate::deviceCallback(DNHelperDeviceData device, void* context)
{
    // The context is the this pointer handed over at registration.
    static_cast<OVCAppDelegate*>(context)->deviceChanged(device.vendorID, device.productID);
}
