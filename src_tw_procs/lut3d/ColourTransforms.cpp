/*
 * Carries one RGB triple at a time through tables, a matrix or a grid of nodes, and fits an
 * exponent to a curve. A grid look-up picks a nearest cell, gathers anchors around it and hands
 * each cube to lookUpInCell, where f2 tests a tetrahedron and yields the weights that f3 turns
 * into the result. The first enclosing tetrahedron wins, so the order of cells and tetrahedra is
 * part of the answer. The int forms of the matrix and the 3D look-up run the double forms and
 * truncate at the end.
 */
#include "lut3d/ColourTransforms.h"

#include <cmath>

#include "lut3d/CellBuckets.h"
#include "lut3d/CellTetrahedra.h"
#include "lut3d/LatticeIndex.h"
#include "lut3d/NearestCell.h"
#include "lut3d/SolidGeometry.h"
#include "lut3d/WeightedMean.h"
#include "vora/ErrorCode.h"

namespace lut3d {

namespace {

spt point(const CIEColour& c) { return spt(c.R, c.G, c.B); }

// Truncation toward zero that refuses what an int cannot hold.
bool truncateToInt(double v, int& out)
{
    // The bounds lie one past each end of the int range because the cast drops the fraction:
    // 2147483647.9 still gives 2147483647 and -2147483648.5 gives -2147483648. The negated form
    // also refuses NaN, which fails both comparisons; casting any refused value would be
    // undefined.
    if (!(v > -2147483649.0 && v < 2147483648.0)) {
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

// All three truncated, or none written.
bool truncateAll(const double (&v)[3], int& outR, int& outG, int& outB)
{
    // Collected here first, so that a failing third channel cannot leave the first two already
    // overwritten.
    int t[3];
    for (int i = 0; i < 3; ++i) {
        if (!truncateToInt(v[i], t[i])) {
            return false;
        }
    }
    outR = t[0];
    outG = t[1];
    outB = t[2];
    return true;
}

// The five tetrahedra of the cube with corner node (i, j, k) and far corner (i + sR, j + sG, k + sB).
bool lookUpInCell(CIEColour& out, const CIEColour& in, const C3D& grid, int i, int j, int k, const NearestCell::Step& s)
{
    CIEColour inside[8];
    CIEColour outside[8];
    for (int corner = 0; corner < 8; ++corner) {
        // Bit 2 of the corner number steps along r, bit 1 along g and bit 0 along b, so corner 5
        // is node (i + s.r, j, k + s.b). kTetrahedra picks corners by this numbering. A node keeps
        // its three "in" values ahead of its three "out" values.
        const double* n =
            grid.node(i + ((corner >> 2) & 1) * s.r, j + ((corner >> 1) & 1) * s.g, k + (corner & 1) * s.b);
        inside[corner].R = n[0];
        inside[corner].G = n[1];
        inside[corner].B = n[2];
        outside[corner].R = n[3];
        outside[corner].G = n[4];
        outside[corner].B = n[5];
    }
    for (const auto& t : kTetrahedra) {
        double w1 = 0.0, w2 = 0.0, w3 = 0.0, w4 = 0.0;
        // An input on a face shared by two tetrahedra can pass f2 for both; the first in table
        // order gives the result.
        if (f2(w1, w2, w3, w4, inside[t[0]], inside[t[1]], inside[t[2]], inside[t[3]], in)) {
            return f3(out, w1, w2, w3, w4, outside[t[0]], outside[t[1]], outside[t[2]], outside[t[3]]);
        }
    }
    return false;
}

// Anchors around a0 in steps of step, kept where valid(anchor) holds; up to three.
template <typename Valid>
int anchorsAround(int a0, int step, Valid valid, int (&anchors)[3])
{
    int count = 0;
    // For a positive step the anchors come out ascending. The look-up stops at its first hit, so
    // this order decides between cells that both enclose the input.
    for (int a : {a0 - step, a0, a0 + step}) {
        if (valid(a)) {
            anchors[count++] = a;
        }
    }
    return count;
}

// The nearest cell gets no precedence: cells are tried in anchor order with the blue axis fastest.
// An axis without a valid anchor makes the result false.
bool lookUpAround(CIEColour& out, const CIEColour& in, const C3D& grid, const NearestCell::Step& s, const int (&ar)[3],
                  int nr, const int (&ag)[3], int ng, const int (&ab)[3], int nb)
{
    for (int x = 0; x < nr; ++x) {
        for (int y = 0; y < ng; ++y) {
            for (int z = 0; z < nb; ++z) {
                if (lookUpInCell(out, in, grid, ar[x], ag[y], ab[z], s)) {
                    return true;
                }
            }
        }
    }
    return false;
}

// The 27 unit-step cells around the nearest unit cell, each anchor also keeping its far corner in the grid.
bool lookUpUnitAround(CIEColour& out, const CIEColour& in, const C3D& grid, const NearestCell::Cell& c0, int edge)
{
    int nR, nG, nB;
    grid.getsize(nR, nG, nB);
    const NearestCell::Step s{edge, edge, edge};
    int ar[3], ag[3], ab[3];
    auto validFor = [edge](int n) {
        // The anchor must start a unit cell and the far corner must be a node. With n = 5, an edge
        // of 3 leaves anchors 0 and 1, an edge of -1 leaves 1 to 3, and an edge of 5 leaves none.
        return [n, edge](int a) { return a >= 0 && a <= n - 2 && a + edge >= 0 && a + edge <= n - 1; };
    };
    const int nr = anchorsAround(c0.a, 1, validFor(nR), ar);
    const int ng = anchorsAround(c0.b, 1, validFor(nG), ag);
    const int nb = anchorsAround(c0.c, 1, validFor(nB), ab);
    return lookUpAround(out, in, grid, s, ar, nr, ag, ng, ab, nb);
}

uint32_t applyThrough(bool (*lookUp)(CIEColour&, const CIEColour&, C3D&), double r, double g, double b, C3D& grid,
                      double& outR, double& outG, double& outB)
{
    CIEColour in;
    in.R = r;
    in.G = g;
    in.B = b;
    CIEColour out;
    // The look-up fills a local colour, so a miss leaves the caller's outputs alone.
    if (!lookUp(out, in, grid)) {
        return vora::kErrorGeneral;
    }
    outR = out.R;
    outG = out.G;
    outB = out.B;
    return vora::kErrorSuccess;
}

} // namespace

uint32_t Apply1DLUT(int r, int g, int b, unsigned short* tableR, unsigned short* tableG, unsigned short* tableB,
                    int& outR, int& outG, int& outB)
{
    outR = tableR[r];
    outG = tableG[g];
    outB = tableB[b];
    return vora::kErrorSuccess;
}

uint32_t ApplyPrecise1DLUT(double r, double g, double b, unsigned short* tableR, unsigned short* tableG,
                           unsigned short* tableB, unsigned short& low, unsigned short& high, double& outR,
                           double& outG, double& outB)
{
    (void)low;
    for (double v : {r, g, b}) {
        // Negated so that NaN is refused too; the truncated position below is then a valid index.
        if (!(v >= 0.0 && v <= 65535.0)) {
            return vora::kErrorInvalidArgument;
        }
    }
    auto channel = [&high](double v, const unsigned short* t) {
        // Entries lie 257 apart: v = 385.5 gives x = 1.5, i = 1 and f = 0.5, the mean of entries 1
        // and 2.
        const double x = v * (255.0 / 65535.0);
        const int i = static_cast<int>(x);
        const double f = x - i;
        double value = (1.0 - f) * t[i];
        // At i = 255 there is no entry 256 to read, so the last entry is used without a neighbour.
        if (i < 255) {
            value += f * t[i + 1];
        }
        return value * 65535.0 / high;
    };
    outR = channel(r, tableR);
    outG = channel(g, tableG);
    outB = channel(b, tableB);
    return vora::kErrorSuccess;
}

uint32_t ApplyMatrix(int r, int g, int b, double (*m)[3], int& outR, int& outG, int& outB)
{
    double v[3];
    // The double arguments select the other overload; its results go to v, so a refused truncation
    // leaves the outputs untouched.
    ApplyMatrix(static_cast<double>(r), static_cast<double>(g), static_cast<double>(b), m, v[0], v[1], v[2]);
    return truncateAll(v, outR, outG, outB) ? vora::kErrorSuccess : vora::kErrorInvalidArgument;
}

uint32_t ApplyMatrix(double r, double g, double b, double (*m)[3], double& outR, double& outG, double& outB)
{
    const double v[3] = {m[0][0] * r + m[0][1] * g + m[0][2] * b, m[1][0] * r + m[1][1] * g + m[1][2] * b,
                         m[2][0] * r + m[2][1] * g + m[2][2] * b};
    outR = v[0];
    outG = v[1];
    outB = v[2];
    return vora::kErrorSuccess;
}

uint32_t Apply3DLUT(int r, int g, int b, C3D& grid, int& outR, int& outG, int& outB)
{
    double v[3];
    if (Apply3DLUT(static_cast<double>(r), static_cast<double>(g), static_cast<double>(b), grid, v[0], v[1], v[2]) !=
        vora::kErrorSuccess) {
        return vora::kErrorGeneral;
    }
    // A result that no int holds gets the same code as a miss, unlike in the int ApplyMatrix.
    return truncateAll(v, outR, outG, outB) ? vora::kErrorSuccess : vora::kErrorGeneral;
}

uint32_t Apply3DLUT(double r, double g, double b, C3D& grid, double& outR, double& outG, double& outB)
{
    return applyThrough(f1, r, g, b, grid, outR, outG, outB);
}

uint32_t Apply3DLUT2(double r, double g, double b, C3D& grid, double& outR, double& outG, double& outB)
{
    return applyThrough(f1v3, r, g, b, grid, outR, outG, outB);
}

bool f1(CIEColour& out, const CIEColour& in, C3D& grid)
{
    if (const LatticeIndex* lattice = grid.lattice()) {
        const LatticeIndex::Answer answer = lattice->f1(out, in, grid);
        // Unbounded alone sends the input on to the full search. Any other answer is final, so a
        // miss returns false without a second try. A grid with a lattice never has its buckets
        // consulted here.
        if (answer != LatticeIndex::Answer::Unbounded) {
            return answer == LatticeIndex::Answer::Found;
        }
    } else if (const CellBuckets* buckets = grid.bucketsForLookUp()) {
        const CellBuckets::Answer answer = buckets->f1(out, in, grid);
        if (answer != CellBuckets::Answer::Unbounded) {
            return answer == CellBuckets::Answer::Found;
        }
    }
    return f1Around(out, in, grid, NearestCell::find(grid, NearestCell::Step{1, 1, 1}, in));
}

bool f1Around(CIEColour& out, const CIEColour& in, const C3D& grid, const NearestCell::Cell& nearest)
{
    return lookUpUnitAround(out, in, grid, nearest, 1);
}

bool f1v2(CIEColour& out, const CIEColour& in, C3D& grid)
{
    // Found once, for unit steps; the wider and backward edges below all reuse it.
    const NearestCell::Cell c0 = NearestCell::find(grid, NearestCell::Step{1, 1, 1}, in);
    // The unit pass runs twice; the second finds what the first found.
    for (int pass = 0; pass < 2; ++pass) {
        if (lookUpUnitAround(out, in, grid, c0, 1)) {
            return true;
        }
    }
    int nR, nG, nB;
    grid.getsize(nR, nG, nB);
    // The edges tried are 2, then 3 and -1, then 4 and -2, and so on. At m = 1 the backward edge
    // would be 0, a cube shrunk to one node, hence the test for m >= 2. The red axis sets how far
    // the edges go, while the anchor test in lookUpUnitAround keeps the other axes in range.
    for (int m = 1; m <= nR - 1; ++m) {
        if (lookUpUnitAround(out, in, grid, c0, 1 + m)) {
            return true;
        }
        if (m >= 2 && lookUpUnitAround(out, in, grid, c0, 1 - m)) {
            return true;
        }
    }
    return false;
}

bool f1v3(CIEColour& out, const CIEColour& in, C3D& grid)
{
    int nR, nG, nB;
    grid.getsize(nR, nG, nB);
    // The blue step changes fastest: (1, 1, 1), then (1, 1, 2) and so on, so cubes long in blue
    // are tried before those wider in green or red.
    for (int sR = 1; sR <= nR - 2; ++sR) {
        for (int sG = 1; sG <= nG - 2; ++sG) {
            for (int sB = 1; sB <= nB - 2; ++sB) {
                const NearestCell::Step s{sR, sG, sB};
                const NearestCell::Cell c0 = NearestCell::find(grid, s, in);
                int ar[3], ag[3], ab[3];
                // Anchors move by the step itself, so the cubes tried adjoin without overlapping
                // in the index grid. With nR = 5, sR = 2 and c0.a = 1 the candidates are -1, 1 and
                // 3; only 1 keeps both itself and its far corner, node 3, inside.
                const int nr = anchorsAround(
                    c0.a, sR, [&](int a) { return a >= 0 && a <= nR - 1 - sR; }, ar);
                const int ng = anchorsAround(
                    c0.b, sG, [&](int a) { return a >= 0 && a <= nG - 1 - sG; }, ag);
                const int nb = anchorsAround(
                    c0.c, sB, [&](int a) { return a >= 0 && a <= nB - 1 - sB; }, ab);
                if (lookUpAround(out, in, grid, s, ar, nr, ag, ng, ab, nb)) {
                    return true;
                }
            }
        }
    }
    return false;
}

bool f2(double& w1, double& w2, double& w3, double& w4, const CIEColour& c1, const CIEColour& c2, const CIEColour& c3,
        const CIEColour& c4, const CIEColour& p)
{
    const spt p1 = point(c1), p2 = point(c2), p3 = point(c3), p4 = point(c4), q = point(p);
    double inside, d1, d2, d3, d4;
    inside_of_trigonal_pyramid(inside, d1, d2, d3, d4, p1, p2, p3, p4, q);
    if (inside != 1.0) {
        return false;
    }
    // Each volume leaves out its own vertex: at the centroid all four are equal, and at c1 only w1
    // is above zero. They are not divided by their total here.
    volume_of_trigonal_pyramid(w1, p2, p3, p4, q);
    volume_of_trigonal_pyramid(w2, p3, p4, p1, q);
    volume_of_trigonal_pyramid(w3, p4, p1, p2, q);
    volume_of_trigonal_pyramid(w4, p1, p2, p3, q);
    return true;
}

bool f3(CIEColour& out, const double& w1, const double& w2, const double& w3, const double& w4, const CIEColour& c1,
        const CIEColour& c2, const CIEColour& c3, const CIEColour& c4)
{
    const double w[4] = {w1, w2, w3, w4};
    const double r[4] = {c1.R, c2.R, c3.R, c4.R}, g[4] = {c1.G, c2.G, c3.G, c4.G}, b[4] = {c1.B, c2.B, c3.B, c4.B};
    weightedMean(out, w, r, g, b);
    // A constant true lets lookUpInCell return this call as its own success.
    return true;
}

uint32_t Merge3DLUT(C3D& grid, std::vector<C3D> grids)
{
    int nR, nG, nB;
    grid.getsize(nR, nG, nB);
    if (nR <= 0 || nG <= 0 || nB <= 0) {
        return vora::kErrorGeneral;
    }
    // An "in" value no int holds is refused before any node changes.
    for (int i = 0; i < nR; ++i) {
        for (int j = 0; j < nG; ++j) {
            for (int k = 0; k < nB; ++k) {
                int t;
                for (double in : {grid.Rin(i, j, k), grid.Gin(i, j, k), grid.Bin(i, j, k)}) {
                    if (!truncateToInt(in, t)) {
                        return vora::kErrorInvalidArgument;
                    }
                }
            }
        }
    }
    for (int i = 0; i < nR; ++i) {
        for (int j = 0; j < nG; ++j) {
            for (int k = 0; k < nB; ++k) {
                int v[3] = {0, 0, 0};
                // These cannot fail after the first pass, so their results are not looked at.
                truncateToInt(grid.Rin(i, j, k), v[0]);
                truncateToInt(grid.Gin(i, j, k), v[1]);
                truncateToInt(grid.Bin(i, j, k), v[2]);
                for (C3D& next : grids) {
                    int o[3];
                    // The int arguments select the truncating overload, so fractions are dropped
                    // between grids: 100.9 from one enters the next as 100. The separate o keeps v
                    // whole when a grid fails.
                    if (Apply3DLUT(v[0], v[1], v[2], next, o[0], o[1], o[2]) == vora::kErrorSuccess) {
                        v[0] = o[0];
                        v[1] = o[1];
                        v[2] = o[2];
                    }
                }
                grid.Rout(i, j, k) = v[0];
                grid.Gout(i, j, k) = v[1];
                grid.Bout(i, j, k) = v[2];
            }
        }
    }
    return vora::kErrorSuccess;
}

uint32_t EstimatePower(int count, int* levels, double* curve, double* power)
{
    if (count < 1 || levels == nullptr || curve == nullptr || power == nullptr) {
        return vora::kErrorInvalidArgument;
    }
    const int n = count;
    const double first = curve[0];
    const double last = curve[n - 1];
    const double topLevel = static_cast<double>(levels[n - 1]);
    // Sum of squared differences for exponent p. The curve is shifted to start at 0 and stretched
    // to end at last still: with first = 10 and last = 110, a value of 60 becomes 50 / 100 * 110 =
    // 55. The model is also scaled to reach last at the top level.
    auto error = [&](double p) {
        const double top = std::pow(topLevel, p);
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            const double y = (curve[i] - first) / (last - first) * last;
            const double m = std::pow(static_cast<double>(levels[i]), p) / top * last;
            sum += (m - y) * (m - y);
        }
        return sum;
    };
    // The error of a model that is off by last at each entry; a trial must get below it to be
    // taken.
    double bestError = last * last * n;
    double best = 0.0;
    double step = 3.0;
    double trial = 0.0;
    // A better trial becomes best and the step halves. A worse one turns the step round and, with
    // the halving, cuts it to three quarters: if 0 wins and 3 does not, the next trials are -2.25
    // and, should that fail too, 1.6875. The step shrinks every round, so the loop ends even when
    // each error is NaN, as for a curve whose first and last values are equal; best then stays 0.
    for (;;) {
        const double e = error(trial);
        if (e < bestError) {
            bestError = e;
            best = trial;
            if (e == 0.0) {
                break;
            }
        } else {
            step *= -1.5;
        }
        trial = best + step;
        step /= 2.0;
        if (std::fabs(step) <= 1e-10) {
            break;
        }
    }
    *power = best;
    return vora::kErrorSuccess;
}

} // namespace lut3d
