#include "lut3d/CellBuckets.h"

#include "lut3d/C3D.h"
#include "lut3d/CellTetrahedra.h"
#include "lut3d/CellTree.h"
#include "lut3d/WeightedMean.h"
#include "twbase/CpuFeatures.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <utility>

namespace lut3d {

namespace {

// "in" values up to this magnitude keep every plane product finite.
constexpr double kMostMagnitude = 1e75;
// Buckets along an axis for each cell along it, whole numbers so that on a grid near a lattice a bucket keeps
// to its share of one cell: finer buckets list fewer tetrahedra but cost memory. Past either limit the buckets
// grow coarser, down to the least share.
constexpr int kBucketsPerCell = 4;
constexpr int kLeastBucketsPerCell = 2;
constexpr std::size_t kMostBuckets = std::size_t{8} << 20;
constexpr std::size_t kMostEntries = std::size_t{1} << 25;
// The tetrahedra's planes are kept while they fit the caches: past that, fetching them costs more than
// forming them from the nodes.
constexpr std::size_t kMostPlaneBytes = std::size_t{8} << 20;

// Tetrahedra so thin that rounding may let their test pass anywhere are tested against every bucket.
constexpr int kMostDoubtful = 64;
// Rounding of a plane, its value or a corner-distance sum stays far below these shares of its magnitude.
constexpr double kPlaneShare = 1e-13;
constexpr double kCostShare = 1e-9;
// A bucket's box reaches this share of a bucket beyond its bounds, for inputs whose bucket number rounded.
constexpr double kBucketOverlap = 1e-6;

// A long list's entry: a cell's corner node number with its tetrahedra to test (never none, so 0 ends a list),
// marked where the nearest cell decides whether the search reaches it; after the entries of a bucket with marked
// ones, the corner node numbers of the cells that may be nearest there, ascending.
constexpr std::uint32_t kCornerBits = 0x00ffffffu;
constexpr int kMaskShift = 24;
constexpr std::uint32_t kDepends = 1u << 29;
constexpr std::uint32_t kNearest = 1u << 30;
// A slot: five bits of tetrahedra for each cell xyz of its block, then a bit for each axis the block starts one
// back from the home on.
constexpr int kMaskBits = 5;
constexpr int kBackShift = 8 * kMaskBits;

// A cell's corner node number on a grid of the given nodes, and back.
inline std::uint32_t cornerNumber(const int (&nodes)[3], int a, int b, int c)
{
    return static_cast<std::uint32_t>((static_cast<std::size_t>(a) * nodes[1] + b) * nodes[2] + c);
}

inline NearestCell::Cell cellOfCorner(const int (&nodes)[3], std::uint32_t corner)
{
    const std::uint32_t plane = static_cast<std::uint32_t>(nodes[1]) * static_cast<std::uint32_t>(nodes[2]);
    return NearestCell::Cell{
        static_cast<int>(corner / plane),
        static_cast<int>(corner / static_cast<std::uint32_t>(nodes[2]) % static_cast<std::uint32_t>(nodes[1])),
        static_cast<int>(corner % static_cast<std::uint32_t>(nodes[2]))};
}

// Whether the 27-cell search around from reaches cell.
inline bool around(const NearestCell::Cell& from, const NearestCell::Cell& cell)
{
    return std::abs(from.a - cell.a) <= 1 && std::abs(from.b - cell.b) <= 1 && std::abs(from.c - cell.c) <= 1;
}

// plane_equation through p1, p2, p3 oriented towards ref, to the bit.
inline void facePlane(const double* p1, const double* p2, const double* p3, const double* ref, double (&plane)[4])
{
    const double e1x = p2[0] - p1[0], e1y = p2[1] - p1[1], e1z = p2[2] - p1[2];
    const double e2x = p3[0] - p1[0], e2y = p3[1] - p1[1], e2z = p3[2] - p1[2];
    double a = e1y * e2z - e1z * e2y;
    double b = e1z * e2x - e1x * e2z;
    double c = e1x * e2y - e1y * e2x;
    double d = -(a * p1[0] + b * p1[1] + c * p1[2]);
    if (a * ref[0] + b * ref[1] + c * ref[2] + d < 0.0) {
        a = -a;
        b = -b;
        c = -c;
        d = -d;
    }
    plane[0] = a;
    plane[1] = b;
    plane[2] = c;
    plane[3] = d;
}

inline double planeValue(const double (&plane)[4], const double* q)
{
    return plane[0] * q[0] + plane[1] * q[1] + plane[2] * q[2] + plane[3];
}

// f2 and f3 past the inside test's face values: the volumes' weights and the mean, or false for a flat
// tetrahedron or an input on all four faces.
inline bool weighInside(CIEColour& out, const double (&planes)[4][4], const double (&value)[4],
                        const double* const (&p)[4])
{
    bool flat = false;
    for (int f = 0; f < 4; ++f) {
        flat = flat || (planes[f][0] == 0.0 && planes[f][1] == 0.0 && planes[f][2] == 0.0);
    }
    if (flat || (value[0] == 0.0 && value[1] == 0.0 && value[2] == 0.0 && value[3] == 0.0)) {
        return false;
    }
    // volume_of_trigonal_pyramid of face f and the input: its area and distance share the face's normal.
    double w[4];
#if defined(__SSE2__)
    // Two faces a step.
    for (int f = 0; f < 4; f += 2) {
        const __m128d n0 = _mm_set_pd(planes[f + 1][0], planes[f][0]);
        const __m128d n1 = _mm_set_pd(planes[f + 1][1], planes[f][1]);
        const __m128d n2 = _mm_set_pd(planes[f + 1][2], planes[f][2]);
        const __m128d length =
            _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(n0, n0), _mm_mul_pd(n1, n1)), _mm_mul_pd(n2, n2)));
        const __m128d area = _mm_div_pd(length, _mm_set1_pd(2.0));
        const __m128d distance = _mm_div_pd(_mm_andnot_pd(_mm_set1_pd(-0.0), _mm_loadu_pd(&value[f])), length);
        storeVolumes(&w[f], area, distance);
    }
