// What the owner of a calibration-sequence run answers to the library's callbacks.
#pragma once

#include "tseq/MCTypes.h"

class MCHCalibratorDelegate {
public:
    virtual ~MCHCalibratorDelegate();

    virtual DxError showColorPatch(const char* serial, const char* product, void* sensor, colour patch) = 0;
    virtual DxError hideColorPatch(const char* serial, const char* product, void* sensor) = 0;
    virtual DxError measure(void* sensor, colour patch, colour* result) = 0;
    // False asks the library to stop.
    virtual bool onProgress(MCProgress step, const colour* first, const colour* second) = 0;

    // Only a delegate answering true here has its precision checks registered with the library.
    virtual bool customCheckPrecisionEnabled() const;
    virtual bool checkBrightnessPrecision(double target, double measured) = 0;
    virtual bool checkWhitePrecision(colour target, colour measured);
    virtual bool checkBlackLevelPrecision(double target, double measured);
    virtual bool checkBlackBalancePrecision(colour target, colour measured);
    virtual bool checkGamutPrecision(unsigned kind, colour target, colour measured);
    virtual bool checkGrayPrecision(unsigned tone, colour target, colour measured);

    virtual DxError setCorrelationData(void* sensor, DxBool keep9Points, const colour* white) = 0;
};
