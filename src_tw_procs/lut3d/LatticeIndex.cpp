#include "lut3d/LatticeIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lut3d/C3D.h"
#include "lut3d/CellTetrahedra.h"
#include "lut3d/ColourTransforms.h"
#include "lut3d/NearestCell.h"
#include "lut3d/SolidGeometry.h"
#include "lut3d/WeightedMean.h"

namespace lut3d {

namespace {

// Rounding of the plane values stays below this share of the distance from the input to a face, with a wide
// safety factor; margins scale with the magnitudes involved and the cells' aspect.
constexpr double kRoundingShare = 1e-11;
// Above this margin (as a share of a cell) most inputs would take the slower search near faces.
constexpr double kLargestMargin = 0.05;
// The nearest-cell sums of cells two steps apart must differ far beyond their rounding.
constexpr double kLeastStepShare = 1e-9;
// Distinct step values per combination beyond which faces are formed per look-up instead of kept.
constexpr std::size_t kMostClassCombinations = 4096;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

int offset(int xyz, int axis) { return (xyz >> (2 - axis)) & 1; }

// The tetrahedron on the sides of a cell's planes: bit 0 below the first corner's plane, bits 1 to 3 beyond the
// planes of the corners at 011, 101 and 110. Where several hold (only within rounding of an edge) the entry
// does not matter: the input is then too near a plane to be weighed without the test.
constexpr unsigned char kTetrahedronBySides[16] = {2, 0, 1, 0, 3, 0, 2, 0, 4, 0, 2, 0, 2, 0, 2, 0};

} // namespace

inline int LatticeIndex::Axis::cellOf(double x) const
{
    if (!(x > levels[0])) {
        return 0;
    }
    if (x >= levels[cells]) {
        return cells - 1;
    }
    const double t = (x - origin) * bucketScale;
    int a = bucket[std::min(static_cast<std::size_t>(t), bucket.size() - 1)];
    while (a > 0 && levels[a] > x) {
        --a;
    }
    while (a + 1 < cells && levels[a + 1] <= x) {
        ++a;
    }
    return a;
}

std::shared_ptr<const LatticeIndex> LatticeIndex::detect(const C3D& grid)
{
    int n[3];
    grid.getsize(n[0], n[1], n[2]);
    if (n[0] < 2 || n[1] < 2 || n[2] < 2) {
        return nullptr;
    }
    std::shared_ptr<LatticeIndex> index(new LatticeIndex());
    for (int axis = 0; axis < 3; ++axis) {
        Axis& a = index->axis_[axis];
        a.cells = n[axis] - 1;
        for (int i = 0; i < n[axis]; ++i) {
            const double* v = grid.node(axis == 0 ? i : 0, axis == 1 ? i : 0, axis == 2 ? i : 0);
            const double level = v[axis];
            if (!std::isfinite(level) || (i > 0 && !(level > a.levels.back()))) {
                return nullptr;
            }
            a.levels.push_back(level);
        }
    }
    // Every node on its levels, to the bit: the weights are formed from the levels.
    for (int i = 0; i < n[0]; ++i) {
        for (int j = 0; j < n[1]; ++j) {
            for (int k = 0; k < n[2]; ++k) {
                const double* v = grid.node(i, j, k);
                if (!sameBits(v[0], index->axis_[0].levels[i]) || !sameBits(v[1], index->axis_[1].levels[j]) ||
                    !sameBits(v[2], index->axis_[2].levels[k])) {
                    return nullptr;
                }
            }
        }
    }
    double minStep = HUGE_VAL, maxStep = 0.0, scale = 0.0;
    for (Axis& a : index->axis_) {
        for (int c = 0; c < a.cells; ++c) {
            const double step = a.levels[c + 1] - a.levels[c];
            std::size_t cls = 0;
            while (cls < a.steps.size() && !sameBits(a.steps[cls], step)) {
                ++cls;
            }
            if (cls == a.steps.size()) {
                a.steps.push_back(step);
            }
            a.stepClass.push_back(static_cast<int>(cls));
            a.inverse.push_back(1.0 / step);
            minStep = std::min(minStep, step);
            maxStep = std::max(maxStep, step);
        }
        scale = std::max({scale, std::fabs(a.levels.front()), std::fabs(a.levels.back())});
        // Four buckets a cell (one on even steps); the look-up steps over what rounding of the bucket number put
        // off by one.
        a.even = a.steps.size() == 1;
        const std::size_t buckets = static_cast<std::size_t>(a.cells) * (a.even ? 1 : 4);
        a.origin = a.levels.front();
        a.bucketScale = static_cast<double>(buckets) / (a.levels.back() - a.levels.front());
        a.bucket.resize(buckets);
        int at = 0;
        for (std::size_t b = 0; b < buckets; ++b) {
            const double start = a.origin + static_cast<double>(b) / a.bucketScale;
            while (at + 1 < a.cells && a.levels[at + 1] <= start) {
                ++at;
            }
            a.bucket[b] = at;
        }
    }
    if (!std::isfinite(scale) || !(minStep > 0.0) || !std::isfinite(maxStep)) {
        return nullptr;
    }
    index->scale_ = scale;
    index->marginPerMagnitude_ = kRoundingShare * maxStep / (minStep * minStep);
    index->insideMargin_ = index->marginPerMagnitude_ * (scale + scale);
    index->minStep_ = minStep;
    index->maxStep_ = maxStep;
    auto margin = [&](double magnitude) {
        return kRoundingShare * (scale + magnitude) * maxStep / (minStep * minStep);
    };
    // Inputs far outside the levels keep the margins only up to a bound; beyond it the plain scan answers.
    auto covered = [&](double bound) {
        return margin(bound) <= kLargestMargin && minStep >= kLeastStepShare * (scale + bound);
    };
    index->bound_ = 1e3 * std::max(scale, maxStep);
    if (!covered(index->bound_)) {
        index->bound_ = scale + maxStep;
        if (!covered(index->bound_)) {
            return nullptr;
        }
    }
    index->strideG_ = static_cast<std::size_t>(n[2]);
    index->strideR_ = static_cast<std::size_t>(n[1]) * index->strideG_;
    for (int t = 0; t < 5; ++t) {
        for (int v = 0; v < 4; ++v) {
            const int xyz = kTetrahedra[t][v];
            index->vertexOffset_[t][v] = static_cast<std::ptrdiff_t>(
                grid.node(offset(xyz, 0), offset(xyz, 1), offset(xyz, 2)) - grid.node(0, 0, 0));
            index->outOffset_[t][v] = index->vertexOffset_[t][v] / static_cast<std::ptrdiff_t>(C3D::kValuesPerNode) * 3;
        }
    }
    index->out_.reserve(static_cast<std::size_t>(n[0]) * index->strideR_ * 3);
    for (int i = 0; i < n[0]; ++i) {
        for (int j = 0; j < n[1]; ++j) {
            for (int k = 0; k < n[2]; ++k) {
                const double* v = grid.node(i, j, k);
                index->out_.insert(index->out_.end(), v + 3, v + 6);
            }
        }
    }
    const std::size_t combinations =
        index->axis_[0].steps.size() * index->axis_[1].steps.size() * index->axis_[2].steps.size();
    if (combinations <= kMostClassCombinations) {
        index->classFaces_.resize(combinations * 5);
        std::vector<int> first[3];
        for (int axis = 0; axis < 3; ++axis) {
            const Axis& a = index->axis_[axis];
            first[axis].assign(a.steps.size(), -1);
            for (int c = a.cells - 1; c >= 0; --c) {
                first[axis][static_cast<std::size_t>(a.stepClass[c])] = c;
            }
        }
        std::size_t at = 0;
        for (int r : first[0]) {
            for (int g : first[1]) {
                for (int b : first[2]) {
                    index->formFaces({r, g, b}, *reinterpret_cast<Faces(*)[5]>(&index->classFaces_[at]));
                    at += 5;
                }
            }
        }
        index->singleClass_ = combinations == 1;
        index->even_ = index->singleClass_;
    }
    if (index->even_) {
        // Face f's first vertex is vertex f + 1.
        for (int axis = 0; axis < 3; ++axis) {
            Axis& a = index->axis_[axis];
            index->evenOrigin_[axis] = a.origin;
            index->evenScale_[axis] = a.bucketScale;
            index->evenCells_[axis] = static_cast<unsigned>(a.cells);
            a.offsetTerms.resize(static_cast<std::size_t>(a.cells) * 5 * 4);
            for (int c = 0; c < a.cells; ++c) {
                for (int t = 0; t < 5; ++t) {
                    const Faces& faces = index->classFaces_[static_cast<std::size_t>(t)];
                    const double* normal = axis == 0 ? faces.n0 : axis == 1 ? faces.n1 : faces.n2;
                    for (int f = 0; f < 4; ++f) {
                        const int vertex = kTetrahedra[t][(f + 1) & 3];
                        a.offsetTerms[(static_cast<std::size_t>(c) * 5 + static_cast<std::size_t>(t)) * 4 +
                                      static_cast<std::size_t>(f)] =
                            normal[f] * a.levels[static_cast<std::size_t>(c + offset(vertex, axis))];
                    }
                }
            }
        }
    }
    return index;
}

void LatticeIndex::formFaces(const int (&cell)[3], Faces (&into)[5]) const
{
    for (int t = 0; t < 5; ++t) {
        spt p[4];
        for (int v = 0; v < 4; ++v) {
            const int xyz = kTetrahedra[t][v];
            p[v] = spt(axis_[0].levels[cell[0] + offset(xyz, 0)], axis_[1].levels[cell[1] + offset(xyz, 1)],
                       axis_[2].levels[cell[2] + offset(xyz, 2)]);
        }
        for (int f = 0; f < 4; ++f) {
            const spt& a = p[kFaces[f][0]];
            const spt& b = p[kFaces[f][1]];
            const spt& c = p[kFaces[f][2]];
            // As area_of_triangle and the distance's plane form it: (b - a) x (c - a).
            spt n;
            vector_product(n, spt(b.x - a.x, b.y - a.y, b.z - a.z), spt(c.x - a.x, c.y - a.y, c.z - a.z));
            Faces& faces = into[t];
            faces.n0[f] = n.x;
            faces.n1[f] = n.y;
            faces.n2[f] = n.z;
            faces.length[f] = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            faces.area[f] = faces.length[f] / 2.0;
        }
    }
}

const LatticeIndex::Faces* LatticeIndex::faces(const int (&cell)[3], Faces (&scratch)[5]) const
{
    if (classFaces_.empty()) {
        formFaces(cell, scratch);
        return scratch;
    }
    const std::size_t r = static_cast<std::size_t>(axis_[0].stepClass[cell[0]]);
    const std::size_t g = static_cast<std::size_t>(axis_[1].stepClass[cell[1]]);
    const std::size_t b = static_cast<std::size_t>(axis_[2].stepClass[cell[2]]);
    return &classFaces_[((r * axis_[1].steps.size() + g) * axis_[2].steps.size() + b) * 5];
}

inline bool LatticeIndex::clearOfFaces(const double (&u)[3], double mu, int& tetrahedron)
{
    // Corner 000 cuts off below u + v + w = 1; the corners at 011, 101 and 110 where one fraction falls short of
    // the other two by a cell; the central one holds the rest.
    const double sum = u[0] + u[1] + u[2] - 1.0;
    const double corner011 = u[1] + u[2] - u[0] - 1.0;
    const double corner101 = u[0] + u[2] - u[1] - 1.0;
    const double corner110 = u[0] + u[1] - u[2] - 1.0;
    // With more room than mu to the cell's faces and to all four planes, the planes' sides name the one
    // tetrahedron that holds the input (at most one corner plane is passed, none below the first).
    const double toCellFaces =
        std::min(std::min(std::min(u[0], u[1]), std::min(u[2], 1.0 - u[0])), std::min(1.0 - u[1], 1.0 - u[2]));
    const double toPlanes =
        std::min(std::min(std::fabs(sum), std::fabs(corner011)), std::min(std::fabs(corner101), std::fabs(corner110)));
    // By table rather than by branches: the tetrahedron changes from one input to the next.
    const unsigned sides = static_cast<unsigned>(sum < 0.0) | static_cast<unsigned>(corner011 > 0.0) << 1 |
                           static_cast<unsigned>(corner101 > 0.0) << 2 | static_cast<unsigned>(corner110 > 0.0) << 3;
    tetrahedron = kTetrahedronBySides[sides];
    return std::min(toCellFaces, toPlanes) > mu;
}

// f2's inside test, then its weights and f3's mean, on one tetrahedron of a cell with the faces kept for its
// steps: the planes, values and weights the plain test forms, in the same order.
bool LatticeIndex::weighIfInside(CIEColour& out, const CIEColour& in, const C3D& grid, const int (&cell)[3],
                                 int tetrahedron) const
{
    Faces scratch[5];
    const Faces& faces = this->faces(cell, scratch)[tetrahedron];
    // Vertex v's coordinates at slot (v + 3) & 3: face f's first vertex is f + 1, its reference vertex f.
    double x[4], y[4], z[4];
    for (int v = 0; v < 4; ++v) {
        const int xyz = kTetrahedra[tetrahedron][v];
        const int f = (v + 3) & 3;
        x[f] = axis_[0].levels[cell[0] + offset(xyz, 0)];
        y[f] = axis_[1].levels[cell[1] + offset(xyz, 1)];
        z[f] = axis_[2].levels[cell[2] + offset(xyz, 2)];
    }
    // inside_of_trigonal_pyramid: face f through vertices f + 1, f + 2, f + 3, oriented towards vertex f.
    double value[4];
    bool flat = false;
    for (int f = 0; f < 4; ++f) {
        double a = faces.n0[f], b = faces.n1[f], c = faces.n2[f];
        double d = -(a * x[f] + b * y[f] + c * z[f]);
        const int ref = (f + 3) & 3; // vertex f sits at slot f - 1
        if (a * x[ref] + b * y[ref] + c * z[ref] + d < 0.0) {
            a = -a;
            b = -b;
            c = -c;
            d = -d;
        }
        flat = flat || (a == 0.0 && b == 0.0 && c == 0.0);
        value[f] = a * in.R + b * in.G + c * in.B + d;
    }
    const bool nonNegative = value[0] >= 0.0 && value[1] >= 0.0 && value[2] >= 0.0 && value[3] >= 0.0;
    const bool allZero = value[0] == 0.0 && value[1] == 0.0 && value[2] == 0.0 && value[3] == 0.0;
    if (!nonNegative || allZero || flat) {
        return false;
    }
    double r[4], g[4], b[4];
    const double* corner = grid.node(cell[0], cell[1], cell[2]);
    for (int v = 0; v < 4; ++v) {
        const double* node = corner + vertexOffset_[tetrahedron][v];
        r[v] = node[3];
        g[v] = node[4];
        b[v] = node[5];
    }
    double d[4], w[4];
    planeOffsets(faces, x, y, z, d);
    volumes(faces, d, in, w);
    weightedMean(out, w, r, g, b);
    return true;
}

// plane_equation's offset of each face's plane through its first vertex, at (x, y, z)[f]: 0 - (a x + b y + c z).
// Its sign cannot matter (0 - 0 is +0 where the plain form gives -0): the volumes take the value's magnitude,
// and a value offset by a zero is the same value.
inline void LatticeIndex::planeOffsets(const Faces& faces, const double (&x)[4], const double (&y)[4],
                                       const double (&z)[4], double (&d)[4])
{
    for (int f = 0; f < 4; ++f) {
        d[f] = 0.0 - (faces.n0[f] * x[f] + faces.n1[f] * y[f] + faces.n2[f] * z[f]);
    }
}

// volume_of_trigonal_pyramid of each face and the input, the faces' planes offset by d.
inline void LatticeIndex::volumes(const Faces& faces, const double (&d)[4], const CIEColour& in, double (&w)[4])
{
#if defined(__SSE2__)
    // Two faces a step: the same IEEE operations in the same order as one at a time, so the same bits.
    for (int f = 0; f < 4; f += 2) {
        const __m128d value =
            _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_loadu_pd(&faces.n0[f]), _mm_set1_pd(in.R)),
                                             _mm_mul_pd(_mm_loadu_pd(&faces.n1[f]), _mm_set1_pd(in.G))),
                                  _mm_mul_pd(_mm_loadu_pd(&faces.n2[f]), _mm_set1_pd(in.B))),
                       _mm_loadu_pd(&d[f]));
        const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), value);
        const __m128d distance = _mm_div_pd(magnitude, _mm_loadu_pd(&faces.length[f]));
        storeVolumes(&w[f], _mm_loadu_pd(&faces.area[f]), distance);
    }
