#include "MediaEmulation/FlexTWMediaEmulationMeasureSetup.h"

#include <memory>
#include <string>

#include "ConnectionJobs.h"
#include "MediaEmulation/MediaEmulationJobs.h"
#include "MediaEmulation/MediaEmulationMeasurementProc.h"
#include "clock/Clock.h"
#include "ovframe/OVFrame.h"
#include "vora/ErrorCode.h"

namespace {

// The page's timing: it fetches every second; a patch is read from 300 ms after its fetch for 700 ms.
constexpr int kRefreshMs = 1000;
constexpr int kDelayMs = 300;
constexpr int kWindowMs = 700;
constexpr double kAddressSettleMs = 500.0;

void reply(void* mediator, uint32_t code, int32_t handle, const std::string& address)
{
    vora::FlexByteArray out;
    out.writeInt(static_cast<int32_t>(code));
    out.writeInt(handle);
    out.writeString(address);
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWMediaEmulationMeasureSetup", out.data(),
                                      static_cast<unsigned>(out.size()));
}

} // namespace

bool FlexTWMediaEmulationMeasureSetup::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args = MediaEmulationJobs::arguments(data, len);
    const int32_t a2b = args.readInt();
    const int32_t b2a = args.readInt();
    const int32_t port = args.readInt();
    const std::string message = args.readString();
    if (args.shortRead()) {
        reply(mediator, vora::kErrorGeneral, 0, std::string());
        return false;
    }
    auto job = std::make_unique<MediaEmulationMeasurementProc>(mediator);
    MediaEmulationMeasurementProc* proc = job.get();
    const int32_t handle = ConnectionJobs::instance().add(std::move(job));
    MediaEmulationMeasurementProc::setNumProfileGridPoint(a2b, b2a);
    // A server that does not start still leaves the job, for the front end to clean up.
    const bool started = proc->startWebServer(port, kRefreshMs, kDelayMs, kWindowMs, message);
    twqz::clock::wait(kAddressSettleMs);
    // A server that did not start has no address, whatever port was asked for.
    const std::string address = started ? proc->getWebPageAddress() : std::string();
    reply(mediator, started && !address.empty() ? vora::kErrorSuccess : vora::kErrorGeneral, handle, address);
    return false;
}