#else
    for (int f = 0; f < 4; ++f) {
        const double* n = planes[f];
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const double area = length / 2.0;
        const double distance = std::fabs(value[f]) / length;
        w[f] = area > 0.0 && distance > 0.0 ? area * distance / 3.0 : 0.0;
    }
#endif
    double r[4], g[4], b[4];
    for (int v = 0; v < 4; ++v) {
        r[v] = p[v][3];
        g[v] = p[v][4];
        b[v] = p[v][5];
    }
    weightedMean(out, w, r, g, b);
    return true;
}

// f2 and f3 on one tetrahedron, its planes formed face by face as the inside test forms them.
inline bool weigh(CIEColour& out, const double (&q)[3], const double* const (&p)[4])
{
    double planes[4][4];
    double value[4];
    for (int f = 0; f < 4; ++f) {
        facePlane(p[kFaces[f][0]], p[kFaces[f][1]], p[kFaces[f][2]], p[kFaces[f][3]], planes[f]);
        value[f] = planeValue(planes[f], q);
        // A face value below 0 (or NaN) fails the test whatever the others are.
        if (!(value[f] >= 0.0)) {
            return false;
        }
    }
    return weighInside(out, planes, value, p);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The four lanes' a px + b py + c pz, summed in that order.
[[gnu::target("avx2")]] inline __m256d dot4(__m256d a, __m256d b, __m256d c, __m256d px, __m256d py, __m256d pz)
{
    return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(a, px), _mm256_mul_pd(b, py)), _mm256_mul_pd(c, pz));
}

// weigh with the four faces side by side, face f in lane f: each lane runs the one face's operations in their
// order, and without fused multiply-adds (contraction is off, and AVX2 does not bring them), so the same bits.
[[gnu::target("avx2")]] inline bool weighFourFaces(CIEColour& out, const double (&q)[3], const double* const (&p)[4])
{
    // Vertex v's x, y, z and out R in lane v: a node's first four values, transposed.
    const __m256d v0 = _mm256_loadu_pd(p[0]);
    const __m256d v1 = _mm256_loadu_pd(p[1]);
    const __m256d v2 = _mm256_loadu_pd(p[2]);
    const __m256d v3 = _mm256_loadu_pd(p[3]);
    const __m256d xz01 = _mm256_unpacklo_pd(v0, v1);
    const __m256d yr01 = _mm256_unpackhi_pd(v0, v1);
    const __m256d xz23 = _mm256_unpacklo_pd(v2, v3);
    const __m256d yr23 = _mm256_unpackhi_pd(v2, v3);
    const __m256d x = _mm256_permute2f128_pd(xz01, xz23, 0x20);
    const __m256d y = _mm256_permute2f128_pd(yr01, yr23, 0x20);
    const __m256d z = _mm256_permute2f128_pd(xz01, xz23, 0x31);
    const __m256d red = _mm256_permute2f128_pd(yr01, yr23, 0x31);
    // Face f runs through vertices f + 1, f + 2 and f + 3 (modulo 4) and is oriented towards vertex f.
    constexpr int kNext = 0x39, kSecond = 0x4e, kThird = 0x93;
    const __m256d ax = _mm256_permute4x64_pd(x, kNext), ay = _mm256_permute4x64_pd(y, kNext),
                  az = _mm256_permute4x64_pd(z, kNext);
    const __m256d e1x = _mm256_sub_pd(_mm256_permute4x64_pd(x, kSecond), ax);
    const __m256d e1y = _mm256_sub_pd(_mm256_permute4x64_pd(y, kSecond), ay);
    const __m256d e1z = _mm256_sub_pd(_mm256_permute4x64_pd(z, kSecond), az);
    const __m256d e2x = _mm256_sub_pd(_mm256_permute4x64_pd(x, kThird), ax);
    const __m256d e2y = _mm256_sub_pd(_mm256_permute4x64_pd(y, kThird), ay);
    const __m256d e2z = _mm256_sub_pd(_mm256_permute4x64_pd(z, kThird), az);
    __m256d a = _mm256_sub_pd(_mm256_mul_pd(e1y, e2z), _mm256_mul_pd(e1z, e2y));
    __m256d b = _mm256_sub_pd(_mm256_mul_pd(e1z, e2x), _mm256_mul_pd(e1x, e2z));
    __m256d c = _mm256_sub_pd(_mm256_mul_pd(e1x, e2y), _mm256_mul_pd(e1y, e2x));
    const __m256d minusZero = _mm256_set1_pd(-0.0);
    __m256d d = _mm256_xor_pd(dot4(a, b, c, ax, ay, az), minusZero);
    const __m256d flip = _mm256_and_pd(
        _mm256_cmp_pd(_mm256_add_pd(dot4(a, b, c, x, y, z), d), _mm256_setzero_pd(), _CMP_LT_OQ), minusZero);
    a = _mm256_xor_pd(a, flip);
    b = _mm256_xor_pd(b, flip);
    c = _mm256_xor_pd(c, flip);
    d = _mm256_xor_pd(d, flip);
    const __m256d value =
        _mm256_add_pd(dot4(a, b, c, _mm256_set1_pd(q[0]), _mm256_set1_pd(q[1]), _mm256_set1_pd(q[2])), d);
    const __m256d zero = _mm256_setzero_pd();
    if (_mm256_movemask_pd(_mm256_cmp_pd(value, zero, _CMP_GE_OQ)) != 0xf) {
        return false;
    }
    // A face without a normal makes the tetrahedron flat; an input on all four faces has no weights.
    const __m256d noNormal =
        _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(a, zero, _CMP_EQ_OQ), _mm256_cmp_pd(b, zero, _CMP_EQ_OQ)),
                      _mm256_cmp_pd(c, zero, _CMP_EQ_OQ));
    if (_mm256_movemask_pd(noNormal) != 0 || _mm256_movemask_pd(_mm256_cmp_pd(value, zero, _CMP_EQ_OQ)) == 0xf) {
        return false;
    }
    // volume_of_trigonal_pyramid of each face and the input, as weighInside forms it.
    const __m256d length =
        _mm256_sqrt_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(a, a), _mm256_mul_pd(b, b)), _mm256_mul_pd(c, c)));
    const __m256d area = _mm256_div_pd(length, _mm256_set1_pd(2.0));
    const __m256d distance = _mm256_div_pd(_mm256_andnot_pd(minusZero, value), length);
    const __m256d volume = _mm256_div_pd(_mm256_mul_pd(area, distance), _mm256_set1_pd(3.0));
    const __m256d positive =
        _mm256_and_pd(_mm256_cmp_pd(area, zero, _CMP_GT_OQ), _mm256_cmp_pd(distance, zero, _CMP_GT_OQ));
    double w[4], r[4], g[4], bl[4];
    _mm256_storeu_pd(w, _mm256_and_pd(positive, volume));
    _mm256_storeu_pd(r, red);
    for (int v = 0; v < 4; ++v) {
        g[v] = p[v][4];
        bl[v] = p[v][5];
    }
    weightedMean(out, w, r, g, bl);
    return true;
}