#else
    for (int f = 0; f < 4; ++f) {
        // The plane's value at the input, then its distance.
        const double value = faces.n0[f] * in.R + faces.n1[f] * in.G + faces.n2[f] * in.B + d[f];
        const double distance = std::fabs(value) / faces.length[f];
        w[f] = faces.area[f] > 0.0 && distance > 0.0 ? faces.area[f] * distance / 3.0 : 0.0;
    }
#endif
}

// The tetrahedra of a cell that may hold fractions u of it, given room mu for rounding: bit n for order n.
unsigned LatticeIndex::possibleTetrahedra(const double (&u)[3], double mu)
{
    const double sum = u[0] + u[1] + u[2] - 1.0;
    const double corner011 = u[1] + u[2] - u[0] - 1.0;
    const double corner101 = u[0] + u[2] - u[1] - 1.0;
    const double corner110 = u[0] + u[1] - u[2] - 1.0;
    unsigned mask = 0;
    mask |= -sum >= -mu ? 1u : 0u;
    mask |= corner011 >= -mu ? 2u : 0u;
    mask |= sum >= -mu && -corner011 >= -mu && -corner101 >= -mu && -corner110 >= -mu ? 4u : 0u;
    mask |= corner101 >= -mu ? 8u : 0u;
    mask |= corner110 >= -mu ? 16u : 0u;
    return mask;
}

