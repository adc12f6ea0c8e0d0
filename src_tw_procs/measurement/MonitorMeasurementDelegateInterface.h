// What the measurement sequence asks of its job: monitor state, sensor, patches and progress.
#pragma once

#include "huecalc/ColourRecords.h"

namespace vora {

enum MeasurementProgressPhase {
    MeasurementProgressStart = 2,
    MeasurementProgressSensorReady = 3,
    MeasurementProgressGrayBalanceStart = 4,
    MeasurementProgressGrayBalanceEnd = 5,
    MeasurementProgressColorsStart = 6,
    MeasurementProgressColorsEnd = 7,
    MeasurementProgressLStarLUTStart = 8,
    MeasurementProgressLStarLUTEnd = 9,
    MeasurementProgressBuiltinWhiteStart = 10,
    MeasurementProgressBuiltinWhiteEnd = 11,
};

// Results are the plug-in's codes; 0 is success. Operations on the monitor's colours and
// LUTs throw twerror_exception, those on black insertion dxerror_exception.
class MonitorMeasurementDelegateInterface {
public:
    virtual void resetSixColors() = 0;
    virtual void storeSixColors() = 0;
    virtual void restoreSixColors() = 0;
    virtual void storeBlackInsertion() = 0;
    virtual void stopBlackInsertion() = 0;
    virtual void restoreBlackInsertion() = 0;
    virtual int preparebuiltinSensor() = 0;
    virtual int storebuiltinSensor() = 0;
    virtual int setInitialCorrelationData() = 0;
    virtual int showColorPatch(const colour* patch) = 0;
    virtual int applySensorCorrection() = 0;
    virtual int measureXYZ(colour patch, colour* result) = 0;
    virtual int measureWhiteWithIFS(colour* out) = 0;
    virtual int recalcSensorCalibData() = 0;
    virtual bool isReadjustGrayBalance() = 0;
    virtual void getIsRecalcLStarLUT(bool* r, bool* g, bool* b) = 0;
    virtual int getLut(int channel, double (*lut)[256]) = 0;
    virtual int getLut(double (*r)[1024], double (*g)[1024], double (*b)[1024]) = 0;
    virtual int setLut(int channel, double (*lut)[256]) = 0;
    virtual int setLut(int channel, double (*lut)[1024]) = 0;
    virtual int getEmulationMatrix(double (*matrix)[9]) = 0;
    virtual bool getMeasurePQRFlag() = 0;
    virtual void resetMesurementTime() {}
    virtual void progress(MeasurementProgressPhase phase) = 0;
    virtual bool isJETISensor() = 0;
    virtual int SetSync() = 0;
    virtual bool support10bitColorPatch() = 0;

protected:
    // Never deleted through this interface.
    ~MonitorMeasurementDelegateInterface() = default;
};

} // namespace vora
