// Start and stop, device updates, system events, sending on a connection and sensor handles.
#include "ovframe/OVFrame.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "CustomFlexMediatorParamsFactory.h"
#include "DeviceCalls.h"
#include "PluginHost.h"
#include "clock/Clock.h"
#include "vora/CriticalSection.h"
#include "vora/Exception.h"
#include "vora/FlexByteArray.h"
#include "vora/FlexMediator.h"
#include "vora/FlexMediatorManager.h"
#include "vora/ScreenManager.h"
#include "vora/SystemNotificationManager.h"

namespace {

// The one manager that run, exit and unpublish act on; it takes its connection parameters from the
// default factory.
vora::FlexMediatorManager g_flexMediatorManager(CustomFlexMediatorParamsFactory::DefaultFactory());
// Held across exported calls: whoever locks it has to unlock it.
vora::CriticalSection g_systemProcLock;

// A cast from void* checks nothing, so the handle must have been a vora::FlexMediator pointer when
// it became a void*.
vora::FlexMediator* asMediator(void* mediator) { return static_cast<vora::FlexMediator*>(mediator); }

// The strings of a C argument list; false when the list is unusable.
bool argumentStrings(const char** argv, unsigned argc, std::vector<std::string>& out)
{
    // A null argv is fine with argc 0 and gives an empty list.
    if (argc && !argv)
        return false;
    out.reserve(argc);
    for (unsigned i = 0; i < argc; ++i) {
        // One null entry fails the whole list. The strings before it are already in out, so
        // callers drop out when this returns false.
        if (!argv[i])
            return false;
        out.emplace_back(argv[i]);
    }
    return true;
}

// Exceptions stop at the exported boundary: reported, and the call fails.
template <typename F>
bool guarded(const char* what, F f)
{
    try {
        f();
        // True says only that f returned. A result of f has to leave through a capture, as running
        // does in OVFrameRun.
        return true;
    } catch (const vora::exception& e) {
        std::fprintf(stderr, "%s failed: %s\n", what, e.getMessage().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s failed: %s\n", what, e.what());
    }
    return false;
}

} // namespace

bool OVFrameRun(bool threaded, unsigned short startPort)
{
    // Stays false when any step throws, so a failed detection also reports that the frame is not
    // running.
    bool running = false;
    guarded("starting the frame", [&] {
        // Plug-ins, screens and devices come before run, so that they are in place when the server
        // starts taking connections.
        LoadPlugins();
        vora::ScreenManager::Inst().detect();
        frame_devices::detectMonitors();
        frame_devices::detectColorSensors();
        running = g_flexMediatorManager.run(threaded, startPort, nullptr);
    });
    return running;
}

void OVFrameTerminate(void)
{
    // No settle wait or reading holds up the jobs and connections being stopped.
    twqz::clock::beginStop();
    // Every connection's plug-in contexts go before the plug-ins do.
    CustomFlexMediatorParamsFactory::DefaultFactory()->setClosing(true);
    // The server has to stop before ReleasePlugins, since closing a library makes the entry points
    // taken from it invalid. An exception here is reported and the steps below still run.
    guarded("stopping the server", [] { g_flexMediatorManager.exit(); });
    ReleasePlugins();
    // Both stop marks are taken back in reverse order, so that a later OVFrameRun does not begin
    // with them set.
    CustomFlexMediatorParamsFactory::DefaultFactory()->setClosing(false);
    twqz::clock::endStop();
}

void OVFrameRemovePortFile(void) { g_flexMediatorManager.unpublish(); }

void OVFrameSystemProcLock() { g_systemProcLock.lock(); }
void OVFrameSystemProcUnlock() { g_systemProcLock.unlock(); }
bool OVFrameSystemProcTryLock() { return g_systemProcLock.tryLock(); }

void OVFrameUpdateMonitor(int option)
{
    guarded("monitor update", [option] { frame_devices::updateMonitor(option); });
}
void OVFrameUpdateMonitorSetUseFile(bool useFile) { frame_devices::setUseSettingFile(useFile); }
void OVFrameUpdateMonitorSetCommunicationPath(const DxCtrlCommunicationPass* paths, int count)
{
    // A negative count, or a positive one without a list, is dropped silently; count 0 goes
    // through even with a null list.
    if (count < 0 || (count > 0 && !paths))
        return;
    frame_devices::setCommunicationPath(paths, count);
}
void OVFrameUpdateColorSensor(void)
{
    guarded("colour-sensor update", [] { frame_devices::updateColorSensor(); });
}
void OVFrameUpdateScreen(void)
{
    guarded("screen update", [] { frame_devices::updateScreen(); });
}

// The five notification exports share this form: they return nothing, so a failure shows only on
// stderr.
void OVFrameNotifySessionActivate(void)
{
    guarded("session event", [] { vora::SystemNotificationManager::Inst().notifySessionActivate(); });
}
void OVFrameNotifySessionDeactivate(void)
{
    guarded("session event", [] { vora::SystemNotificationManager::Inst().notifySessionDeactivate(); });
}
void OVFrameNotifySessionLock(void)
{
    guarded("session event", [] { vora::SystemNotificationManager::Inst().notifySessionLock(); });
}
void OVFrameNotifySessionUnlock(void)
{
    guarded("session event", [] { vora::SystemNotificationManager::Inst().notifySessionUnlock(); });
}
void OVFrameNotifySystemTimeChange(void)
{
    guarded("clock event", [] { vora::SystemNotificationManager::Inst().notifySystemTimeChange(); });
}

// Returns 1 once sendAsync has returned without an exception; no answer of the other side comes
// back.
int OVFrameFlexMediatorSendAsync(void* mediator, const char* name, const char** argv, unsigned argc)
{
    std::vector<std::string> arguments;
    if (!mediator || !name || !argumentStrings(argv, argc, arguments))
        return 0;
    try {
        asMediator(mediator)->sendAsync(name, arguments);
    } catch (const std::exception&) {
        return 0;
    }
    return 1;
}

int OVFrameFlexMediatorSend(void* mediator, const char* name, const char** argv, unsigned argc, char* answer,
                            unsigned answerSize)
{
    std::vector<std::string> arguments;
    // At least one byte of room is required: the terminator needs it, and answerSize - 1 would
    // wrap round at 0.
    if (!mediator || !name || !answer || answerSize < 1 || !argumentStrings(argv, argc, arguments))
        return 0;
    std::string reply;
    try {
        reply = asMediator(mediator)->send(name, arguments);
    } catch (const std::exception&) {
        return 0;
    }
    // A longer reply is cut and still counts as success: 10 characters into answerSize 4 give 3
    // characters and the terminator. On failure the answer buffer is left as it was.
    std::size_t n = std::min<std::size_t>(reply.size(), answerSize - 1);
    std::memcpy(answer, reply.data(), n);
    answer[n] = '\0';
    return 1;
}

int OVFrameFlexMediatorSendBytesAsync(void* mediator, const char* name, const unsigned char* bytes, unsigned length)
{
    if (!mediator || !name || (length && !bytes))
        return 0;
    try {
        // With length 0 the caller's pointer is replaced by null, so it is not used at all.
        asMediator(mediator)->sendAsync(name, vora::FlexByteArray(length ? bytes : nullptr, length));
    } catch (const std::exception&) {
        return 0;
    }
    return 1;
}

int OVFrameFlexMediatorSendBytes(void* mediator, const char* name, const unsigned char* bytes, unsigned length)
{
    if (!mediator || !name || (length && !bytes))
        return 0;
    try {
        // The connection's send reports success as 0, the export as 1.
        return asMediator(mediator)->send(name, vora::FlexByteArray(length ? bytes : nullptr, length)) == 0 ? 1 : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// The handle text is the sensor's address in decimal.
void* OVFrameColorSensorGetHandle(const char* sensorHandle)
{
    // strtoull accepts a sign and would turn "-1" into its largest value, so signs are refused
    // first.
    if (!sensorHandle || !*sensorHandle || *sensorHandle == '-' || *sensorHandle == '+')
        return nullptr;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    unsigned long long value = std::strtoull(sensorHandle, &end, 10);
    // The whole text has to be digits: for "12x" end stops at the x and the call gives null.
    if (errno || *end)
        return nullptr;
    return frame_devices::colorSensorHandle(static_cast<unsigned long>(value));
}
