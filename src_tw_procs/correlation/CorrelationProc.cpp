#include "correlation/CorrelationProc.h"

#include <cmath>
#include <exception>

#include "TWResultCodes.h"
#include "caljob/ConnectionRegistry.h"
#include "clock/Clock.h"
#include "dxc/DxCtrl.h"
#include "meterfix/MeterFix.h"
#include "meterhub/MeterHub.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"
#include "vora/OSUtilities.h"

namespace {

constexpr int32_t kTargetLuminance = 120;
constexpr int32_t kMatrixLevel = 255;
// The largest magnitude the six-decimal transfer form carries.
constexpr double kLargestSent = 2147.483647;

const int32_t kGeneral = static_cast<int32_t>(vora::kErrorGeneral);

bool sendable(double v) { return std::isfinite(v) && std::fabs(v) <= kLargestSent; }

} // namespace

CorrelationProc::CorrelationProc(void* mediator) : ConnectionJob(mediator) {}

CorrelationProc::~CorrelationProc()
{
    // The worker uses the job: it is stopped and joined before anything goes.
    if (started_ && !finished_)
        cancel();
    end();
    correlator_.abandonPaused();
}

bool CorrelationProc::matrixSensor(void* builtin)
{
    const int32_t id = MDGetDeviceID(builtin);
    return id == kMDDeviceIntegratedFrontSensorV3 || id == kMDDeviceSwingSensorV2;
}

int32_t CorrelationProc::reported(int32_t code)
{
    if (code == 0)
        return 0;
    if (code == vora::OPTK2Correlator::kPaused)
        return static_cast<int32_t>(TWCode::kWaitingForResume);
    if (static_cast<uint32_t>(code) == TWCode::kCancelRequested)
        return static_cast<int32_t>(TWCode::kCancelled);
    return kGeneral;
}

bool CorrelationProc::begin(void* mediator, const Arguments& args)
{
    if (started_ && !finished_)
        return false;
    args_ = args;
    connection_ = ConnectionRegistry::handleFor(mediator);
    return start();
}

bool CorrelationProc::resume()
{
    end();
    return start();
}

bool CorrelationProc::start()
{
    // A worker that has reported is joined first: a thread object runs one worker at a time.
    end();
    if (started_)
        return false;
    currentStep_ = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        matrixCancelPending_ = false;
    }
    finished_ = false;
    if (!thread_.begin(this)) {
        finished_ = true;
        return false;
    }
    started_ = true;
    return true;
}

void CorrelationProc::end()
{
    if (!started_)
        return;
    // From the worker itself the join is refused and the worker stays started.
    if (thread_.end())
        started_ = false;
}

