// Validates a monitor for soft proofing: CMYK patches shown by a document viewer against their target L*a*b*.
#pragma once

#include <atomic>
#include <string>

#include "twbase/MatrixTmp.h"
#include "validation/MonitorValidator.h"
#include "validation/ViewerApplication.h"

typedef int ValidationChadType;

class MonitorCMYKValidator : public MonitorValidator {
public:
    // The viewer and its chart, where its window goes, and how readings are adapted.
    struct Viewer {
        std::string chartDocument;
        double cellWidth = 0, cellHeight = 0;
        unsigned rows = 0, columns = 0;
        unsigned applicationId = 0;
        int x = 0, y = 0, width = 0, height = 0;
        ValidationChadType adaptation = 0; // 1: Bradford from the measured white to the reference
    };

    MonitorCMYKValidator(CommonDoerDelegate* display, Setup setup, const Viewer& viewer);
    ~MonitorCMYKValidator() override;

    bool setupViewer(unsigned* applicationId) override;
    bool cleanupViewer(bool wait) override;
    bool preparePatch() override;

    // The adaptation of the last measurement: 3 x 3 once the white was measured.
    const matrixtmp<double>& adaptationMatrix() const { return chad_; }
    ViewerApplication& viewer() { return viewer_; }

    // After an unexpected failure of any viewer operation, the next start of a viewer (in any job)
    // makes sure a document is open.
    static bool usesSafeLaunch() { return s_useSafty_; }
    static void setSafeLaunch(bool safe) { s_useSafty_ = safe; }

protected:
    bool doMeasurePatches() override;

private:
    bool measure();
    // The white through the job's patch display, with the screen's profile put back whichever way it ends.
    int32_t measureWhite(colour* white);
    bool launchWithRetries();

    ViewerApplication viewer_;
    int viewerX_, viewerY_, viewerWidth_, viewerHeight_;
    matrixtmp<double> chad_;
    bool viewerReady_ = false;
    ValidationChadType adaptation_;

    static std::atomic<bool> s_useSafty_;
};