#endif

// A cell's tetrahedra of the mask in the scan's order; the first that weigh(t, vertices) finds holding the input
// answers. The corner offsets give a cell's nodes from its corner node.
template <class Weigh>
[[gnu::always_inline]] inline bool testCell(const double* cell, const std::ptrdiff_t (&corner)[8], unsigned mask,
                                            const Weigh& weigh)
{
    for (int t = 0; t < 5; ++t) {
        if (!(mask & (1u << t))) {
            continue;
        }
        const double* const p[4] = {cell + corner[kTetrahedra[t][0]], cell + corner[kTetrahedra[t][1]],
                                    cell + corner[kTetrahedra[t][2]], cell + corner[kTetrahedra[t][3]]};
        if (weigh(t, p)) {
            return true;
        }
    }
    return false;
}

#if defined(__x86_64__) && defined(__GNUC__)
// testCell with every tetrahedron weighed by weighFourFaces, the loop built for AVX2 as well.
[[gnu::target("avx2")]] bool testCellFourFaces(CIEColour& out, const double (&q)[3], const double* cell,
                                               const std::ptrdiff_t (&corner)[8], unsigned mask)
{
    struct FourFaces {
        CIEColour& out;
        const double (&q)[3];
        [[gnu::target("avx2")]] bool operator()(int, const double* const (&p)[4]) const
        {
            return weighFourFaces(out, q, p);
        }
    };
    return testCell(cell, corner, mask, FourFaces{out, q});
}
#endif

// The same on planes formed beforehand: the same face values, so the same answer.
inline bool weigh(CIEColour& out, const double (&q)[3], const double (&planes)[4][4], const double* const (&p)[4])
{
    double value[4];
    for (int f = 0; f < 4; ++f) {
        value[f] = planeValue(planes[f], q);
        if (!(value[f] >= 0.0)) {
            return false;
        }
    }
    return weighInside(out, planes, value, p);
}

// One tetrahedron's planes with what bounds their rounding anywhere in the buckets.
struct Tetrahedron {
    double planes[4][4];
    double slack[4]; // beyond the rounding of the face value at any point of the buckets
    double lo[3], hi[3];
    double reach = 0.0; // rounding may pass the test this share of its extent outside its bounds
    bool flat = false;
    bool doubtful = false; // rounding may pass the test anywhere
};

double sumAbs(double x, double y, double z) { return std::fabs(x) + std::fabs(y) + std::fabs(z); }

void formTetrahedron(const double* const (&p)[4], double magnitude, Tetrahedron& t)
{
    t.flat = false;
    for (int f = 0; f < 4; ++f) {
        facePlane(p[kFaces[f][0]], p[kFaces[f][1]], p[kFaces[f][2]], p[kFaces[f][3]], t.planes[f]);
        const double* n = t.planes[f];
        t.flat = t.flat || (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0);
        const double* a = p[kFaces[f][0]];
        const double* b = p[kFaces[f][1]];
        const double* c = p[kFaces[f][2]];
        // The value's own rounding, and the normal's against the exact one, at any point of the buckets.
        const double edges =
            sumAbs(b[0] - a[0], b[1] - a[1], b[2] - a[2]) * sumAbs(c[0] - a[0], c[1] - a[1], c[2] - a[2]);
        t.slack[f] = kPlaneShare * (sumAbs(n[0], n[1], n[2]) * magnitude + std::fabs(n[3]) + 4.0 * edges * magnitude);
    }
    for (int axis = 0; axis < 3; ++axis) {
        t.lo[axis] = std::min({p[0][axis], p[1][axis], p[2][axis], p[3][axis]});
        t.hi[axis] = std::max({p[0][axis], p[1][axis], p[2][axis], p[3][axis]});
    }
    // Every face's value at its reference vertex is six times the volume. Where rounding passes the test, each
    // barycentric weight is above -slack / (6 volume), so the point lies within that share of the extent
    // beyond the bounds.
    double sixVolume = 0.0;
    double slack = 0.0;
    for (int f = 0; f < 4; ++f) {
        sixVolume = std::max(sixVolume, planeValue(t.planes[f], p[kFaces[f][3]]) - t.slack[f]);
        slack += t.slack[f];
    }
    t.reach = 2.0 * slack / sixVolume;
    t.doubtful = !(sixVolume > 0.0) || !(t.reach <= 1.0);
}

// True when the test fails at every point of the box: some face value is below 0 there once rounded.
bool surelyOutside(const Tetrahedron& t, const double (&lo)[3], const double (&hi)[3])
{
    for (int f = 0; f < 4; ++f) {
        const double* n = t.planes[f];
        const double most = n[0] * (n[0] > 0.0 ? hi[0] : lo[0]) + n[1] * (n[1] > 0.0 ? hi[1] : lo[1]) +
                            n[2] * (n[2] > 0.0 ? hi[2] : lo[2]) + n[3];
        if (most + 2.0 * t.slack[f] < 0.0) {
            return true;
        }
    }
    return false;
}