void CorrelationProc::cancel()
{
    if (!matrixSensor(args_.builtin)) {
        correlator_.cancel();
        return;
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (matrixCorrelator_)
        SCALCancelCorrelation(matrixCorrelator_->handle(), 0);
    else
        matrixCancelPending_ = true;
}

int CorrelationProc::proc()
{
    std::vector<vora::OPTK2CorrelationResult> results;
    int32_t code = kGeneral;
    const bool matrix = matrixSensor(args_.builtin);
    vora::HideSystemUI();
    try {
        code = matrix ? runMatrix(results) : runInHouse(results);
    } catch (...) {
        // Nothing may leave the worker: the front end is told, and the next run starts afresh.
        results.clear();
        code = kGeneral;
        if (!matrix)
            correlator_.resetStage();
    }
    vora::RestoreSystemUI();
    // Finished before the front end hears it: a save it asks for at once must find the result.
    finished_ = true;
    sendComplete(code, results);
    return 0;
}

int32_t CorrelationProc::runInHouse(std::vector<vora::OPTK2CorrelationResult>& results)
{
    const int32_t code =
        correlator_.correlate(args_.builtin, args_.reference, args_.serial, args_.product, args_.correctionType,
                              args_.exCorrectionIndex, kTargetLuminance, args_.userProofOnly, this);
    results = correlator_.getResult();
    // Only a pause keeps the first stage for the next run.
    if (code != vora::OPTK2Correlator::kPaused)
        correlator_.resetStage();
    return reported(code);
}

int32_t CorrelationProc::runMatrix(std::vector<vora::OPTK2CorrelationResult>& results)
{
    // Made outside the lock, so that a Cancel never waits on the library; swapped in under it, so that
    // a Cancel never reaches one being freed.
    auto made =
        std::make_unique<vora::scal::MatrixSensorCorrelator>(args_.serial, args_.product, args_.builtin, nullptr);
    const int32_t handle = made->handle();
    std::unique_ptr<vora::scal::MatrixSensorCorrelator> previous;
    {
        std::lock_guard<std::mutex> guard(lock_);
        previous = std::move(matrixCorrelator_);
        matrixCorrelator_ = std::move(made);
        if (matrixCancelPending_)
            SCALCancelCorrelation(handle, 0);
        matrixCancelPending_ = false;
    }
    previous.reset();
    const int32_t revision = DxCtrlGetPanelRevision(args_.serial.c_str(), args_.product.c_str());
    vora::OPTK2Correlator::applyReferenceCorrection(args_.reference, args_.product, static_cast<uint16_t>(revision),
                                                    args_.correctionType, args_.exCorrectionIndex);
    matrixCorrelator_->setDelegate(this);
    SCALCorrelationResult found[4] = {};
    const int32_t code = SCALExecuteAutomaticCorrelationForUserMode(handle, kMatrixLevel, kTargetLuminance, found);
    for (const SCALCorrelationResult& f : found) {
        vora::OPTK2CorrelationResult r{};
        r.patch = f.patch;
        r.reference = f.reference;
        r.builtin = f.builtin;
        r.pass = f.pass != 0;
        results.push_back(r);
    }
    return reported(code);
}

void CorrelationProc::sendProgress(int32_t step, int32_t total)
{
    vora::FlexByteArray out;
    out.writeInt(step);
    out.writeInt(total);
    connection_.sendBytesAsync("FlexTWCorrelationProgress", out.data(), static_cast<unsigned>(out.size()));
}

void CorrelationProc::sendComplete(int32_t code, const std::vector<vora::OPTK2CorrelationResult>& results)
{
    // A value the transfer form cannot carry makes no finished correlation; it is sent as 0.
    auto value = [&](double v) {
        if (sendable(v))
            return v;
        if (code == 0)
            code = kGeneral;
        return 0.0;
    };
    vora::FlexByteArray records;
    for (const vora::OPTK2CorrelationResult& r : results) {
        for (double v : {r.patch.red, r.patch.green, r.patch.blue, r.reference.X, r.reference.Y, r.reference.Z,
                         r.builtin.X, r.builtin.Y, r.builtin.Z})
            records.writeDouble(value(v), 6);
        records.writeInt(r.pass ? 1 : 0);
    }
    vora::FlexByteArray out;
    out.writeInt(handle_);
    out.writeInt(code);
    out.writeInt(static_cast<int32_t>(results.size()));
    out.writeBytes(records.data(), records.size());
    connection_.sendBytesAsync("FlexTWCorrelationComplete", out.data(), static_cast<unsigned>(out.size()));
}

bool CorrelationProc::progress(unsigned step, unsigned total)
{
    sendProgress(static_cast<int32_t>(step), static_cast<int32_t>(total));
    return true;
}

void CorrelationProc::onProgress(unsigned, int step, int total)
{
    currentStep_ = step;
    sendProgress(step, total);
}

bool CorrelationProc::onMeasure(colour* out)
{
    if (referenceIsSpectroradiometer() && currentStep_ == 1)
        SetSync();
    return MDMeasureXYZ(args_.reference, out) >= 0;
}

bool CorrelationProc::referenceIsSpectroradiometer() const
{
    const int32_t id = MDGetDeviceID(args_.reference);
    return id == kMDDeviceSpectroradiometer155 || id == kMDDeviceSpectroradiometer158;
}

int32_t CorrelationProc::SetSync()
{
    if (!referenceIsSpectroradiometer())
        return kGeneral;
    const char* s = args_.serial.c_str();
    const char* p = args_.product.c_str();
    double brightness = 0;
    if (DxCtrlGetBrightnessForPercentage(s, p, &brightness) < 0)
        return kGeneral;
    // The sync needs a white below full brightness.
    if (brightness == 1.0) {
        DxCtrlSetBrightnessForPercentage(s, p, 0.9);
        twqz::clock::wait(500);
    }
    const int32_t result = MDSetDeviceOptionValue(args_.reference, MD_OPT_SYNCSET, 0);
    DxCtrlSetBrightnessForPercentage(s, p, brightness);
    return result;
}

int32_t CorrelationProc::saveCorrelationData(bool matrix)
{
    // A worker still running has no finished result yet.
    if (started_ && !finished_)
        return kGeneral;
    return matrix ? saveMatrix() : correlator_.saveCorrelationData();
}

int32_t CorrelationProc::saveMatrix()
{
    double m[9] = {};
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!matrixCorrelator_)
            return kGeneral;
        // Without a finished run there is no matrix: nothing is stored rather than zeros.
        const int32_t read = SCALGetMatrixCorrelationData(matrixCorrelator_->handle(), m);
        if (read != 0)
            return read;
    }
    const char* s = args_.serial.c_str();
    const char* p = args_.product.c_str();
    const int32_t revision = DxCtrlGetPanelRevision(s, p);
    if (revision < 0)
        return revision;
    int32_t priority = 0;
    if (DxCtrlGetFlatfieldPriority(s, p, &priority) < 0)
        priority = 0;
    const char* builtinSerial = MDGetSerialNumber(args_.builtin);
    const char* referenceSerial = MDGetSerialNumber(args_.reference);
    int32_t id = 0;
    return MDAddCorrelationMatrix(MDGetDeviceID(args_.builtin), builtinSerial ? builtinSerial : "",
                                  MDGetDeviceID(args_.reference), referenceSerial ? referenceSerial : "", p, s,
                                  static_cast<uint16_t>(revision), priority, 0, m, nullptr, &id);
}
