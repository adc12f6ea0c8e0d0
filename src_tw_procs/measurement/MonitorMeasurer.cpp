/*
 * Runs one display measurement from start to finish through a delegate, which does the actual work
 * on monitor and sensor. Non-zero codes passed to check() become StepFailure, the delegate's own
 * exceptions pass through the steps, and measure() turns whichever arrives into a result code
 * before it cleans up. measureColors() fills the colour members that the gray balance and L*
 * calculations read, so it has to run before them. Cancelling is a flag tested between delegate
 * calls, so a call under way finishes first.
 */
#include "measurement/MonitorMeasurer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "TWResultCodes.h"
#include "calibration/ACalibrationUtil.h"
#include "calibration/ALUTCalibration.h"
#include "twbase/MatrixTmp.h"
#include "twbase/dxerror_exception.h"
#include "twbase/twerror_exception.h"
#include "vora/ErrorCode.h"

namespace vora {

namespace {

// A failure of one of the sequence's own steps, carrying its code.
struct StepFailure {
    uint32_t code;
};

// A negative code survives the unsigned cast: -1 travels as 0xFFFFFFFF and is -1 again when
// measure() casts it back.
void check(int result)
{
    if (result != 0)
        throw StepFailure{static_cast<uint32_t>(result)};
}

// Channels run from 0 to 1, so an 8-bit tone is divided by 255 first.
colour patchOf(double r, double g, double b)
{
    colour c{};
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
}

} // namespace

// delegate_ is null until measure() sets it, and the private steps use it unchecked, so they may
// only run from there.
MonitorMeasurer::MonitorMeasurer()
    : red_{}, green_{}, blue_{}, white_{}, black_{}, cancel_(false), delegate_(nullptr), whitePQR_{}
{
}

// Leaves the flag set; measure() clears it after the finishing steps.
void MonitorMeasurer::checkCancel()
{
    if (cancel_)
        throw StepFailure{TWCode::kCancelled};
}

void MonitorMeasurer::show(const colour& patch)
{
    check(delegate_->showColorPatch(&patch));
    checkCancel();
}

// A cancel seen after the reading discards it, so the caller's stored colour is not overwritten.
colour MonitorMeasurer::measureOnce(const colour& patch)
{
    colour out{};
    check(delegate_->measureXYZ(patch, &out));
    checkCancel();
    return out;
}

// White must read at least 10 above black in Y: 10.5 against 0.5 passes, 10.25 against 0.5 gives
// 9.75 and fails. Taking the difference cancels light common to both readings.
void MonitorMeasurer::checkSensorPosition()
{
    const colour black = patchOf(0, 0, 0);
    const colour white = patchOf(1, 1, 1);
    show(black);
    colour b = measureOnce(black);
    show(white);
    if (delegate_->isJETISensor())
        check(delegate_->SetSync());
    colour w = measureOnce(white);
    if (w.Y - b.Y < 10.0)
        throw StepFailure{TWCode::kWhiteBlackTooClose};
}

// Runs twice when the gray balance is re-adjusted: first as input for the adjustment, then again
// so that the reported colours belong to the new tables.
void MonitorMeasurer::measureColors()
{
    const colour primaries[3] = {patchOf(1, 0, 0), patchOf(0, 1, 0), patchOf(0, 0, 1)};
    colour* kept[3] = {&red_, &green_, &blue_};
    for (int i = 0; i < 3; ++i) {
        show(primaries[i]);
        *kept[i] = measureOnce(primaries[i]);
    }
    // White and black are read three times; their mean is what counts.
    const colour ends[2] = {patchOf(1, 1, 1), patchOf(0, 0, 0)};
    colour* endKept[2] = {&white_, &black_};
    for (int i = 0; i < 2; ++i) {
        show(ends[i]);
        double X = 0, Y = 0, Z = 0;
        for (int n = 0; n < 3; ++n) {
            colour m = measureOnce(ends[i]);
            X += m.X;
            Y += m.Y;
            Z += m.Z;
        }
        endKept[i]->X = X / 3.0;
        endKept[i]->Y = Y / 3.0;
        endKept[i]->Z = Z / 3.0;
    }
}

// Expects three tables. An exception part way leaves the earlier channels already written.
void MonitorMeasurer::writeLuts(double (*luts)[256])
{
    for (int c = 0; c < 3; ++c)
        delegate_->setLut(c, &luts[c]);
}

// For each tone, measuring and correcting alternate. The tables in luts carry over, so a tone
// starts from the corrections made for the tones before it.
void MonitorMeasurer::readjustGrayBalance()
{
    if (!delegate_->isReadjustGrayBalance())
        return;
    delegate_->progress(MeasurementProgressGrayBalanceStart);
    measureColors();

    // Holds the tones reached so far, the current one included, in ascending order. Appending 12
    // gives 0, 255, 12, which sorting turns into 0, 12, 255.
    std::vector<unsigned> done = {0, 255};
    static const unsigned kTones[] = {12, 25, 38, 51, 63, 76, 89, 102, 115, 128, 140, 153};
    double target[256];
    CalcLStarTRC(white_.Y, black_.Y, &target);
    double luts[3][256];
    double kept[3][256];
    for (int c = 0; c < 3; ++c)
        delegate_->getLut(c, &luts[c]);
    // Must be copied before the first write, since the catch block below restores from it.
    std::memcpy(kept, luts, sizeof(kept));

    try {
        for (unsigned tone : kTones) {
            done.push_back(tone);
            std::sort(done.begin(), done.end());
            const colour gray = patchOf(tone / 255.0, tone / 255.0, tone / 255.0);
            // Shown once per tone; the rounds change the tables underneath it, so the same patch
            // reads differently after a write.
            show(gray);
            // A tone that does not settle within the rounds is left as it is.
            for (int round = 0; round < 10; ++round) {
                colour measured = measureOnce(gray);
                double emulation[9];
                check(delegate_->getEmulationMatrix(&emulation));
                matrixtmp<double> matrix(emulation, 3, 3);
                // True ends the rounds before the write, so the monitor stays on the tables that
                // gave this reading.
                if (GrayBalanceCalibration(tone, measured, done, red_, green_, blue_, white_, black_, &target, 0.5, 0.3,
                                           matrix, &luts[0], &luts[1], &luts[2]))
                    break;
                writeLuts(luts);
            }
        }
    } catch (...) {
        // Whatever stopped it, the monitor gets back the tables it had; the failure goes on.
        try {
            writeLuts(kept);
        } catch (const twerror_exception&) {
            // The first failure is the one reported.
        }
        // Rethrowing keeps the exception's type, which measure() needs to tell a cancellation from
        // a monitor error.
        throw;
    }
    delegate_->progress(MeasurementProgressGrayBalanceEnd);
}

void MonitorMeasurer::recalcLStarLUT()
{
    bool flags[3] = {false, false, false};
    delegate_->getIsRecalcLStarLUT(&flags[0], &flags[1], &flags[2]);
    const bool any = flags[0] || flags[1] || flags[2];
    if (!any)
        return;
    delegate_->progress(MeasurementProgressLStarLUTStart);
    if (delegate_->support10bitColorPatch()) {
        // One block holds three input tables and then three output tables of 1024 entries, so out
        // begins at element 3072.
        std::vector<double> storage(3 * 1024 * 2);
        auto* luts = reinterpret_cast<double(*)[1024]>(storage.data());
        auto* out = luts + 3;
        delegate_->getLut(&luts[0], &luts[1], &luts[2]);
        for (int c = 0; c < 3; ++c) {
            if (!flags[c])
                continue;
            RecalcLStarLUT(white_.Y, black_.Y, &luts[c], &out[c]);
            delegate_->setLut(c, &out[c]);
        }
    } else {
        for (int c = 0; c < 3; ++c) {
            if (!flags[c])
                continue;
            double lut[256], out[256];
            delegate_->getLut(c, &lut);
            RecalcLStarLUT(white_.Y, black_.Y, &lut, &out);
            delegate_->setLut(c, &out);
        }
    }
    delegate_->progress(MeasurementProgressLStarLUTEnd);
}

void MonitorMeasurer::measureSelfCorrectionTarget()
{
    if (!delegate_->getMeasurePQRFlag())
        return;
    delegate_->progress(MeasurementProgressBuiltinWhiteStart);
    // Read into a local first, so a failed reading leaves whitePQR_ as it was.
    colour pqr{};
    check(delegate_->measureWhiteWithIFS(&pqr));
    whitePQR_ = pqr;
    delegate_->progress(MeasurementProgressBuiltinWhiteEnd);
}

int MonitorMeasurer::measure(MonitorMeasurementDelegateInterface* delegate)
{
    if (!delegate)
        return static_cast<int>(TWCode::kNotAccepted);
    delegate_ = delegate;
    uint32_t result = 0;
    // These two flags record how far the run got, so that cleanup puts back only what was really
    // saved; kept holds nothing usable until lutsKept is true.
    bool sixStored = false;
    bool lutsKept = false;
    double kept[3][256];
    try {
        delegate_->progress(MeasurementProgressStart);
        // readjustGrayBalance() restores the tables only for failures inside its own loop. This
        // copy also covers a cancel that comes later, while the colours are measured.
        if (delegate_->isReadjustGrayBalance()) {
            for (int c = 0; c < 3; ++c)
                delegate_->getLut(c, &kept[c]);
            lutsKept = true;
        }
        // Stored before it is stopped, otherwise the stopped state would be what gets restored.
        delegate_->storeBlackInsertion();
        delegate_->stopBlackInsertion();
        check(delegate_->preparebuiltinSensor());
        checkCancel();
        checkSensorPosition();
        delegate_->storeSixColors();
        // Set after the store succeeded but before the reset, so a reset that fails half way is
        // still undone.
        sixStored = true;
        delegate_->resetSixColors();
        check(delegate_->recalcSensorCalibData());
        delegate_->progress(MeasurementProgressSensorReady);
        readjustGrayBalance();
        delegate_->progress(MeasurementProgressColorsStart);
        measureColors();
        delegate_->progress(MeasurementProgressColorsEnd);
        recalcLStarLUT();
        delegate_->restoreSixColors();
        // Cleared only once the restore returned; if it throws, the finishing steps try again.
        sixStored = false;
        measureSelfCorrectionTarget();
    } catch (const StepFailure& failure) {
        result = failure.code;
        // Only a cancellation puts the tables back here. Another failure after a completed
        // re-adjustment leaves the new tables in the monitor.
        if (result == TWCode::kCancelled && lutsKept) {
            try {
                writeLuts(kept);
            } catch (const twerror_exception&) {
                // The cancellation stays the result; the tables could not be written anyway.
            }
        }
    } catch (const twerror_exception& e) {
        result = e.code;
    } catch (const dxerror_exception&) {
        result = vora::kErrorGeneral;
    }

    // The finishing steps always run; one that fails turns a success into a failure.
    auto finish = [&result](auto step) {
        // The first failure wins: a step returning 5 makes a success 5 but leaves a cancellation
        // as it is. StepFailure is not caught here, so steps must return their code instead of
        // calling check().
        try {
            int r = step();
            if (r != 0 && result == 0)
                result = static_cast<uint32_t>(r);
        } catch (const twerror_exception& e) {
            if (result == 0)
                result = e.code;
        } catch (const dxerror_exception&) {
            if (result == 0)
                result = vora::kErrorGeneral;
        }
    };
    if (result != 0 && sixStored)
        finish([this] {
            delegate_->restoreSixColors();
            return 0;
        });
    // Each step has its own finish() call, so one that fails does not keep the next from running.
    finish([this] { return delegate_->setInitialCorrelationData(); });
    finish([this] {
        delegate_->restoreBlackInsertion();
        return 0;
    });
    finish([this] { return delegate_->storebuiltinSensor(); });
    // Cleared last, so a cancel that arrives during the finishing steps does not stop the next
    // run.
    cancel_ = false;
    return static_cast<int>(result);
}

} // namespace vora
