// The CMYK validation tests' world: the reference colorimeter in the middle of the main display, whose RK111 shows a
// hardware patch, and the stand-in viewers whose windows open there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ValidationWorld.h"
#include "ViewerStage.h"
#include "validation/MonitorCMYKValidator.h"

class CmykWorld : public ValidationWorld {
protected:
    CmykWorld();
    ~CmykWorld() override;

    static twqz_test::WorldBuilder mainDisplayWorld();
    // A patch of C, M, Y, K in percent with its target L*a*b*, as the job record gives it.
    static colour cmyk(double c, double m, double y, double k, double L = 50, double a = 0, double b = 0);
    static MonitorCMYKValidator::Viewer photoshop(ValidationChadType adaptation = 1);
    MonitorCMYKValidator::Viewer acrobat(unsigned rows, unsigned columns);
    // The plain-corrected reference colorimeter on the RK111, the display showing the hardware patch.
    std::unique_ptr<MonitorCMYKValidator> validator(const std::vector<colour>& patches,
                                                    const MonitorCMYKValidator::Viewer& viewer, int sensorKind = 1);
    // The scripts run since the last call that hold `fragment`.
    std::vector<std::string> scriptsWith(const std::string& fragment);

    ViewerStage stage_{dir_.path()};
    std::string chart_;
};
