// Validates a monitor with RGB patches the system shows itself, against target XYZ of each patch.
#pragma once

#include "validation/MonitorValidator.h"

class MonitorRGBValidator : public MonitorValidator {
public:
    // The reference white's X, Y, Z are the white of every colour difference.
    MonitorRGBValidator(CommonDoerDelegate* display, Setup setup, const colour& referenceWhite);

    bool setupViewer(unsigned* applicationId) override;
    bool cleanupViewer(bool wait) override;
    bool preparePatch() override;

protected:
    bool doMeasurePatches() override;

private:
    // The patch loop between the screen's preparation and its restoration.
    bool measureEach();
};
