/*
 * Computes chromaticities of a black body by summing Planck's law against the colour-matching
 * functions, and inverts that relation to find a correlated colour temperature. The shared
 * instance holds a table of locus points spaced evenly in mired, a million divided by kelvin. A
 * lookup scans the table for the nearest point, then refines between its neighbours by evaluating
 * the locus itself, so the table spacing does not limit the precision of the result.
 */
#include "PlanckianLocus.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "Boundary.h"

namespace huecalc {

namespace {

// CIE 1931 2 degree colour-matching functions x, y, z from 380 nm to 780 nm in
// 5 nm steps (CIE 15).
constexpr double kCmf[81][3] = {
    {0.001368, 0.000039, 0.006450}, // 380
    {0.002236, 0.000064, 0.010550}, // 385
    {0.004243, 0.000120, 0.020050}, // 390
    {0.007650, 0.000217, 0.036210}, // 395
    {0.014310, 0.000396, 0.067850}, // 400
    {0.023190, 0.000640, 0.110200}, // 405
    {0.043510, 0.001210, 0.207400}, // 410
    {0.077630, 0.002180, 0.371300}, // 415
    {0.134380, 0.004000, 0.645600}, // 420
    {0.214770, 0.007300, 1.039050}, // 425
    {0.283900, 0.011600, 1.385600}, // 430
    {0.328500, 0.016840, 1.622960}, // 435
    {0.348280, 0.023000, 1.747060}, // 440
    {0.348060, 0.029800, 1.782600}, // 445
    {0.336200, 0.038000, 1.772110}, // 450
    {0.318700, 0.048000, 1.744100}, // 455
    {0.290800, 0.060000, 1.669200}, // 460
    {0.251100, 0.073900, 1.528100}, // 465
    {0.195360, 0.090980, 1.287640}, // 470
    {0.142100, 0.112600, 1.041900}, // 475
    {0.095640, 0.139020, 0.812950}, // 480
    {0.058010, 0.169300, 0.616200}, // 485
    {0.032010, 0.208020, 0.465180}, // 490
    {0.014700, 0.258600, 0.353300}, // 495
    {0.004900, 0.323000, 0.272000}, // 500
    {0.002400, 0.407300, 0.212300}, // 505
    {0.009300, 0.503000, 0.158200}, // 510
    {0.029100, 0.608200, 0.111700}, // 515
    {0.063270, 0.710000, 0.078250}, // 520
    {0.109600, 0.793200, 0.057250}, // 525
    {0.165500, 0.862000, 0.042160}, // 530
    {0.225750, 0.914850, 0.029840}, // 535
    {0.290400, 0.954000, 0.020300}, // 540
    {0.359700, 0.980300, 0.013400}, // 545
    {0.433450, 0.994950, 0.008750}, // 550
    {0.512050, 1.000000, 0.005750}, // 555
    {0.594500, 0.995000, 0.003900}, // 560
    {0.678400, 0.978600, 0.002750}, // 565
    {0.762100, 0.952000, 0.002100}, // 570
    {0.842500, 0.915400, 0.001800}, // 575
    {0.916300, 0.870000, 0.001650}, // 580
    {0.978600, 0.816300, 0.001400}, // 585
    {1.026300, 0.757000, 0.001100}, // 590
    {1.056700, 0.694900, 0.001000}, // 595
    {1.062200, 0.631000, 0.000800}, // 600
    {1.045600, 0.566800, 0.000600}, // 605
    {1.002600, 0.503000, 0.000340}, // 610
    {0.938400, 0.441200, 0.000240}, // 615
    {0.854450, 0.381000, 0.000190}, // 620
    {0.751400, 0.321000, 0.000100}, // 625
    {0.642400, 0.265000, 0.000050}, // 630
    {0.541900, 0.217000, 0.000030}, // 635
    {0.447900, 0.175000, 0.000020}, // 640
    {0.360800, 0.138200, 0.000010}, // 645
    {0.283500, 0.107000, 0.000000}, // 650
    {0.218700, 0.081600, 0.000000}, // 655
    {0.164900, 0.061000, 0.000000}, // 660
    {0.121200, 0.044580, 0.000000}, // 665
    {0.087400, 0.032000, 0.000000}, // 670
    {0.063600, 0.023200, 0.000000}, // 675
    {0.046770, 0.017000, 0.000000}, // 680
    {0.032900, 0.011920, 0.000000}, // 685
    {0.022700, 0.008210, 0.000000}, // 690
    {0.015840, 0.005723, 0.000000}, // 695
    {0.011359, 0.004102, 0.000000}, // 700
    {0.008111, 0.002929, 0.000000}, // 705
    {0.005790, 0.002091, 0.000000}, // 710
    {0.004109, 0.001484, 0.000000}, // 715
    {0.002899, 0.001047, 0.000000}, // 720
    {0.002049, 0.000740, 0.000000}, // 725
    {0.001440, 0.000520, 0.000000}, // 730
    {0.001000, 0.000361, 0.000000}, // 735
    {0.000690, 0.000249, 0.000000}, // 740
    {0.000476, 0.000172, 0.000000}, // 745
    {0.000332, 0.000120, 0.000000}, // 750
    {0.000235, 0.000085, 0.000000}, // 755
    {0.000166, 0.000060, 0.000000}, // 760
    {0.000117, 0.000042, 0.000000}, // 765
    {0.000083, 0.000030, 0.000000}, // 770
    {0.000059, 0.000021, 0.000000}, // 775
    {0.000042, 0.000015, 0.000000}, // 780
};

// Second radiation constant in m·K, as CIE 15 uses it.
constexpr double kC2 = 1.4388e-2;

// The search table spans 5 .. 1050 mired in 1 mired steps, wider than the
// accepted range so that a point at either end still has a neighbour.
constexpr int kFirstMired = 5;
// 1050 mired is about 952 K and 5 mired is 200 000 K, while the callers' limits of 1000 K and 100
// 000 K are 1000 and 10 mired.
constexpr int kLastMired = 1050;

} // namespace

// Built on first use; C++ makes that initialisation thread-safe, and the table is only read
// afterwards.
const PlanckianLocus& PlanckianLocus::instance()
{
    static const PlanckianLocus locus;
    return locus;
}

PlanckianLocus::PlanckianLocus()
{
    // Entry i belongs to kFirstMired + i mired. correlatedTemperature turns an index back into
    // mired on that basis, so the step and the order must stay as they are.
    for (int m = kFirstMired; m <= kLastMired; ++m) {
        Point p{};
        uvAt(1e6 / m, &p.u, &p.v);
        table_.push_back(p);
    }
}

void PlanckianLocus::xyAt(double kelvin, double* x, double* y)
{
    // Wavelength in m and its fifth power in um^5, once.
    struct Sample {
        // Metres here match the unit of kC2, so the exponent has no dimension. The fifth power may
        // use another unit because that only scales all samples alike, and in um it stays between
        // about 0.008 and 0.29.
        double lambda;
        double lambda5;
    };
    static const std::array<Sample, 81> samples = [] {
        std::array<Sample, 81> s{};
        for (size_t i = 0; i < s.size(); ++i) {
            // Sample i must match row i of kCmf: i = 0 is 380 nm and i = 80 is 780 nm.
            const double um = 0.380 + 0.005 * double(i);
            s[i] = {um * 1e-6, std::pow(um, 5)};
        }
        return s;
    }();
    double X = 0, Y = 0, Z = 0;
    // expm1 keeps its precision where the exponent is small, as at 200 000 K and 780 nm, where it
    // is about 0.09. The 5 nm step width is left out of the sums because it too cancels in the
    // ratios.
    for (size_t i = 0; i < samples.size(); ++i) {
        // Planck's law up to a constant factor that cancels in x and y.
        const double m = 1.0 / (samples[i].lambda5 * std::expm1(kC2 / (samples[i].lambda * kelvin)));
        X += kCmf[i][0] * m;
        Y += kCmf[i][1] * m;
        Z += kCmf[i][2] * m;
    }
    const double sum = X + Y + Z;
    *x = X / sum;
    *y = Y / sum;
}

void PlanckianLocus::uvAt(double kelvin, double* u, double* v)
{
    double x = 0, y = 0;
    xyAt(kelvin, &x, &y);
    // Common denominator of the CIE 1960 coordinates. For x = y = 1/3 it is 6.333, giving u =
    // 0.2105 and v = 0.3158.
    const double d = -2.0 * x + 12.0 * y + 3.0;
    *u = 4.0 * x / d;
    *v = 6.0 * y / d;
}

// Expects u and v in CIE 1960 UCS, where nearness defines the correlated temperature. It sets no
// limit on the distance; the caller judges the value it gets back, which is written only on
// success.
double PlanckianLocus::correlatedTemperature(double u, double v, double* distance) const
{
    size_t nearest = 0;
    // A NaN coordinate never compares below this, so nearest stays 0 and the input is refused by
    // the end check.
    double best = INFINITY;
    for (size_t i = 0; i < table_.size(); ++i) {
        const double d = std::hypot(u - table_[i].u, v - table_[i].v);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    // At either end the true minimum may lie outside the table, and the bracket below needs an
    // entry on both sides.
    if (nearest == 0 || nearest + 1 == table_.size())
        badArgument("chromaticity beyond the temperature range");

    // Golden-section search in mired between the nearest entry's neighbours.
    auto distanceAt = [&](double mired) {
        double pu = 0, pv = 0;
        uvAt(1e6 / mired, &pu, &pv);
        return std::hypot(u - pu, v - pv);
    };
    // About 0.618, the ratio whose square is 1 minus itself. This is what lets one of the two
    // inner points be reused after each narrowing.
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    // For nearest = 149 the entry is 154 mired, so the bracket is 153 to 155 mired, roughly 6536 K
    // down to 6452 K.
    double lo = kFirstMired + double(nearest) - 1.0;
    double hi = kFirstMired + double(nearest) + 1.0;
    double a = hi - ratio * (hi - lo), b = lo + ratio * (hi - lo);
    double fa = distanceAt(a), fb = distanceAt(b);
    // The bracket starts 2 mired wide and shrinks by 0.618 each pass, so 35 passes bring it under
    // 1e-7.
    while (hi - lo > 1e-7) {
        // The lower inner value tells which outer part cannot hold the minimum. The surviving
        // point and its distance must be moved before the new point is computed, or the value to
        // be reused would be lost.
        if (fa < fb) {
            hi = b;
            b = a;
            fb = fa;
            a = hi - ratio * (hi - lo);
            fa = distanceAt(a);
        } else {
            lo = a;
            a = b;
            fa = fb;
            b = lo + ratio * (hi - lo);
            fb = distanceAt(b);
        }
    }
    // The distance is evaluated again at the midpoint so that it belongs to the temperature
    // returned, not to a or b.
    const double mired = (lo + hi) / 2.0;
    *distance = distanceAt(mired);
    return 1e6 / mired;
}

} // namespace huecalc
