// Gamut step: a correction of the colour matrix (the emulation matrix) that moves the primaries onto the target.
#pragma once

#include <vector>

#include "huecalc/ColourRecords.h"
#include "logic/MCLogic.h"
#include "logic/cal/MCPoint.h"
#include "twbase/MatrixTmp.h"

namespace Logic {

class MCAdjustGamut : public MCLogic {
public:
    MCAdjustGamut() : MCLogic(16, 17, true) {}

    // The target moved into the measured triangle: onto the nearest edge or corner when outside.
    static colour recalcTargetPoint(const colour& target, const colour& red, const colour& green, const colour& blue);
    // 0 inside; 1, 2, 3 nearest the red, green, blue corner; 4, 5, 6 beyond the green-blue,
    // red-blue, red-green edge.
    static int areaForChromaticity(const colour& target, const colour& red, const colour& green, const colour& blue);
    // The foot of the perpendicular from q on the line through p1 and p2.
    static MCPoint normalLineIntersection(const MCPoint& p1, const MCPoint& p2, const MCPoint& q);
    // The strip beyond edge a-b, away from c, up to the unit square's far corner.
    static std::vector<MCPoint> polygonOutOfGamut(const MCPoint& a, const MCPoint& b, const MCPoint& c);

    // True when the primary is within precision; otherwise column index of E corrected, white kept.
    bool adjustGamut(MCCalibrator* c, const colour& target, const colour& measured, const PrimaryColours& calibrated,
                     unsigned index, matrixtmp<double>* E) const;

protected:
    void doExec(MCCalibrator* c) override;
    void adjustGamutWithClippingOn(MCCalibrator* c);
    void adjustGamutWithClippingOff(MCCalibrator* c);
};

} // namespace Logic
