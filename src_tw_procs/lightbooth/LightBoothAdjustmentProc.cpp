#include "lightbooth/LightBoothAdjustmentProc.h"

#include <exception>

#include "BoothDriver/LightBox.h"
#include "BoothTuner/BoothTuner.h"
#include "TWResultCodes.h"
#include "clock/Clock.h"
#include "meterhub/MeterHub.h"
#include "ovframe/OVFrame.h"
#include "platform/TWUtilsMac.h"
#include "vora/ErrorCode.h"

std::atomic<LightBoothAdjustmentProc*> LightBoothAdjustmentProc::s_delegate_{nullptr};

namespace {

// The box has just been put into remote operation when the worker selects it.
constexpr double kRemoteSettleMs = 3000.0;
// The largest X, Y or Z times one million that an int32 carries.
constexpr double kLargestScaled = 2147483647.0;

// Whether a value goes into the 6-decimal form (a NaN does not).
bool fits(double v) { return v * 1000000.0 <= kLargestScaled && v * 1000000.0 >= -kLargestScaled; }

std::mutex g_toolsLock;
LightBoothAdjustmentProc::DriverTools g_tools{FTDIKextUnload, FTDIKextLoad};

LightBoothAdjustmentProc::DriverTools tools()
{
    std::lock_guard<std::mutex> guard(g_toolsLock);
    return g_tools;
}

} // namespace

void LightBoothAdjustmentProc::setDriverTools(DriverTools t)
{
    std::lock_guard<std::mutex> guard(g_toolsLock);
    g_tools = {t.unload ? t.unload : FTDIKextUnload, t.load ? t.load : FTDIKextLoad};
}

LightBoothAdjustmentProc::LightBoothAdjustmentProc(void* mediator) : ConnectionJob(mediator) { tools().unload(); }

LightBoothAdjustmentProc::~LightBoothAdjustmentProc()
{
    cancel();
    end();
    tools().load();
}

bool LightBoothAdjustmentProc::begin(vora::FlexByteArray& args)
{
    const std::string sensorText = args.readString();
    const int32_t boothIndex = args.readInt();
    const int32_t spare = args.readInt();
    const double target = args.readDouble();
    if (args.shortRead())
        return false;
    LightBoothAdjustmentProc* none = nullptr;
    if (!s_delegate_.compare_exchange_strong(none, this)) {
        sendComplete(vora::kErrorGeneral, colour{});
        return true;
    }
    // A worker of an earlier run has finished (it let go of the claim); join it before the next.
    end();
    cancel_ = false;
    result_ = static_cast<int32_t>(vora::kErrorGeneral);
    accepted_ = 0;
    // An unknown text gives no handle; the readings then fail.
    sensor_ = OVFrameColorSensorGetHandle(sensorText.c_str());
    boothIndex_ = boothIndex;
    spare_ = spare;
    target_ = target;
    running_ = true;
    started_ = thread_.begin(this);
    if (!started_) {
        running_ = false;
        s_delegate_ = nullptr;
        sendComplete(vora::kErrorGeneral, colour{});
    }
    return true;
}

void LightBoothAdjustmentProc::end()
{
    // From the worker itself the join is refused; the owner joins later.
    if (started_ && thread_.end())
        started_ = false;
}

void LightBoothAdjustmentProc::cancel()
{
    cancel_ = true;
    // Only the running job's cancel may end the process-wide tuner.
    if (s_delegate_.load() == this)
        BoothTunerEnd();
}

uint32_t LightBoothAdjustmentProc::completeCode(int32_t tunerResult)
{
    switch (static_cast<uint32_t>(tunerResult)) {
    case 0: return 0;
    case kBoothTunerNotFollowing: return TWCode::kNotFollowing;
    case kBoothTunerEnded: return TWCode::kCancelled;
    default: return vora::kErrorGeneral;
    }
}

bool LightBoothAdjustmentProc::carried(const colour& c) { return fits(c.X) && fits(c.Y) && fits(c.Z); }

std::mutex& LightBoothAdjustmentProc::boxesLock()
{
    static std::mutex lock;
    return lock;
}

int LightBoothAdjustmentProc::proc()
{
    colour last{};
    try {
        std::lock_guard<std::mutex> boxes(boxesLock());
        if (LightBoxSetDevice(boothIndex_) != 0) {
            result_ = static_cast<int32_t>(vora::kErrorGeneral);
        } else {
            // A cancel meanwhile cuts the settle short; the tuner's first reading then fails.
            twqz::clock::waitUnless(kRemoteSettleMs, [this] { return cancel_.load(); });
            BoothTunerStart(target_, MeasureXYZ, DidBoothTuner);
            if (accepted_ > 0)
                BoothTunerGetLastXYZ(&last);
            LightBoxReleaseDevice();
        }
    } catch (const std::exception&) {
        // The front end still hears that the run has ended.
        result_ = static_cast<int32_t>(vora::kErrorGeneral);
    }
    // Let go first: a Begin sent as soon as the Complete arrives finds no run under way.
    s_delegate_ = nullptr;
    sendComplete(completeCode(result_), last);
    running_ = false;
    return 0;
}

unsigned char LightBoothAdjustmentProc::MeasureXYZ(colour* c)
{
    LightBoothAdjustmentProc* job = s_delegate_.load();
    return job && c ? job->measureXYZ(c) : 0;
}

void LightBoothAdjustmentProc::DidBoothTuner(int32_t result)
{
    if (LightBoothAdjustmentProc* job = s_delegate_.load())
        job->complete(result);
}

unsigned char LightBoothAdjustmentProc::measureXYZ(colour* c)
{
    if (cancel_)
        return 0;
    colour reading{};
    if (MDMeasureXYZ(sensor_, &reading) < 0 || !carried(reading) || !progress(reading))
        return 0;
    *c = reading;
    ++accepted_;
    return 1;
}

bool LightBoothAdjustmentProc::progress(const colour& c)
{
    // A target beyond what the message carries cannot be reported: the reading counts as failed.
    if (!fits(target_))
        return false;
    vora::FlexByteArray message;
    message.writeDouble(c.Y, 6);
    message.writeDouble(target_, 6);
    connection().sendBytesAsync("FlexTWLightBoothAdjustmentProgress", message.data(),
                                static_cast<unsigned>(message.size()));
    return true;
}

void LightBoothAdjustmentProc::sendComplete(uint32_t code, const colour& last)
{
    // Readings were checked when they were taken; this keeps the message whole whatever it is given.
    const colour values = fits(last.Y) && fits(last.x) && fits(last.y) ? last : colour{};
    vora::FlexByteArray message;
    message.writeInt(static_cast<int32_t>(code));
    message.writeDouble(values.Y, 6);
    message.writeDouble(values.x, 6);
    message.writeDouble(values.y, 6);
    connection().sendBytesAsync("FlexTWLightBoothAdjustmentComplete", message.data(),
                                static_cast<unsigned>(message.size()));
}