// Near a face: the scan's nearest cell among the few that can win it, then the plain 27-cell search, passing
// over cells and tetrahedra the input is clear of (they cannot hold it).
bool LatticeIndex::boxSearch(CIEColour& out, const CIEColour& in, const C3D& grid, const int (&cell)[3], double mu,
                             double slack) const
{
    const double q[3] = {in.R, in.G, in.B};
    // The sum is four times the per-axis sums |q - level| + |q - next level|, least at the holding cell or a
    // neighbour on every axis; cells further away cost more by two steps and more, far beyond rounding. Only
    // cells within rounding of the least on every axis can win the scan, so only they are summed as it sums.
    int candidates[3][3];
    int counts[3];
    for (int axis = 0; axis < 3; ++axis) {
        const std::vector<double>& l = axis_[axis].levels;
        const int from = std::max(cell[axis] - 1, 0), to = std::min(cell[axis] + 1, axis_[axis].cells - 1);
        double sums[3];
        double least = HUGE_VAL;
        for (int c = from; c <= to; ++c) {
            sums[c - from] = std::fabs(q[axis] - l[c]) + std::fabs(q[axis] - l[c + 1]);
            least = std::min(least, sums[c - from]);
        }
        counts[axis] = 0;
        for (int c = from; c <= to; ++c) {
            if (sums[c - from] <= least + 16.0 * slack) {
                candidates[axis][counts[axis]++] = c;
            }
        }
    }
    const NearestCell::Step unit{1, 1, 1};
    NearestCell::Cell best{candidates[0][0], candidates[1][0], candidates[2][0]};
    // One candidate on every axis is the scan's cell; only several need their sums compared.
    const bool several = counts[0] > 1 || counts[1] > 1 || counts[2] > 1;
    double bestCost = several ? NearestCell::cost(grid, unit, best, in) : 0.0;
    for (int x = 0; x < counts[0] && several; ++x) {
        for (int y = 0; y < counts[1]; ++y) {
            for (int z = 0; z < counts[2]; ++z) {
                const NearestCell::Cell candidate{candidates[0][x], candidates[1][y], candidates[2][z]};
                const double v = NearestCell::cost(grid, unit, candidate, in);
                if (v < bestCost) {
                    best = candidate;
                    bestCost = v;
                }
            }
        }
    }
    const int c0[3] = {best.a, best.b, best.c};
    int lo[3], hi[3];
    for (int axis = 0; axis < 3; ++axis) {
        lo[axis] = std::max(c0[axis] - 1, 0);
        hi[axis] = std::min(c0[axis] + 1, axis_[axis].cells - 1);
    }
    double u[3];
    auto near = [&](int axis, int c) {
        const std::vector<double>& l = axis_[axis].levels;
        u[axis] = (q[axis] - l[c]) * axis_[axis].inverse[c];
        return q[axis] >= l[c] - slack && q[axis] <= l[c + 1] + slack;
    };
    for (int a = lo[0]; a <= hi[0]; ++a) {
        if (!near(0, a)) {
            continue;
        }
        for (int b = lo[1]; b <= hi[1]; ++b) {
            if (!near(1, b)) {
                continue;
            }
            for (int c = lo[2]; c <= hi[2]; ++c) {
                if (!near(2, c)) {
                    continue;
                }
                const unsigned tetrahedra = possibleTetrahedra(u, mu);
                const int at[3] = {a, b, c};
                for (int t = 0; t < 5; ++t) {
                    if ((tetrahedra & (1u << t)) && weighIfInside(out, in, grid, at, t)) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

// The input lies clear of every face of this tetrahedron of the cell: f2's weights and f3's mean, nothing else.
inline void LatticeIndex::weighClear(CIEColour& out, const CIEColour& in, const int (&cell)[3], int tetrahedron) const
{
    // Held by this tetrahedron alone: f2's weights and f3's mean, nothing else. The vertices' "in" values are
    // the levels, to the bit.
    const double* corner = cornerOut(cell);
    double r[4], g[4], b[4], x[4], y[4], z[4];
    for (int v = 0; v < 4; ++v) {
        const double* node = corner + outOffset_[tetrahedron][v];
        r[v] = node[0];
        g[v] = node[1];
        b[v] = node[2];
        // Face f's first vertex is f + 1.
        const int f = (v + 3) & 3;
        const int xyz = kTetrahedra[tetrahedron][v];
        x[f] = axis_[0].levels[static_cast<std::size_t>(cell[0] + offset(xyz, 0))];
        y[f] = axis_[1].levels[static_cast<std::size_t>(cell[1] + offset(xyz, 1))];
        z[f] = axis_[2].levels[static_cast<std::size_t>(cell[2] + offset(xyz, 2))];
    }
    Faces scratch[5];
    const Faces& faces =
        singleClass_ ? classFaces_[static_cast<std::size_t>(tetrahedron)] : this->faces(cell, scratch)[tetrahedron];
    double d[4], w[4];
    planeOffsets(faces, x, y, z, d);
    volumes(faces, d, in, w);
    weightedMean(out, w, r, g, b);
}

// The tetrahedron's offset terms give its planes' offsets as planeOffsets forms them, the same sums of the
// same products, without the vertices' levels.
inline void LatticeIndex::weighEven(CIEColour& out, const CIEColour& in, const int (&cell)[3], const double* corner,
                                    int tetrahedron) const
{
    const std::size_t at[3] = {static_cast<std::size_t>(cell[0]), static_cast<std::size_t>(cell[1]),
                               static_cast<std::size_t>(cell[2])};
    const std::size_t t = static_cast<std::size_t>(tetrahedron);
    const double* termR = &axis_[0].offsetTerms[(at[0] * 5 + t) * 4];
    const double* termG = &axis_[1].offsetTerms[(at[1] * 5 + t) * 4];
    const double* termB = &axis_[2].offsetTerms[(at[2] * 5 + t) * 4];
    double d[4];
    for (int f = 0; f < 4; ++f) {
        d[f] = 0.0 - (termR[f] + termG[f] + termB[f]);
    }
    double r[4], g[4], b[4];
    for (int v = 0; v < 4; ++v) {
        const double* node = corner + outOffset_[t][v];
        r[v] = node[0];
        g[v] = node[1];
        b[v] = node[2];
    }
    double w[4];
    volumes(classFaces_[t], d, in, w);
    weightedMean(out, w, r, g, b);
}

inline bool LatticeIndex::weighEvenClear(CIEColour& out, const CIEColour& in) const
{
    // Inside the levels' range (NaN is not) the margin of the largest magnitude there serves.
    int cell[3];
    int tetrahedron = 0;
#if defined(__SSE2__)
    // Red and green side by side, the same steps as one at a time; the fractions and planes only choose the
    // tetrahedron, with room to spare for their rounding.
    const __m128d zero = _mm_setzero_pd();
    const __m128d tRG =
        _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(&in.R), _mm_loadu_pd(&evenOrigin_[0])), _mm_loadu_pd(&evenScale_[0]));
    const __m128d tB =
        _mm_mul_sd(_mm_sub_sd(_mm_load_sd(&in.B), _mm_load_sd(&evenOrigin_[2])), _mm_load_sd(&evenScale_[2]));
    // Truncation gives a cell of the grid for every t from just above -1 up to the last cell's end, and none for
    // NaN or beyond; the room to the cell's faces below turns away what lies outside the levels' range.
    const __m128i cellRG = _mm_cvttpd_epi32(tRG);
    cell[0] = _mm_cvtsi128_si32(cellRG);
    cell[1] = _mm_cvtsi128_si32(_mm_srli_si128(cellRG, 4));
    cell[2] = _mm_cvttsd_si32(tB);
    if (static_cast<unsigned>(cell[0]) >= evenCells_[0] || static_cast<unsigned>(cell[1]) >= evenCells_[1] ||
        static_cast<unsigned>(cell[2]) >= evenCells_[2]) {
        return false;
    }
    // The cell's nodes, two along blue at each of four places, are on their way while the tetrahedron is chosen.
    const double* corner = cornerOut(cell);
    for (const std::size_t at : {std::size_t{0}, strideG_ * 3, strideR_ * 3, (strideR_ + strideG_) * 3}) {
        _mm_prefetch(reinterpret_cast<const char*>(corner + at), _MM_HINT_T0);
    }
    const __m128d uRG = _mm_sub_pd(tRG, _mm_cvtepi32_pd(cellRG));
    const double u0 = _mm_cvtsd_f64(uRG), u1 = _mm_cvtsd_f64(_mm_unpackhi_pd(uRG, uRG));
    const double u2 = _mm_cvtsd_f64(tB) - cell[2];
    // (sum, -corner011) and (corner101, corner110), as clearOfFaces names them.
    const __m128d flipHigh = _mm_set_pd(-0.0, 0.0);
    const __m128d first = _mm_add_pd(_mm_set1_pd(u0), _mm_xor_pd(_mm_set1_pd(u1 + u2 - 1.0), flipHigh));
    const __m128d corners = _mm_add_pd(_mm_set1_pd(u0 - 1.0), _mm_xor_pd(_mm_set1_pd(u2 - u1), flipHigh));
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    const __m128d uB = _mm_set1_pd(u2);
    const __m128d room =
        _mm_min_pd(_mm_min_pd(_mm_min_pd(uRG, _mm_sub_pd(one, uRG)), _mm_min_pd(uB, _mm_sub_pd(one, uB))),
                   _mm_min_pd(_mm_and_pd(first, absMask), _mm_and_pd(corners, absMask)));
    if (_mm_movemask_pd(_mm_cmpgt_pd(room, _mm_set1_pd(insideMargin_))) != 3) {
        return false;
    }
    const unsigned sides = static_cast<unsigned>(_mm_movemask_pd(_mm_cmplt_pd(first, zero))) |
                           static_cast<unsigned>(_mm_movemask_pd(_mm_cmpgt_pd(corners, zero))) << 2;
    tetrahedron = kTetrahedronBySides[sides];
#else
    const double q[3] = {in.R, in.G, in.B};
    double u[3];
    bool inside = true;
    for (int axis = 0; axis < 3; ++axis) {
        const double t = (q[axis] - evenOrigin_[axis]) * evenScale_[axis];
        const bool within = t > 0.0 && t < static_cast<double>(evenCells_[axis]);
        inside = inside && within;
        const int c = static_cast<int>(within ? t : 0.0);
        cell[axis] = c;
        u[axis] = t - c;
    }
    if (!inside || !clearOfFaces(u, insideMargin_, tetrahedron)) {
        return false;
    }
#endif
    weighEven(out, in, cell, cornerOut(cell), tetrahedron);
    return true;
}

LatticeIndex::Answer LatticeIndex::f1(CIEColour& out, const CIEColour& in, const C3D& grid) const
{
    if (even_ && weighEvenClear(out, in)) {
        return Answer::Found;
    }
    return f1Rest(out, in, grid);
}

[[gnu::noinline]] LatticeIndex::Answer LatticeIndex::f1Rest(CIEColour& out, const CIEColour& in, const C3D& grid) const
{
    const double q[3] = {in.R, in.G, in.B};
    int cell[3];
    double u[3];
    int tetrahedron = 0;
    // A NaN makes every face value NaN: no tetrahedron holds it.
    if (std::isnan(q[0]) || std::isnan(q[1]) || std::isnan(q[2])) {
        return Answer::NotFound;
    }
    const double magnitude = std::max({std::fabs(q[0]), std::fabs(q[1]), std::fabs(q[2])});
    if (!(magnitude <= bound_)) {
        return Answer::Unbounded;
    }
    const double mu = marginPerMagnitude_ * (scale_ + magnitude);
    const double slack = mu * minStep_;
    for (int axis = 0; axis < 3; ++axis) {
        if (q[axis] < axis_[axis].levels.front() - slack || q[axis] > axis_[axis].levels.back() + slack) {
            return Answer::NotFound;
        }
    }
    if (even_) {
        // Even steps: the cell and the fractions by one multiplication. The levels sit on the steps to within
        // rounding far inside the margins, so a fraction clear of them names the holding cell.
        for (int axis = 0; axis < 3; ++axis) {
            const Axis& a = axis_[axis];
            const double t = (q[axis] - a.origin) * a.bucketScale;
            const int c = t > 0.0 ? std::min(static_cast<int>(t), a.cells - 1) : 0;
            cell[axis] = c;
            u[axis] = t - c;
        }
    } else {
        // The cell at the start of the input's bucket: a fraction of it clear of the margins names the holding
        // cell; anything else finds the cell exactly below.
        for (int axis = 0; axis < 3; ++axis) {
            const Axis& a = axis_[axis];
            const double t = (q[axis] - a.origin) * a.bucketScale;
            const int c = a.bucket[t > 0.0 ? std::min(static_cast<std::size_t>(t), a.bucket.size() - 1) : 0];
            cell[axis] = c;
            u[axis] = (q[axis] - a.levels[c]) * a.inverse[c];
        }
    }
    if (clearOfFaces(u, mu, tetrahedron)) {
        weighClear(out, in, cell, tetrahedron);
        return Answer::Found;
    }
    for (int axis = 0; axis < 3; ++axis) {
        cell[axis] = axis_[axis].cellOf(q[axis]);
    }
    return boxSearch(out, in, grid, cell, mu, slack) ? Answer::Found : Answer::NotFound;
}

} // namespace lut3d