// Bounds on a cell's corner-distance sum over a box of inputs, for deciding which cells may be nearest there.
class SumBounds {
public:
    SumBounds(const C3D& grid, const CellTree& tree, const int (&nodes)[3], const std::ptrdiff_t (&corners)[8])
        : tree_(tree), base_(grid.node(0, 0, 0))
    {
        for (int axis = 0; axis < 3; ++axis) {
            nodes_[axis] = nodes[axis];
            cells_[axis] = nodes[axis] - 1;
        }
        std::copy(corners, corners + 8, corners_);
        shapes_.resize(static_cast<std::size_t>(cells_[0]) * cells_[1] * cells_[2]);
        for (int a = 0; a < cells_[0]; ++a) {
            for (int b = 0; b < cells_[1]; ++b) {
                for (int c = 0; c < cells_[2]; ++c) {
                    Shape& s = shapes_[tree_.cellNumber(a, b, c)];
                    const double* corner = cornerNode(a, b, c);
                    s.spread = 0.0;
                    for (int axis = 0; axis < 3; ++axis) {
                        double v[8];
                        for (int xyz = 0; xyz < 8; ++xyz) {
                            v[xyz] = corner[corners_[xyz] + axis];
                        }
                        std::sort(v, v + 8);
                        s.lo[axis] = v[0];
                        s.hi[axis] = v[7];
                        s.spread += (v[7] - v[0]) + (v[6] - v[1]) + (v[5] - v[2]) + (v[4] - v[3]);
                    }
                }
            }
        }
    }

    // True when a bound is surely above best, whatever the rounding of either.
    static bool above(double bound, double best) { return bound * (1.0 - kCostShare) > best * (1.0 + kCostShare); }

    // The greatest sum of cell (a, b, c) for an input in the box: each axis's part is convex, most at an end.
    double most(const NearestCell::Cell& cell, const double (&lo)[3], const double (&hi)[3]) const
    {
        const double* corner = cornerNode(cell.a, cell.b, cell.c);
        double atLo[3], atHi[3];
        along(corner, lo, atLo);
        along(corner, hi, atHi);
        return std::max(atLo[0], atHi[0]) + std::max(atLo[1], atHi[1]) + std::max(atLo[2], atHi[2]);
    }

    // Whether the least sum there may not be above best; the corners' box bounds it cheaply first (their spread,
    // and eight times the input's distance from it).
    bool mayBeBelow(const NearestCell::Cell& cell, const double (&lo)[3], const double (&hi)[3], double best) const
    {
        const Shape& s = shapes_[tree_.cellNumber(cell.a, cell.b, cell.c)];
        double quick = s.spread;
        for (int axis = 0; axis < 3; ++axis) {
            quick += 8.0 * std::max(0.0, std::max(s.lo[axis] - hi[axis], lo[axis] - s.hi[axis]));
        }
        return !above(quick, best) && !above(least(cell, lo, hi), best);
    }

    // The least sum exactly: each axis's part is least at the median clamped into the box.
    double least(const NearestCell::Cell& cell, const double (&lo)[3], const double (&hi)[3]) const
    {
        const double* corner = cornerNode(cell.a, cell.b, cell.c);
        double t[3];
        for (int axis = 0; axis < 3; ++axis) {
            t[axis] = std::min(std::max(tree_.median(cell.a, cell.b, cell.c, axis), lo[axis]), hi[axis]);
        }
        double sum[3];
        along(corner, t, sum);
        return sum[0] + sum[1] + sum[2];
    }

    // The cells of the tree's groups that may sum to at most best somewhere in the box.
    void collect(int self, const double (&lo)[3], const double (&hi)[3], double best,
                 std::vector<NearestCell::Cell>& out) const
    {
        const CellTree::Group& g = tree_.groups()[self];
        if (above(CellTree::lowerBound(g, lo, hi), best)) {
            return;
        }
        if (g.children == 0) {
            for (int a = g.lo[0]; a <= g.hi[0]; ++a) {
                for (int b = g.lo[1]; b <= g.hi[1]; ++b) {
                    for (int c = g.lo[2]; c <= g.hi[2]; ++c) {
                        out.push_back(NearestCell::Cell{a, b, c});
                    }
                }
            }
            return;
        }
        for (int c = 0; c < g.children; ++c) {
            collect(g.firstChild + c, lo, hi, best, out);
        }
    }

private:
    struct Shape {
        double lo[3], hi[3];
        double spread;
    };

    const double* cornerNode(int a, int b, int c) const
    {
        return base_ + ((static_cast<std::size_t>(a) * nodes_[1] + b) * nodes_[2] + c) * C3D::kValuesPerNode;
    }
    // The sums of the corners' distances to t along each axis.
    void along(const double* corner, const double (&t)[3], double (&sum)[3]) const
    {
        sum[0] = sum[1] = sum[2] = 0.0;
        for (std::ptrdiff_t offset : corners_) {
            const double* v = corner + offset;
            sum[0] += std::fabs(t[0] - v[0]);
            sum[1] += std::fabs(t[1] - v[1]);
            sum[2] += std::fabs(t[2] - v[2]);
        }
    }

    const CellTree& tree_;
    const double* base_;
    int nodes_[3];
    int cells_[3];
    std::ptrdiff_t corners_[8];
    std::vector<Shape> shapes_;
};

} // namespace

std::shared_ptr<const CellBuckets> CellBuckets::build(const C3D& grid)
{
    int n[3];
    grid.getsize(n[0], n[1], n[2]);
    // The finest buckets that fit; where they would hold too many entries, coarser ones.
    for (int share = kBucketsPerCell; share >= kLeastBucketsPerCell; --share) {
        std::size_t total = 1;
        for (int axis = 0; axis < 3; ++axis) {
            total *= static_cast<std::size_t>(std::max(n[axis] - 1, 0)) * share + 2;
        }
        if (total > kMostBuckets) {
            continue;
        }
        bool tooManyEntries = false;
        std::shared_ptr<const CellBuckets> index = buildWith(grid, share, tooManyEntries);
        if (index || !tooManyEntries) {
            return index;
        }
    }
    // Coarser buckets would list too many tetrahedra.
    return nullptr;
}

