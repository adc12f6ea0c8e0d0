// One channel's tone response, output 0..1 over drive 0..1, from a few measured levels.
#pragma once

#include <vector>

namespace vemu {

class ToneCurve {
public:
    // An identity curve.
    ToneCurve();
    // From luminances measured at drive levels (0..255, rising, the first 0 and the last 255); the
    // output is taken relative to the first and last reading and kept non-decreasing. Throws
    // VemuException (bad argument) when the last reading is not above the first.
    ToneCurve(const std::vector<double>& levels, const std::vector<double>& luminance);

    // Output at drive d (0..1). Between the measured levels the curve follows the power law that
    // fits them best, so a display of one gamma is reproduced from a handful of levels.
    double value(double d) const;
    // The curve at count evenly spaced drives, first 0 and last 1.
    std::vector<double> table(int count) const;
    // The exponent of the best-fitting power law.
    double gamma() const { return gamma_; }

    // The best-fitting exponent of output = drive^gamma over the samples (drive 0..1), 2.2 when
    // no sample can carry it.
    static double fitGamma(const std::vector<double>& drive, const std::vector<double>& output);

private:
    std::vector<double> drive_;
    std::vector<double> output_;
    double gamma_ = 1.0;
};

} // namespace vemu
