// White step: corrects the colour-matrix gains (and nudges the brightness) until the white meets the target.
#pragma once

#include <cstdint>
#include <vector>

#include "huecalc/ColourRecords.h"
#include "logic/MCLogic.h"

namespace Logic {

// The red, green and blue gains on the colour-matrix diagonal (1.0 = full).
struct MCRGBGain {
    double red = 1.0;
    double green = 1.0;
    double blue = 1.0;
};

class MCAdjustWhite : public MCLogic {
public:
    // One colour matrix seen during the step: how often, and its smallest colour difference.
    struct HistoryData {
        int32_t count = 0;
        double dE = 0.0;
        int16_t matrix[9] = {};
    };
    static bool DeltaEAscend(const HistoryData& a, const HistoryData& b) { return a.dE < b.dE; }

    MCAdjustWhite() : MCLogic(12, 13, true) {}

    colour targetWhiteXYZ(MCCalibrator* c, double measuredY) const;
    // Records the matrix; the 20th sighting of one matrix replaces it by the best one seen and answers true.
    bool checkGainOscillation(const colour& target, const colour& measured, int16_t (*matrix)[9]);
    // True when the white is within precision; otherwise the new gains and the brightness direction.
    bool adjustWhite(MCCalibrator* c, const colour& target, const colour& measured, MCRGBGain* gain,
                     int* brightnessDirection) const;

protected:
    void doExec(MCCalibrator* c) override;

private:
    std::vector<HistoryData> history_;
};

} // namespace Logic