std::shared_ptr<const CellBuckets> CellBuckets::buildWith(const C3D& grid, int share, bool& tooManyEntries)
{
    int n[3];
    grid.getsize(n[0], n[1], n[2]);
    if (n[0] < 2 || n[1] < 2 || n[2] < 2) {
        return nullptr;
    }
    const double* base = grid.node(0, 0, 0);
    const std::size_t nodes = static_cast<std::size_t>(n[0]) * n[1] * n[2];
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (std::size_t i = 0; i < nodes; ++i) {
        const double* v = base + i * C3D::kValuesPerNode;
        for (int axis = 0; axis < 3; ++axis) {
            if (!(std::fabs(v[axis]) <= kMostMagnitude)) {
                return nullptr;
            }
            lo[axis] = std::min(lo[axis], v[axis]);
            hi[axis] = std::max(hi[axis], v[axis]);
        }
    }
    std::shared_ptr<CellBuckets> index(new CellBuckets());
    // Buckets over the values' box with one more on each side, for inputs a little outside it.
    int inner[3];
    for (int axis = 0; axis < 3; ++axis) {
        inner[axis] = (n[axis] - 1) * share;
    }
    double magnitude = 0.0;
    double width[3];
    for (int axis = 0; axis < 3; ++axis) {
        index->nodes_[axis] = n[axis];
        const double span = hi[axis] - lo[axis];
        if (!(span > 0.0)) {
            return nullptr;
        }
        width[axis] = span / inner[axis];
        index->origin_[axis] = lo[axis] - width[axis];
        index->counts_[axis] = inner[axis] + 2;
        index->scale_[axis] = 1.0 / width[axis];
        magnitude = std::max({magnitude, std::fabs(index->origin_[axis]),
                              std::fabs(index->origin_[axis] + index->counts_[axis] * width[axis])});
    }
    for (int xyz = 0; xyz < 8; ++xyz) {
        index->cornerOffset_[xyz] =
            ((static_cast<std::ptrdiff_t>((xyz >> 2) & 1) * n[1] + ((xyz >> 1) & 1)) * n[2] + (xyz & 1)) *
            static_cast<std::ptrdiff_t>(C3D::kValuesPerNode);
    }
    for (int xyz = 0; xyz < 8; ++xyz) {
        index->cellStep_[xyz] =
            static_cast<std::uint32_t>((((xyz >> 2) & 1) * n[1] + ((xyz >> 1) & 1)) * n[2] + (xyz & 1));
        index->blockStep_[xyz] = 0u - index->cellStep_[xyz];
    }
    const int* counts = index->counts_;
    const std::size_t buckets = static_cast<std::size_t>(counts[0]) * counts[1] * counts[2];
    auto bucketBox = [&](const int(&at)[3], double(&boxLo)[3], double(&boxHi)[3]) {
        for (int axis = 0; axis < 3; ++axis) {
            boxLo[axis] = index->origin_[axis] + (at[axis] - kBucketOverlap) * width[axis];
            boxHi[axis] = index->origin_[axis] + (at[axis] + 1 + kBucketOverlap) * width[axis];
        }
    };
    auto bucketOf = [&](int axis, double x) {
        const double t = std::floor((x - index->origin_[axis]) * index->scale_[axis]);
        return static_cast<int>(std::min(std::max(t, 0.0), static_cast<double>(counts[axis] - 1)));
    };

    // Home cells: along each axis, the cell between the typical levels (the median over the other axes, kept
    // ascending) around the bucket's middle.
    {
        const std::uint32_t stride[3] = {static_cast<std::uint32_t>(n[1]) * static_cast<std::uint32_t>(n[2]),
                                         static_cast<std::uint32_t>(n[2]), 1u};
        std::vector<double> level, values;
        for (int axis = 0; axis < 3; ++axis) {
            level.assign(static_cast<std::size_t>(n[axis]), 0.0);
            for (int i = 0; i < n[axis]; ++i) {
                values.clear();
                int at[3];
                at[axis] = i;
                const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                for (at[u] = 0; at[u] < n[u]; ++at[u]) {
                    for (at[v] = 0; at[v] < n[v]; ++at[v]) {
                        values.push_back(grid.node(at[0], at[1], at[2])[axis]);
                    }
                }
                std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                                 values.end());
                level[static_cast<std::size_t>(i)] =
                    std::max(values[values.size() / 2], i > 0 ? level[static_cast<std::size_t>(i) - 1] : -HUGE_VAL);
            }
            index->home_[axis].resize(static_cast<std::size_t>(counts[axis]));
            for (int t = 0; t < counts[axis]; ++t) {
                const double middle = index->origin_[axis] + (t + 0.5) * width[axis];
                const auto above = std::upper_bound(level.begin(), level.end(), middle) - level.begin();
                const int cell =
                    static_cast<int>(std::min<std::ptrdiff_t>(std::max<std::ptrdiff_t>(above - 1, 0), n[axis] - 2));
                index->home_[axis][static_cast<std::size_t>(t)] = static_cast<std::uint32_t>(cell) * stride[axis];
            }
        }
    }

    // Every cell in the scan's order, each of its tetrahedra against the buckets its bounds reach: one entry a
    // cell a bucket, with the tetrahedra whose test may pass there.
    int doubtful = 0;
    if (nodes * 5 * sizeof(Faces) <= kMostPlaneBytes) {
        index->planes_.assign(nodes * 5, Faces{});
    }
    // Each cell's tetrahedra against the buckets: the box of buckets they reach and a mask for each bucket there.
    struct Reach {
        int from[3], size[3];
        std::size_t at;
    };
    std::vector<Reach> reaches;
    reaches.reserve(static_cast<std::size_t>(n[0] - 1) * (n[1] - 1) * (n[2] - 1));
    std::vector<std::uint8_t> masks;
    for (int a = 0; a + 1 < n[0]; ++a) {
        for (int b = 0; b + 1 < n[1]; ++b) {
            for (int c = 0; c + 1 < n[2]; ++c) {
                const std::uint32_t corner = cornerNumber(n, a, b, c);
                const double* cell = base + static_cast<std::size_t>(corner) * C3D::kValuesPerNode;
                Tetrahedron tetrahedra[5];
                int from[5][3], to[5][3];
                int unionFrom[3] = {counts[0], counts[1], counts[2]}, unionTo[3] = {-1, -1, -1};
                for (int t = 0; t < 5; ++t) {
                    const double* p[4];
                    for (int v = 0; v < 4; ++v) {
                        p[v] = cell + index->cornerOffset_[kTetrahedra[t][v]];
                    }
                    Tetrahedron& tetrahedron = tetrahedra[t];
                    formTetrahedron(p, magnitude, tetrahedron);
                    if (!index->planes_.empty()) {
                        std::copy(&tetrahedron.planes[0][0], &tetrahedron.planes[0][0] + 16,
                                  &index->planes_[static_cast<std::size_t>(corner) * 5 + t].planes[0][0]);
                    }
                    if (tetrahedron.flat) {
                        continue;
                    }
                    if (tetrahedron.doubtful) {
                        ++doubtful;
                    }
                    for (int axis = 0; axis < 3; ++axis) {
                        const double reach = tetrahedron.reach * (tetrahedron.hi[axis] - tetrahedron.lo[axis]) +
                                             2.0 * kBucketOverlap * width[axis];
                        from[t][axis] = tetrahedron.doubtful ? 0 : bucketOf(axis, tetrahedron.lo[axis] - reach);
                        to[t][axis] =
                            tetrahedron.doubtful ? counts[axis] - 1 : bucketOf(axis, tetrahedron.hi[axis] + reach);
                        unionFrom[axis] = std::min(unionFrom[axis], from[t][axis]);
                        unionTo[axis] = std::max(unionTo[axis], to[t][axis]);
                    }
                }
                Reach span{{unionFrom[0], unionFrom[1], unionFrom[2]}, {0, 0, 0}, masks.size()};
                if (unionTo[0] >= 0) {
                    for (int axis = 0; axis < 3; ++axis) {
                        span.size[axis] = unionTo[axis] - unionFrom[axis] + 1;
                    }
                }
                reaches.push_back(span);
                const int(&size)[3] = span.size;
                masks.resize(masks.size() + static_cast<std::size_t>(size[0]) * size[1] * size[2], 0);
                if (masks.size() > kMostEntries) {
                    tooManyEntries = true;
                    return nullptr;
                }
                std::uint8_t* mask = masks.data() + span.at;
                for (int t = 0; t < 5; ++t) {
                    if (tetrahedra[t].flat) {
                        continue;
                    }
                    int at[3];
                    for (at[0] = from[t][0]; at[0] <= to[t][0]; ++at[0]) {
                        for (at[1] = from[t][1]; at[1] <= to[t][1]; ++at[1]) {
                            for (at[2] = from[t][2]; at[2] <= to[t][2]; ++at[2]) {
                                double boxLo[3], boxHi[3];
                                bucketBox(at, boxLo, boxHi);
                                if (!surelyOutside(tetrahedra[t], boxLo, boxHi)) {
                                    mask[(static_cast<std::size_t>(at[0] - unionFrom[0]) * size[1] +
                                          (at[1] - unionFrom[1])) *
                                             size[2] +
                                         (at[2] - unionFrom[2])] |= static_cast<std::uint8_t>(1u << t);
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    if (doubtful > kMostDoubtful) {
        return nullptr;
    }
    auto forEachEntry = [&](auto emit) {
        std::size_t cell = 0;
        for (int a = 0; a + 1 < n[0]; ++a) {
            for (int b = 0; b + 1 < n[1]; ++b) {
                for (int c = 0; c + 1 < n[2]; ++c, ++cell) {
                    const std::uint32_t corner = cornerNumber(n, a, b, c);
                    const Reach& span = reaches[cell];
                    const std::uint8_t* mask = masks.data() + span.at;
                    for (int x = 0; x < span.size[0]; ++x) {
                        for (int y = 0; y < span.size[1]; ++y) {
                            for (int z = 0; z < span.size[2]; ++z, ++mask) {
                                if (*mask != 0) {
                                    const std::size_t bucket =
                                        (static_cast<std::size_t>(span.from[0] + x) * counts[1] + span.from[1] + y) *
                                            counts[2] +
                                        span.from[2] + z;
                                    emit(bucket, corner | (static_cast<std::uint32_t>(*mask) << kMaskShift));
                                }
                            }
                        }
                    }
                }
            }
        }
    };
    // Counted, then filled: each bucket's entries in the scan's order.
    std::vector<std::uint32_t> start(buckets + 1, 0);
    std::size_t total = 0;
    forEachEntry([&](std::size_t bucket, std::uint32_t) {
        ++start[bucket + 1];
        ++total;
    });
    if (total > kMostEntries) {
        tooManyEntries = true;
        return nullptr;
    }
    for (std::size_t b = 0; b < buckets; ++b) {
        start[b + 1] += start[b];
    }
    std::vector<std::uint32_t> entries(total);
    {
        std::vector<std::uint32_t> at(start.begin(), start.end() - 1);
        forEachEntry([&](std::size_t bucket, std::uint32_t entry) { entries[at[bucket]++] = entry; });
    }

    // Which of a bucket's cells the 27-cell search reaches depends on the nearest cell: a cell may be nearest
    // there only where its least sum is not above some cell's greatest. An entry no such cell reaches is dropped;
    // one that only some reach is marked, and the cells that may be nearest follow the bucket's entries.
    const CellTree tree(grid);
    const SumBounds sums(grid, tree, n, index->cornerOffset_);
    index->slots_.assign(buckets, 0);
    constexpr int kBlock = 2;
    struct Listed {
        std::size_t bucket;
        double lo[3], hi[3];
        double best;
    };
    std::vector<Listed> listed;
    std::vector<NearestCell::Cell> candidates, near;
    std::vector<double> blockLeast;
    std::vector<std::uint32_t> list;
    int block[3];
    for (block[0] = 0; block[0] < counts[0]; block[0] += kBlock) {
        for (block[1] = 0; block[1] < counts[1]; block[1] += kBlock) {
            for (block[2] = 0; block[2] < counts[2]; block[2] += kBlock) {
                listed.clear();
                double blockLo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, blockHi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
                double blockBest = 0.0;
                int at[3];
                for (at[0] = block[0]; at[0] < std::min(block[0] + kBlock, counts[0]); ++at[0]) {
                    for (at[1] = block[1]; at[1] < std::min(block[1] + kBlock, counts[1]); ++at[1]) {
                        for (at[2] = block[2]; at[2] < std::min(block[2] + kBlock, counts[2]); ++at[2]) {
                            const std::size_t bucket =
                                (static_cast<std::size_t>(at[0]) * counts[1] + at[1]) * counts[2] + at[2];
                            if (start[bucket] == start[bucket + 1]) {
                                continue;
                            }
                            Listed l;
                            l.bucket = bucket;
                            bucketBox(at, l.lo, l.hi);
                            l.best = HUGE_VAL;
                            for (int axis = 0; axis < 3; ++axis) {
                                blockLo[axis] = std::min(blockLo[axis], l.lo[axis]);
                                blockHi[axis] = std::max(blockHi[axis], l.hi[axis]);
                            }
                            for (std::uint32_t e = start[bucket]; e < start[bucket + 1]; ++e) {
                                l.best =
                                    std::min(l.best, sums.most(cellOfCorner(n, entries[e] & kCornerBits), l.lo, l.hi));
                            }
                            blockBest = std::max(blockBest, l.best);
                            listed.push_back(l);
                        }
                    }
                }
                if (listed.empty()) {
                    continue;
                }
                candidates.clear();
                sums.collect(0, blockLo, blockHi, blockBest, candidates);
                // Each candidate's least over the whole block rules it out of most buckets at once.
                blockLeast.clear();
                std::size_t kept = 0;
                for (const NearestCell::Cell& cell : candidates) {
                    const double least = sums.least(cell, blockLo, blockHi);
                    if (!SumBounds::above(least, blockBest)) {
                        candidates[kept++] = cell;
                        blockLeast.push_back(least);
                    }
                }
                candidates.resize(kept);
                for (Listed& l : listed) {
                    near.clear();
                    for (std::size_t i = 0; i < candidates.size(); ++i) {
                        if (!SumBounds::above(blockLeast[i], l.best) &&
                            sums.mayBeBelow(candidates[i], l.lo, l.hi, l.best)) {
                            near.push_back(candidates[i]);
                        }
                    }
                    // The best greatest sum among them may rule some out.
                    double best = l.best;
                    for (const NearestCell::Cell& cell : near) {
                        best = std::min(best, sums.most(cell, l.lo, l.hi));
                    }
                    if (best < l.best) {
                        near.erase(std::remove_if(near.begin(), near.end(),
                                                  [&](const NearestCell::Cell& cell) {
                                                      return !sums.mayBeBelow(cell, l.lo, l.hi, best);
                                                  }),
                                   near.end());
                    }
                    list.clear();
                    bool depends = false;
                    for (std::uint32_t e = start[l.bucket]; e < start[l.bucket + 1]; ++e) {
                        const NearestCell::Cell cell = cellOfCorner(n, entries[e] & kCornerBits);
                        std::size_t reached = 0;
                        for (const NearestCell::Cell& from : near) {
                            reached += around(from, cell) ? 1 : 0;
                        }
                        if (reached == 0) {
                            continue;
                        }
                        const bool some = reached < near.size();
                        depends = depends || some;
                        list.push_back(entries[e] | (some ? kDepends : 0u));
                    }
                    if (depends) {
                        const std::size_t first = list.size();
                        for (const NearestCell::Cell& cell : near) {
                            list.push_back(cornerNumber(n, cell.a, cell.b, cell.c) | kNearest);
                        }
                        std::sort(list.begin() + static_cast<std::ptrdiff_t>(first), list.end());
                    }
                    if (list.empty()) {
                        continue;
                    }
                    int at[3];
                    at[2] = static_cast<int>(l.bucket % static_cast<std::size_t>(counts[2]));
                    at[1] = static_cast<int>(l.bucket / static_cast<std::size_t>(counts[2]) %
                                             static_cast<std::size_t>(counts[1]));
                    at[0] = static_cast<int>(l.bucket / static_cast<std::size_t>(counts[2]) /
                                             static_cast<std::size_t>(counts[1]));
                    const NearestCell::Cell home =
                        cellOfCorner(n, index->home_[0][at[0]] + index->home_[1][at[1]] + index->home_[2][at[2]]);
                    std::uint64_t& slot = index->slots_[l.bucket];
                    int low[3] = {1, 1, 1}, high[3] = {-1, -1, -1};
                    for (std::uint32_t word : list) {
                        const NearestCell::Cell cell = cellOfCorner(n, word & kCornerBits);
                        const int step[3] = {cell.a - home.a, cell.b - home.b, cell.c - home.c};
                        for (int axis = 0; axis < 3; ++axis) {
                            low[axis] = std::min(low[axis], step[axis]);
                            high[axis] = std::max(high[axis], step[axis]);
                        }
                    }
                    bool fits = !depends;
                    int back = 0;
                    for (int axis = 0; axis < 3; ++axis) {
                        fits = fits && low[axis] >= -1 && high[axis] <= 1 && high[axis] - low[axis] <= 1;
                        back |= (low[axis] < 0 ? 1 : 0) << (2 - axis);
                    }
                    if (fits) {
                        slot = static_cast<std::uint64_t>(back) << kBackShift;
                        for (std::uint32_t word : list) {
                            const NearestCell::Cell cell = cellOfCorner(n, word & kCornerBits);
                            const int xyz = (cell.a - home.a + ((back >> 2) & 1)) * 4 +
                                            (cell.b - home.b + ((back >> 1) & 1)) * 2 + (cell.c - home.c + (back & 1));
                            slot |= static_cast<std::uint64_t>(word >> kMaskShift) << (xyz * kMaskBits);
                        }
                        continue;
                    }
                    slot = kLong | index->long_.size();
                    index->long_.insert(index->long_.end(), list.begin(), list.end());
                    index->long_.push_back(0);
                    if (index->long_.size() > kMostEntries) {
                        tooManyEntries = true;
                        return nullptr;
                    }
                }
            }
        }
    }
    index->long_.shrink_to_fit();
    return index;
}

void CellBuckets::prefetch(const double* base, std::uint32_t corner, unsigned mask) const
{
    if (!planes_.empty()) {
        const Faces* five = &planes_[static_cast<std::size_t>(corner) * 5];
        for (int t = 0; t < 5; ++t) {
            if (mask & (1u << t)) {
                __builtin_prefetch(&five[t]);
                __builtin_prefetch(reinterpret_cast<const char*>(&five[t]) + 64);
            }
        }
        return;
    }
    prefetchNodes(base, corner);
}

void CellBuckets::prefetchNodes(const double* base, std::uint32_t corner) const
{
    const double* cell = base + static_cast<std::size_t>(corner) * C3D::kValuesPerNode;
    // Four pairs of nodes side by side along blue, 96 bytes each: up to three lines.
    for (int pair = 0; pair < 8; pair += 2) {
        const char* p = reinterpret_cast<const char*>(cell + cornerOffset_[pair]);
        __builtin_prefetch(p);
        __builtin_prefetch(p + 48);
        __builtin_prefetch(p + 95);
    }
}

bool CellBuckets::reaches(std::uint32_t corner, const NearestCell::Cell& cell) const
{
    return around(cell, cellOfCorner(nodes_, corner));
}

// The cell's tetrahedra of the mask in the scan's order; the first that holds the input answers.
bool CellBuckets::test(CIEColour& out, const double (&q)[3], std::uint32_t corner, unsigned mask,
                       const double* base) const
{
    const double* const cell = base + static_cast<std::size_t>(corner) * C3D::kValuesPerNode;
    if (!planes_.empty()) {
        const Faces* five = &planes_[static_cast<std::size_t>(corner) * 5];
        return testCell(cell, cornerOffset_, mask,
                        [&](int t, const double* const(&p)[4]) { return weigh(out, q, five[t].planes, p); });
    }
#if defined(__x86_64__) && defined(__GNUC__)
    if (twbase::hasAvx2()) {
        return testCellFourFaces(out, q, cell, cornerOffset_, mask);
    }
#endif
    return testCell(cell, cornerOffset_, mask, [&](int, const double* const(&p)[4]) { return weigh(out, q, p); });
}

// NearestCell::find over the cells listed after the entries: the same sums, the first least one wins.
NearestCell::Cell CellBuckets::nearest(const std::uint32_t* word, const double (&q)[3], const double* base) const
{
    while (!(*word & kNearest)) {
        ++word;
    }
    std::uint32_t best = 0;
    double bestCost = HUGE_VAL;
    for (; *word != 0; ++word) {
        const std::uint32_t corner = *word & kCornerBits;
        const double* n = base + static_cast<std::size_t>(corner) * C3D::kValuesPerNode;
        double sum = 0.0;
        for (std::ptrdiff_t offset : cornerOffset_) {
            const double* v = n + offset;
            sum += std::fabs(q[0] - v[0]) + std::fabs(q[1] - v[1]) + std::fabs(q[2] - v[2]);
        }
        if (sum < bestCost) {
            bestCost = sum;
            best = corner;
        }
    }
    return cellOfCorner(nodes_, best);
}

CellBuckets::Answer CellBuckets::longList(CIEColour& out, const double (&q)[3], const std::uint32_t* list,
                                          const double* base) const
{
    // What the listed entries need is fetched at once rather than one entry after the other.
    for (const std::uint32_t* word = list; *word != 0 && !(*word & kNearest); ++word) {
        prefetch(base, *word & kCornerBits, (*word >> kMaskShift) & 31u);
    }
    bool nearestKnown = false;
    NearestCell::Cell c0{0, 0, 0};
    for (const std::uint32_t* word = list; *word != 0 && !(*word & kNearest); ++word) {
        const std::uint32_t corner = *word & kCornerBits;
        if (*word & kDepends) {
            if (!nearestKnown) {
                c0 = nearest(word, q, base);
                nearestKnown = true;
            }
            if (!reaches(corner, c0)) {
                continue;
            }
        }
        if (test(out, q, corner, (*word >> kMaskShift) & 31u, base)) {
            return Answer::Found;
        }
    }
    return Answer::NotFound;
}

CellBuckets::Answer CellBuckets::f1(CIEColour& out, const CIEColour& in, const C3D& grid) const
{
    const double q[3] = {in.R, in.G, in.B};
    // A NaN makes every face value NaN: no tetrahedron holds it.
    if (std::isnan(q[0]) || std::isnan(q[1]) || std::isnan(q[2])) {
        return Answer::NotFound;
    }
    std::size_t bucket = 0;
    std::uint32_t home = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const double t = (q[axis] - origin_[axis]) * scale_[axis];
        if (!(t >= 0.0 && t < static_cast<double>(counts_[axis]))) {
            return Answer::Unbounded;
        }
        const std::size_t at = static_cast<std::size_t>(t);
        bucket = bucket * static_cast<std::size_t>(counts_[axis]) + at;
        home += home_[axis][at];
    }
    const double* base = grid.node(0, 0, 0);
    // The home cell's nodes come while the slot does.
    prefetchNodes(base, home);
    const std::uint64_t slot = slots_[bucket];
    if (slot & kLong) {
        return longList(out, q, long_.data() + static_cast<std::uint32_t>(slot), base);
    }
    const std::uint32_t block = home + blockStep_[slot >> kBackShift];
    for (int xyz = 0; xyz < 8; ++xyz) {
        const unsigned mask = static_cast<unsigned>(slot >> (xyz * kMaskBits)) & 31u;
        const std::uint32_t corner = block + cellStep_[xyz];
        if (mask != 0 && (corner != home || !planes_.empty())) {
            prefetch(base, corner, mask);
        }
    }
    for (int xyz = 0; xyz < 8; ++xyz) {
        const unsigned mask = static_cast<unsigned>(slot >> (xyz * kMaskBits)) & 31u;
        if (mask != 0 && test(out, q, block + cellStep_[xyz], mask, base)) {
            return Answer::Found;
        }
    }
    return Answer::NotFound;
}

std::size_t CellBuckets::bytes() const
{
    std::size_t homes = 0;
    for (const std::vector<std::uint32_t>& h : home_) {
        homes += h.capacity() * sizeof(std::uint32_t);
    }
    return sizeof(*this) + homes + slots_.capacity() * sizeof(std::uint64_t) +
           long_.capacity() * sizeof(std::uint32_t) + planes_.capacity() * sizeof(Faces);
}

} // namespace lut3d
