// The plug-in's own gamut update: white to a luminance, then the primaries, built-in and maximum white measured.
#pragma once

#include <cstdint>
#include <string>

#include "gamutupdate/AdjustmentMethod.h"
#include "gamutupdate/CommonDoer.h"
#include "gamutupdate/GamutUpdateArgs.h"
#include "gamutupdate/SensorMethod.h"
#include "huecalc/ColourRecords.h"

// Holds one gamut update's arguments, its results and the monitor settings to put back, on top of
// the sensor steps inherited from SensorMethod. Because measurePatch overrides the base's virtual
// method, the base's position check and swing sensor recalibration measure through this class as
// well. The results start zeroed and are read through the accessors.
class GamutUpdater : public AdjustmentMethod<SensorMethod<CommonDoer>> {
public:
    GamutUpdater(CommonDoerDelegate& doer, const GamutUpdateArgs& args, bool qz);

    // 0, or the code the update failed with; the monitor is restored either way.
    int32_t update();

    colour measurePatch(void* sensor, const colour& patch, unsigned short readings) const override;

    const PrimaryColours& primaries() const { return primaries_; }
    const colour& builtInWhite() const { return builtInWhite_; }
    const colour& maxWhite() const { return maxWhite_; }
    bool sensorPositionError() const { return sensorPositionError_; }

private:
    void applySensorCorrection();
    void initMonitorState();
    void restoreMonitorState();
    void measureIFSWhite();
    void measureMaxW();
    void finish();
    void synchronise(void* sensor) const;

    GamutUpdateArgs args_;
    bool qz_;
    // Points into args_, so the pointer holds only while that string is neither changed nor
    // destroyed.
    const char* s() const { return args_.serial.c_str(); }
    const char* p() const { return args_.product.c_str(); }

    int32_t savedPresetMode_ = -1;
    long savedBrightness_ = 0;
    long savedContrast_ = 0;
    int32_t savedLuminanceWarning_ = 0;
    bool luminanceWarningSaved_ = false;
    int32_t savedFlavour_ = 0;
    bool flavourSaved_ = false;
    // False is a valid setting here, so the flag beside it, not the value, has to tell a saved
    // false from nothing saved.
    bool savedHLG_ = false;
    bool hlgSaved_ = false;
    PrimaryColours primaries_{};
    colour builtInWhite_{};
    colour maxWhite_{};
    uint64_t colourDisableState_ = 0;
    bool colourDisableSaved_ = false;
    bool sensorPositionError_ = false;
    bool monitorStateSaved_ = false;
    bool synchronising_ = false;
};
