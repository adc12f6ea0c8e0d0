// The core host's application delegate: start port, USB and system events to the frame, start and stop.
#pragma once
#include <string>

#include "ovframe/DNHelper.h"

// What the delegate calls in the frame; tests put recorders in its place.
struct OVCFrameCalls {
    bool (*run)(bool threaded, unsigned short startPort) = OVFrameRun;
    void (*terminate)() = OVFrameTerminate;
    void (*updateMonitor)(int option) = OVFrameUpdateMonitor;
    void (*updateColorSensor)() = OVFrameUpdateColorSensor;
    void (*updateScreen)() = OVFrameUpdateScreen;
    void (*sessionActivate)() = OVFrameNotifySessionActivate;
    void (*sessionDeactivate)() = OVFrameNotifySessionDeactivate;
    void (*systemTimeChange)() = OVFrameNotifySystemTimeChange;
    // The settle waits of the device and screen callbacks.
    void (*wait)(double ms) = nullptr;
};

class OVCAppDelegate {
public:
    explicit OVCAppDelegate(OVCFrameCalls calls = OVCFrameCalls());
    OVCAppDelegate(const OVCAppDelegate&) = delete;
    OVCAppDelegate& operator=(const OVCAppDelegate&) = delete;

    // Start-up: start port, device and system notifications, then the frame.
    void applicationDidFinishLaunching(int argc, const char* const* argv);
    // Shut-down: notifications off, background work joined, then the frame stopped.
    void applicationWillTerminate();

    // "-p <port>" between the second and the last argument; the first non-zero one wins.
    void parseCommandLine(int argc, const char* const* argv);
    // The number that starts "<folder>/port" replaces the start port; otherwise it stays.
    void loadSettingFile(const std::string& folder);
    unsigned short initialPort() const { return initialPort_; }

    // The handlers of the run loop's notifications (main thread).
    void sessionDidSwitchNotification(const std::string& name);
    void systemClockDidChangeNotification(const std::string& name);
    void applicationDidChangeScreenParameters();
    // USB arrivals and removals (main thread); the re-detection runs on the global queue.
    void deviceChanged(unsigned short vendor, unsigned short product);

private:
    static void deviceCallback(DNHelperDeviceData device, void* context);
    void avoidBug();
    // Temporaries of profile saves that a killed core left in the profile folders.
    static void removeStaleProfileTemporaries();
    void wait(double ms);

    OVCFrameCalls calls_;
    void* dnhcHandle_ = nullptr;
    unsigned short initialPort_ = 0;
    int workspaceObservers_[2] = {0, 0};
    int distributedObservers_[2] = {0, 0};
    int screenObserver_ = 0;
};
