/*
 * Runs a validation job on a worker thread and reports its outcome to the front end. A job record
 * given to init decides which validator is built; beginMeasurement then starts the worker, whose
 * proc measures and sends the completion message, and endMeasurement joins it. Two flags carry the
 * state: started_ means a worker has not been joined yet, finished_ that it has done its work. The
 * validator is shared by both threads, so it is replaced only after stopWorker.
 */
#include "validation/MonitorValidationProc.h"

#include <string>

#include "TWResultCodes.h"
#include "dxc/DxCtrl.h"
#include "ovframe/OVFrame.h"
#include "validation/MonitorRGBValidator.h"
#include "validation/ValidationJobRecord.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"
#include "vora/OSUtilities.h"

namespace {

colour whitePatch()
{
    colour c{};
    c.red = c.green = c.blue = 1.0;
    return c;
}

} // namespace

MonitorValidationProc::MonitorValidationProc(void* mediator) : ConnectionJob(mediator), CommonDoerDelegate(mediator) {}

MonitorValidationProc::~MonitorValidationProc()
{
    stopWorker();
    restoreSystemUI();
}

void MonitorValidationProc::hideSystemUI()
{
    vora::HideSystemUI();
    uiHidden_ = true;
}

void MonitorValidationProc::restoreSystemUI()
{
    // The flag pairs each restore with a hide, so the destructor does nothing more after an
    // explicit restore.
    if (uiHidden_)
        vora::RestoreSystemUI();
    uiHidden_ = false;
}

void MonitorValidationProc::stopWorker()
{
    if (!started_)
        return;
    // Cancelling only raises a flag, so the join below can last until the worker reaches its next
    // check, for instance after a long settling wait. If the join fails, started_ stays true and a
    // later call can try again.
    if (!finished_ && validator_)
        validator_->cancelMeasurement();
    if (thread_.end())
        started_ = false;
}

bool MonitorValidationProc::init(const unsigned char* data, unsigned length)
{
    vora::FlexByteArray args(data, length);
    ValidationJobRecord record;
    if (!ValidationJobRecord::read(args, &record))
        return false;
    // The validator is about to go: a measurement that still uses it ends first.
    stopWorker();
    if (validator_) {
        validator_->cleanupViewer(true);
        validator_.reset();
    }

    MonitorValidator::Setup& s = record.setup;
    char name[256] = {0};
    OVFrameScreenGetDeviceName(s.screenId.c_str(), name);
    // Ends the string even if the device name filled the whole buffer.
    name[255] = 0;
    setScreenName(name);
    s.sensor = OVFrameColorSensorGetHandle(record.sensorText.c_str());

    const char* serial = s.serial.c_str();
    const char* product = s.product.c_str();
    if (DxCtrlSupportedColorDisable(serial, product))
        DxCtrlSetColorDisable(serial, product, 0);
    setupHardwarePatch(s.serial, s.product, s.sensor, true);

    // Both branches move s into the validator, so serial, product and sensor have to be used
    // before this point.
    if (record.rgb)
        validator_ = std::make_unique<MonitorRGBValidator>(this, std::move(s), record.referenceWhite);
    else
        validator_ = std::make_unique<MonitorCMYKValidator>(this, std::move(s), record.viewer);
    return true;
}

// Without a validator, that is before a successful init, this call and the next two answer false.
bool MonitorValidationProc::setupViewer(unsigned* applicationId)
{
    return validator_ && validator_->setupViewer(applicationId);
}

bool MonitorValidationProc::cleanupViewer() { return validator_ && validator_->cleanupViewer(false); }

bool MonitorValidationProc::preparePatch() { return validator_ && validator_->preparePatch(); }

bool MonitorValidationProc::beginMeasurement()
{
    if (started_ && !finished_)
        return false;
    // A worker that has reported is joined first: the thread object runs one worker at a time.
    if (started_ && thread_.end())
        started_ = false;
    if (started_)
        return false;
    if (validator_)
        validator_->resetCancel();
    // Cleared before the thread starts: a worker that ended at once would otherwise have its own
    // finished_ = true overwritten, and the job would look busy from then on.
    finished_ = false;
    if (!thread_.begin(this)) {
        finished_ = true;
        return false;
    }
    started_ = true;
    return true;
}

// Waits for the worker without cancelling it; with nothing to join it succeeds at once.
bool MonitorValidationProc::endMeasurement()
{
    if (!started_)
        return true;
    if (!thread_.end())
        return false;
    started_ = false;
    return true;
}

void MonitorValidationProc::cancelMeasurement()
{
    // Only a measurement under way is cancelled: a flag left over would stop the next one at once.
    if (validator_ && started_ && !finished_)
        validator_->cancelMeasurement();
}

int MonitorValidationProc::proc()
{
    if (!validator_) {
        finished_ = true;
        return -1;
    }
    CommonDoerDelegate::showColorPatch(whitePatch());
    bool ok = false;
    try {
        ok = validator_->measurePatches();
    } catch (...) {
        // Nothing may leave the worker: the front end hears of a failure.
        ok = false;
    }
    vora::FlexByteArray message;
    if (ok) {
        message.writeInt(0);
        const std::vector<unsigned char> result = getResult();
        message.writeBytes(result.data(), static_cast<unsigned>(result.size()));
    } else {
        // The cancel flag tells a cancelled run from a failed one, so it has to be read before
        // resetCancel below clears it.
        message.writeInt(static_cast<int32_t>(validator_->isCancelled() ? TWCode::kCancelled : vora::kErrorGeneral));
    }
    validator_->resetCancel();
    CommonDoerDelegate::hideColorPatch(true);
    connection().sendBytesAsync("FlexTWValidationComplete", message.data(), static_cast<unsigned>(message.size()));
    // Set last, because beginMeasurement refuses a new run until then and the worker has used the
    // validator and the display up to here.
    finished_ = true;
    return ok ? 1 : 0;
}

std::vector<unsigned char> MonitorValidationProc::getResult() const
{
    // The layout is usage hours, the second usage value, the white's X, Y, Z, the patch count,
    // then seven reals for each patch. Two patches thus give 14 reals after the count. Without a
    // validator the usage and white are zeros and the count is 0.
    vora::FlexByteArray out;
    unsigned hours = 0;
    int second = 0;
    if (validator_)
        validator_->getUsageTime(&hours, &second);
    out.writeInt(static_cast<int32_t>(hours));
    out.writeInt(second);
    const colour white = validator_ ? validator_->getReferenceWhite() : colour{};
    out.writeDouble(white.X, 6);
    out.writeDouble(white.Y, 6);
    out.writeDouble(white.Z, 6);
    if (!validator_) {
        out.writeInt(0);
        return std::vector<unsigned char>(out.data(), out.data() + out.size());
    }
    const std::vector<colour>& measured = validator_->getMeasuredValues();
    out.writeInt(static_cast<int32_t>(measured.size()));
    // One index serves all five lists, because record appends to each of them for every patch.
    for (std::size_t i = 0; i < measured.size(); ++i) {
        out.writeDouble(measured[i].X, 6);
        out.writeDouble(measured[i].Y, 6);
        out.writeDouble(measured[i].Z, 6);
        out.writeDouble(validator_->getDeltaE76()[i], 6);
        out.writeDouble(validator_->getDeltaH76()[i], 6);
        out.writeDouble(validator_->getDeltaE94()[i], 6);
        out.writeDouble(validator_->getDeltaE2000()[i], 6);
    }
    return std::vector<unsigned char>(out.data(), out.data() + out.size());
}
