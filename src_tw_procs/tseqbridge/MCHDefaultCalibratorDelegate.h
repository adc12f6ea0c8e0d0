// Patches on the monitor's own hardware patch and readings of the job's sensor for a calibration-sequence run.
#pragma once

#include <cstdint>

#include "dxc/DxCtrl.h"
#include "tseqbridge/MCHCalibratorDelegate.h"

class MCHDefaultCalibratorDelegate : public MCHCalibratorDelegate {
public:
    MCHDefaultCalibratorDelegate() = default;
    ~MCHDefaultCalibratorDelegate() override;

    DxError showColorPatch(const char* serial, const char* product, void* sensor, colour patch) override;
    DxError hideColorPatch(const char* serial, const char* product, void* sensor) override;
    DxError measure(void* sensor, colour patch, colour* result) override;
    DxError setCorrelationData(void* sensor, DxBool keep9Points, const colour* white) override;

    static bool isCalMode(const char* serial, const char* product);
    // The hardware patch of that colour, placed where the sensor reads.
    static DxCtrlColorPatch getPatchData(const char* serial, const char* product, void* sensor, RGBColour rgb);

protected:
    // Shows without the save step that comes before the first patch after a hide.
    DxError showPatchOnly(const char* serial, const char* product, void* sensor, colour patch);

    bool colorPatchSaved = false;
    int32_t correlationIndex = 0;
    bool syncPending = true;
};
