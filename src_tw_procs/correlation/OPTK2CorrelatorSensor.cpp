// The correlator's readings and its work on the built-in sensor: counts, user proof, 9-point correction, verification.
#include <cstring>

#include "TWResultCodes.h"
#include "clock/Clock.h"
#include "correlation/OPTK2Correlator.h"
#include "dxc/DxCtrl.h"
#include "huecalc/huecalc.h"
#include "kmtune/KMtune.h"
#include "meterhub/MeterHub.h"
#include "monitor/TWMonitorUtils.h"
#include "sensorio/SensorIo.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"

namespace vora {

namespace {

// The user data set of the built-in sensor.
constexpr int32_t kUserDataSet = 3;
// Readings are sent as six-decimal numbers in a 32-bit integer.
constexpr double kLargestReading = 2147483647.0;

// Only the upper end is tested. The limit is 2147483647 / 1000000, about 2147.48 for each
// component: a Y of 2147 scales to 2147000000 and passes, while 2148 scales to 2148000000 and
// makes measure throw.
bool outOfRange(const colour& c)
{
    return c.X * 1000000.0 > kLargestReading || c.Y * 1000000.0 > kLargestReading || c.Z * 1000000.0 > kLargestReading;
}

void copyXYZ(const colour& c, double out[3])
{
    out[0] = c.X;
    out[1] = c.Y;
    out[2] = c.Z;
}

} // namespace

// Averages count readings in XYZ, then derives the chromaticity once from the mean. count must be
// at least 1, because the sums are divided by it. One failed or out-of-range reading throws, and
// the readings taken so far are lost.
colour OPTK2Correlator::measure(void* sensor, int count, const tagPatchData* patch)
{
    const bool atSensor = sensor == builtin_;
    double X = 0, Y = 0, Z = 0;
    for (int i = 0; i < count; ++i) {
        colour c{};
        dxCheck(measureXYZ(sensor, &c));
        if (outOfRange(c))
            throw dxerror_exception(TWCode::kReadingOutOfRange);
        X += c.X;
        Y += c.Y;
        Z += c.Z;
        if (patch)
            showColorPatch(*patch, atSensor, 0);
    }
    colour r{};
    r.X = X / count;
    r.Y = Y / count;
    r.Z = Z / count;
    // A black of all zeros has no chromaticity; it stays 0.
    Colour_XYZ2xy(&r);
    return r;
}

// Shows the patch before the sensor is read and hands it on to measure, which shows it again after
// each reading. A pending sync is used up between showing and reading, so a series of patches
// syncs at its first one.
colour OPTK2Correlator::measureColorPatch(void* sensor, const tagPatchData& patch, int count)
{
    showColorPatch(patch, sensor == builtin_, 500);
    if (syncPending_) {
        if (delegate_)
            delegate_->SetSync();
        syncPending_ = false;
    }
    return measure(sensor, count, &patch);
}

// Returns one colour per patch, in the order of patches, so callers can pair them by index.
// Averaging takes three readings of each patch instead of one. Progress and cancel are handled
// after each patch, not between its readings.
std::vector<colour> OPTK2Correlator::measurePatches(void* sensor, const std::vector<tagPatchData>& patches,
                                                    bool averaging)
{
    std::vector<colour> out;
    for (const tagPatchData& patch : patches) {
        out.push_back(measureColorPatch(sensor, patch, averaging ? 3 : 1));
        doProgress();
        checkCancel();
    }
    return out;
}

OPTK2Correlator::PrimaryXYZCount OPTK2Correlator::measurePrimaryXYZCount(void* hid)
{
    PrimaryXYZCount counts{};
    // The rows must follow primaryPatches_: red, green, blue, white, black. White is index 3 and
    // black 4, as in referencePrimaries_.
    double* rows[5] = {counts.red, counts.green, counts.blue, counts.white, counts.black};
    for (int i = 0; i < 5; ++i) {
        showColorPatch(primaryPatches_[i], true, 500);
        dxCheck(OPTK2H_MeasureXYZCount(hid, &rows[i][0], &rows[i][1], &rows[i][2]));
        doProgress();
        checkCancel();
    }
    return counts;
}

// Gives one entry per grey patch, in order. Only red, green and blue are filled; X, Y and Z stay
// zero.
std::vector<colour> OPTK2Correlator::measureRGBEmissions(void* hid)
{
    std::vector<colour> out;
    for (const tagPatchData& patch : greyPatches_) {
        showColorPatch(patch, true, 500);
        colour c{};
        dxCheck(OPTK2H_MeasureRGB(hid, &c.red, &c.green, &c.blue));
        out.push_back(c);
        doProgress();
        checkCancel();
    }
    return out;
}

// The order matters: the arm comes out first, the backlight is off while MDCalibrate runs and on
// again after it, and the white patch then gets the longest of the three waits.
void OPTK2Correlator::prepareBuiltinSensor()
{
    dxCheck(MDTakeOutArm(builtin_));
    if (userProofOnly_)
        MDApplyCorrelationCorrection(builtin_, 0);
    dxCheck(TWMonitorGenerateFillBlackColorPatch(serial_, product_));
    // Zero-calibrated in the dark, then given time to settle on white.
    DxCtrlSetBackLightState(s(), p(), 0);
    twqz::clock::wait(3000);
    dxCheck(MDCalibrate(builtin_));
    DxCtrlSetBackLightState(s(), p(), 1);
    twqz::clock::wait(3000);
    showColorPatch(primaryPatches_[3], true, 500);
    twqz::clock::wait(10000);
}

// Combines the reference readings with the sensor's counts and its maker calibration, so
// referencePrimaries_ must hold all five readings before the call. The measurements, the
// calibration and the reference white stay in members, from which buildCorrelationData copies
// them.
void OPTK2Correlator::writeUserProof(void* hid, const PrimaryXYZCount& counts)
{
    uint8_t factory[192] = {};
    dxCheck(OPTK2H_GetColorSensorMakerCalibData(hid, factory));
    KMTUNE_MEASDATA_USERPROOF& m = userProofMeasurements_;
    m = KMTUNE_MEASDATA_USERPROOF{};
    copyXYZ(referencePrimaries_[0], m.refRed);
    copyXYZ(referencePrimaries_[1], m.refGreen);
    copyXYZ(referencePrimaries_[2], m.refBlue);
    copyXYZ(referencePrimaries_[4], m.refBlack);
    copyXYZ(referencePrimaries_[3], m.refWhite);
    std::memcpy(m.countRed, counts.red, sizeof m.countRed);
    std::memcpy(m.countGreen, counts.green, sizeof m.countGreen);
    std::memcpy(m.countBlue, counts.blue, sizeof m.countBlue);
    std::memcpy(m.countBlack, counts.black, sizeof m.countBlack);
    std::memcpy(m.countWhite, counts.white, sizeof m.countWhite);
    if (KMTUNECalculateUserProof(&m, factory, &userProofCalibration_) != 0)
        throw dxerror_exception(kErrorGeneral);

    // Colour_xy2tmp works on a copy, so the primary itself stays as read.
    referenceWhite_ = referencePrimaries_[3];
    dxCheck(Colour_xy2tmp(&referenceWhite_));
    dxCheck(OPTK2H_SetColorSensorDataIndex(hid, kUserDataSet, 0));
    dxCheck(OPTK2H_SetColorSensorCalibData(
        hid, referenceWhite_.Y, static_cast<double>(referenceWhite_.colourTemperature), 1,
        reinterpret_cast<const uint8_t*>(&userProofCalibration_), reinterpret_cast<const uint8_t*>(&m)));
    dxCheck(OPTK2H_SendColorSensorCalibData(hid));
}

// Leaves correction_, greyData_ and gamma_ ready for buildCorrelationData in one of two ways. With
// the user proof alone they are read back from the sensor; else correction_ and greyData_ are
// worked out from the greys and written to it, with gamma_ as it stands.
void OPTK2Correlator::writeCorrection(void* hid)
{
    uint8_t value[8] = {};
    if (userProofOnly_) {
        // The sensor keeps its own 9-point correction; the levels it gives are those of its ramp.
        double levels[9] = {};
        dxCheck(OPTK2H_SetColorSensorDataIndex(hid, kUserDataSet, 0));
        dxCheck(OPTK2H_GetColorSensorCorrectionData(hid, reinterpret_cast<uint8_t*>(&correction_), levels,
                                                    reinterpret_cast<uint8_t*>(&greyData_), &gamma_, value));
        return;
    }
    const std::vector<colour> emissions = measureRGBEmissions(hid);
    KMTUNE_MEASDATA_CORRECT_RGBK rgbk{};
    copyXYZ(referencePrimaries_[0], rgbk.red);
    copyXYZ(referencePrimaries_[1], rgbk.green);
    copyXYZ(referencePrimaries_[2], rgbk.blue);
    copyXYZ(referencePrimaries_[4], rgbk.black);
    greyData_ = KMTUNE_MEASDATA_CORRECT_GRAY{};
    // emissions has one entry per greyPatches_, so that list must be as long as the greys used
    // here. Rows without a reference grey keep the zeros set above.
    for (std::size_t i = 0; i < 9 && i < referenceGreys_.size(); ++i) {
        copyXYZ(referenceGreys_[i], greyData_.grey[i]);
        greyData_.emission[i][0] = emissions[i].red;
        greyData_.emission[i][1] = emissions[i].green;
        greyData_.emission[i][2] = emissions[i].blue;
    }
    // Done before the calculation; the data it leaves is also what the sensor and
    // buildCorrelationData get.
    correctGrayData(greyData_);
    if (KMTUNECalculateCorrect(&rgbk, &greyData_, &correction_) != 0)
        throw dxerror_exception(kErrorGeneral);
    double levels[9];
    for (std::size_t i = 0; i < 9; ++i)
        levels[i] = greyLevels_[i];
    dxCheck(OPTK2H_SetColorSensorDataIndex(hid, kUserDataSet, 0));
    dxCheck(OPTK2H_SetColorSensorCorrectionData(hid, reinterpret_cast<const uint8_t*>(&correction_), levels,
                                                reinterpret_cast<const uint8_t*>(&greyData_), gamma_, value));
    dxCheck(OPTK2H_SendColorSensorCorrectionData(hid));
}

// Reads the patches again on the built-in sensor, once each, and compares them with the stored
// reference readings. results_ is replaced only at the end, so a throw on the way leaves the
// previous results in place.
void OPTK2Correlator::verify()
{
    const std::vector<colour> primaries = measurePatches(builtin_, primaryPatches_, false);
    const std::vector<colour> greys = measurePatches(builtin_, greyPatches_, false);
    std::vector<OPTK2CorrelationResult> results;
    auto add = [&](const tagPatchData& patch, const colour& reference, const colour& builtin) {
        OPTK2CorrelationResult r{};
        r.patch = patch.patch;
        r.reference = reference;
        r.builtin = builtin;
        r.pass = agrees(reference, builtin);
        results.push_back(r);
    };
    // Stops before index 4: black is read but not compared, which with one grey makes five
    // results.
    for (std::size_t i = 0; i < 4; ++i)
        add(primaryPatches_[i], referencePrimaries_[i], primaries[i]);
    // The 128 grey: the only one with the user proof alone, else the third of the ramp.
    const std::size_t grey = userProofOnly_ ? 0 : 2;
    add(greyPatches_[grey], referenceGreys_[grey], greys[grey]);
    results_ = results;
}

void OPTK2Correlator::buildCorrelationData()
{
    auto d = std::make_unique<MDOPTK2CorrelationData>();
    std::memset(d.get(), 0, sizeof *d);
    d->whiteY = referenceWhite_.Y;
    d->whiteCCT = static_cast<double>(referenceWhite_.colourTemperature);
    d->flag = 1;
    std::memcpy(d->userProofCal, &userProofCalibration_, sizeof d->userProofCal);
    std::memcpy(d->userProofMeas, &userProofMeasurements_, sizeof d->userProofMeas);
    std::memcpy(d->correction, &correction_, sizeof d->correction);
    for (std::size_t i = 0; i < 9; ++i)
        d->greyLevels[i] = greyLevels_[i];
    std::memcpy(d->greyData, &greyData_, sizeof d->greyData);
    d->gamma = gamma_;
    uint16_t dimmer = 0;
    // If the dimmer can't be read, both fields stay zero from the memset and the data is still
    // built.
    if (DxCtrlGetDimmerOut(s(), p(), &dimmer) >= 0) {
        d->luminanceLevel = userProofMeasurements_.refWhite[1];
        d->dimmerOrCount = dimmer;
    }
    correlationData_ = std::move(d);
}

} // namespace vora
