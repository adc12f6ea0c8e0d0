#include "PluginEntryPoints.h"

#include <cstdint>
#include <new>
#include <type_traits>

#include "ConnectionJobs.h"
#include "TWProcs.h"
#include "caljob/CalibrationThread.h"
#include "caljob/ConnectionRegistry.h"
#include "calsession/MainSessionLocks.h"
#include "clock/Clock.h"
#include "measurement/MeasurementProc.h"
#include "netagent/RizAzoruBridge.h"

static_assert(std::is_same<decltype(&OVFramePluginCreateProcs), OVFramePluginCreateProcsFunc>::value, "");
static_assert(std::is_same<decltype(&OVFramePluginDeleteProcs), OVFramePluginDeleteProcsFunc>::value, "");
static_assert(std::is_same<decltype(&OVFramePluginWillProc), OVFramePluginWillProcFunc>::value, "");
static_assert(std::is_same<decltype(&OVFramePluginWillProcBytes), OVFramePluginWillProcBytesFunc>::value, "");
static_assert(std::is_same<decltype(&OVFramePluginDidProc), OVFramePluginDidProcFunc>::value, "");
static_assert(std::is_same<decltype(&OVFramePluginDidProcBytes), OVFramePluginDidProcBytesFunc>::value, "");

void* OVFramePluginCreateProcs(void* /*mediator*/)
{
    try {
        return CreateProcs();
    } catch (const std::bad_alloc&) {
        // Without a registry the connection still runs; its commands are declined.
        return nullptr;
    }
}

namespace {
// Well inside the host's stop deadline.
const int kStopWaitMs = 2000;
} // namespace

void OVFramePluginDeleteProcs(void* mediator, void* procs)
{
    // The connection is going away: a job still running on it must stop sending to its mediator
    // before the frame frees it, whether or not this connection had a registry.
    // Its locks go back as its clean-up would give them, while its identity still names them.
    MainSessionLocks::instance().releaseHeldBy(mediator);
    const std::uint64_t connection = ConnectionRegistry::idOf(mediator);
    ConnectionRegistry::connectionEnded(mediator);
    // The host is stopping: every job is told now, so that each has ended by the time the plug-in
    // unloads and joins it. A calibration or measurement is waited for within a bound (its worker must not outlive
    // the libraries it calls); past it, the host's stop deadline ends the process.
    if (twqz::clock::stopping()) {
        // The agent's thread must not run on into the plug-in's unload.
        ExitRizAzoru();
        g_measurementThread.stop();
        g_calibrationThread.stopAndWait(kStopWaitMs);
        g_measurementThread.stopAndWait(kStopWaitMs);
    } else {
        // A front end gone in the middle of a run never sends its cancel and end: they are done here,
        // or every later connection's run would be refused until some connection ended it.
        g_calibrationThread.abandonedBy(connection, kStopWaitMs);
        g_measurementThread.abandonedBy(connection, kStopWaitMs);
    }
    ConnectionJobs::instance().releaseEnded();
    DeleteProcs(static_cast<TWProcs*>(procs));
}

bool OVFramePluginWillProc(void* procs, void* mediator, const char* name, const char** argv, unsigned long argc)
{
    return procs ? static_cast<TWProcs*>(procs)->willProc(mediator, name, argv, argc) : true;
}

bool OVFramePluginWillProcBytes(void* procs, void* mediator, const char* name, const unsigned char* data,
                                unsigned long len)
{
    return procs ? static_cast<TWProcs*>(procs)->willProcBytes(mediator, name, data, len) : true;
}

void OVFramePluginDidProc(void*, void*, const char*, const char**, unsigned long) {}

void OVFramePluginDidProcBytes(void*, void*, const char*, const unsigned char*, unsigned long) {}
