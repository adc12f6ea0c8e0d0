#include "lut3d/CellBuckets.h"

#include "lut3d/C3D.h"
#include "lut3d/CellTetrahedra.h"
#include "lut3d/CellTree.h"
#include "lut3d/WeightedMean.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace lut3d {

namespace {

// "in" values up to this magnitude keep every plane product finite.
constexpr double kMostMagnitude = 1e75;
// Buckets along an axis for each cell along it: a third of a cell a bucket keeps the lists short and the
// nearest cells rarely in doubt. Grids whose lists would outgrow the limits get no buckets.
constexpr double kBucketsPerCell = 3.0;
constexpr double kLeastBucketsPerCell = 2.5;
constexpr std::size_t kMostBuckets = std::size_t{1} << 20;
constexpr std::size_t kMostEntries = std::size_t{1} << 23;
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

// An entry: a cell's corner node number with its tetrahedra to test; the marked ones follow, cells that may
// be nearest.
constexpr std::uint32_t kCornerBits = 0x00ffffffu;
constexpr int kMaskShift = 24;
constexpr std::uint32_t kDepends = 1u << 29; // reached from some of the bucket's nearest cells only
constexpr std::uint32_t kNearest = 1u << 31;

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

// The cells whose corner-distance sum may be least somewhere in a box, found through the tree.
class CellGroups {
public:
    CellGroups(const C3D& grid, const double* base, const int (&nodes)[3], const std::ptrdiff_t (&corners)[8])
        : tree_(grid), base_(base)
    {
        for (int axis = 0; axis < 3; ++axis) {
            nodes_[axis] = nodes[axis];
        }
        std::copy(corners, corners + 8, corners_);
    }

    // The cells (corner node numbers, ascending) whose sum may be least for some input of the box, or tie
    // with the least: every other cell's sum is above some listed cell's everywhere in the box.
    void candidates(const double (&lo)[3], const double (&hi)[3], std::vector<std::uint32_t>& out)
    {
        found_.clear();
        double best = HUGE_VAL;
        search(0, lo, hi, best);
        out.clear();
        for (const auto& f : found_) {
            if (!above(f.first, best)) {
                out.push_back(f.second);
            }
        }
        std::sort(out.begin(), out.end());
    }

    // Of the given cells, those that may be least for some input of a box inside the one they were found for:
    // the cell whose greatest sum in the box is least is among them, so the rest are found as well.
    void narrow(const std::vector<std::uint32_t>& cells, const double (&lo)[3], const double (&hi)[3],
                std::vector<std::uint32_t>& out)
    {
        found_.clear();
        double best = HUGE_VAL;
        for (std::uint32_t corner : cells) {
            double least, most;
            bounds(corner, lo, hi, least, most);
            best = std::min(best, most);
            found_.emplace_back(least, corner);
        }
        out.clear();
        for (const auto& f : found_) {
            if (!above(f.first, best)) {
                out.push_back(f.second);
            }
        }
    }

private:
    static bool above(double bound, double best) { return bound * (1.0 - kCostShare) > best * (1.0 + kCostShare); }

    std::uint32_t cornerOf(int a, int b, int c) const
    {
        return static_cast<std::uint32_t>((static_cast<std::size_t>(a) * nodes_[1] + b) * nodes_[2] + c);
    }

    // The sum of the corners' distances to t along one axis.
    double along(const double* corner, int axis, double t) const
    {
        double sum = 0.0;
        for (std::ptrdiff_t offset : corners_) {
            sum += std::fabs(t - corner[offset + axis]);
        }
        return sum;
    }

    // Each axis's sum is convex in the input: least at the median clamped into the box, most at one of the box's
    // ends.
    void bounds(std::uint32_t cornerNode, const double (&lo)[3], const double (&hi)[3], double& least,
                double& most) const
    {
        const double* corner = base_ + static_cast<std::ptrdiff_t>(cornerNode) * C3D::kValuesPerNode;
        const int a = static_cast<int>(cornerNode / (static_cast<std::uint32_t>(nodes_[1]) * nodes_[2]));
        const int b = static_cast<int>(cornerNode / nodes_[2] % nodes_[1]);
        const int c = static_cast<int>(cornerNode % nodes_[2]);
        least = 0.0;
        most = 0.0;
        for (int axis = 0; axis < 3; ++axis) {
            least += along(corner, axis, std::min(std::max(tree_.median(a, b, c, axis), lo[axis]), hi[axis]));
            most += std::max(along(corner, axis, lo[axis]), along(corner, axis, hi[axis]));
        }
    }

    void search(int self, const double (&lo)[3], const double (&hi)[3], double& best);

    CellTree tree_;
    const double* base_;
    int nodes_[3];
    std::ptrdiff_t corners_[8];
    std::vector<std::pair<double, std::uint32_t>> found_;
};

void CellGroups::search(int self, const double (&lo)[3], const double (&hi)[3], double& best)
{
    const std::vector<CellTree::Group>& groups = tree_.groups();
    const CellTree::Group& g = groups[self];
    if (g.children == 0) {
        for (int a = g.lo[0]; a <= g.hi[0]; ++a) {
            for (int b = g.lo[1]; b <= g.hi[1]; ++b) {
                for (int c = g.lo[2]; c <= g.hi[2]; ++c) {
                    const std::uint32_t corner = cornerOf(a, b, c);
                    double least, most;
                    bounds(corner, lo, hi, least, most);
                    if (above(least, best)) {
                        continue;
                    }
                    best = std::min(best, most);
                    found_.emplace_back(least, corner);
                }
            }
        }
        return;
    }
    // Children with the least bound first, so that the best sum falls early and passes over the rest.
    int order[8];
    double childBounds[8];
    for (int c = 0; c < g.children; ++c) {
        childBounds[c] = CellTree::lowerBound(groups[g.firstChild + c], lo, hi);
        int at = c;
        for (; at > 0 && childBounds[order[at - 1]] > childBounds[c]; --at) {
            order[at] = order[at - 1];
        }
        order[at] = c;
    }
    const int first = g.firstChild, children = g.children;
    for (int c = 0; c < children; ++c) {
        if (above(childBounds[order[c]], best)) {
            break;
        }
        search(first + order[c], lo, hi, best);
    }
}

} // namespace

std::shared_ptr<const CellBuckets> CellBuckets::build(const C3D& grid)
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
    for (double share = kBucketsPerCell;; share *= 0.9) {
        std::size_t total = 1;
        for (int axis = 0; axis < 3; ++axis) {
            inner[axis] = std::max(1, static_cast<int>(std::ceil((n[axis] - 1) * share)));
            total *= static_cast<std::size_t>(inner[axis]) + 2;
        }
        if (total <= kMostBuckets) {
            break;
        }
        // Coarser buckets would leave the nearest cell in doubt nearly everywhere.
        if (share * 0.9 < kLeastBucketsPerCell) {
            return nullptr;
        }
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

    // Every cell in the scan's order, each of its tetrahedra against the buckets its bounds reach: one entry a
    // cell a bucket, with the tetrahedra whose test may pass there.
    int doubtful = 0;
    if (nodes * 5 * sizeof(Faces) <= kMostPlaneBytes) {
        index->planes_.assign(nodes * 5, Faces{});
    }
    std::vector<std::uint32_t> masks;
    auto forEachEntry = [&](auto emit) {
        for (int a = 0; a + 1 < n[0]; ++a) {
            for (int b = 0; b + 1 < n[1]; ++b) {
                for (int c = 0; c + 1 < n[2]; ++c) {
                    const std::uint32_t corner =
                        static_cast<std::uint32_t>((static_cast<std::size_t>(a) * n[1] + b) * n[2] + c);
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
                    if (unionTo[0] < 0) {
                        continue;
                    }
                    const int size[3] = {unionTo[0] - unionFrom[0] + 1, unionTo[1] - unionFrom[1] + 1,
                                         unionTo[2] - unionFrom[2] + 1};
                    masks.assign(static_cast<std::size_t>(size[0]) * size[1] * size[2], 0);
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
                                        masks[(static_cast<std::size_t>(at[0] - unionFrom[0]) * size[1] +
                                               (at[1] - unionFrom[1])) *
                                                  size[2] +
                                              (at[2] - unionFrom[2])] |= 1u << t;
                                    }
                                }
                            }
                        }
                    }
                    for (int x = 0; x < size[0]; ++x) {
                        for (int y = 0; y < size[1]; ++y) {
                            for (int z = 0; z < size[2]; ++z) {
                                const std::uint32_t mask =
                                    masks[(static_cast<std::size_t>(x) * size[1] + y) * size[2] + z];
                                if (mask != 0) {
                                    const std::size_t bucket =
                                        (static_cast<std::size_t>(unionFrom[0] + x) * counts[1] + unionFrom[1] + y) *
                                            counts[2] +
                                        unionFrom[2] + z;
                                    emit(bucket, corner | (mask << kMaskShift));
                                }
                            }
                        }
                    }
                }
            }
        }
    };
    // Counted, then filled: each bucket's entries in the scan's order.
    std::vector<std::uint32_t> tetStart(buckets + 1, 0);
    std::size_t total = 0;
    forEachEntry([&](std::size_t bucket, std::uint32_t) {
        ++tetStart[bucket + 1];
        ++total;
    });
    // The nearest cells' lists come on top; half the limit leaves them room.
    if (doubtful > kMostDoubtful || total > kMostEntries / 2) {
        return nullptr;
    }
    for (std::size_t b = 0; b < buckets; ++b) {
        tetStart[b + 1] += tetStart[b];
    }
    std::vector<std::uint32_t> tetEntries(total);
    {
        std::vector<std::uint32_t> at(tetStart.begin(), tetStart.end() - 1);
        forEachEntry([&](std::size_t bucket, std::uint32_t entry) { tetEntries[at[bucket]++] = entry; });
    }

    // Which of a bucket's cells the 27-cell search reaches depends on the nearest cell: only where some but not
    // all of the cells that may be nearest reach one does a look-up need the nearest cell, and its candidates.
    CellGroups groups(grid, base, n, index->cornerOffset_);
    std::vector<std::uint32_t> nearest;
    std::vector<std::array<int, 3>> nearCells;
    const int blocks[3] = {(counts[0] + 1) / 2, (counts[1] + 1) / 2, (counts[2] + 1) / 2};
    std::vector<std::vector<std::uint32_t>> blockCells(static_cast<std::size_t>(blocks[0]) * blocks[1] * blocks[2]);
    std::vector<char> blockDone(blockCells.size(), 0);
    index->start_.reserve(buckets + 1);
    index->entries_.reserve(total);
    int at[3];
    std::size_t bucket = 0;
    for (at[0] = 0; at[0] < counts[0]; ++at[0]) {
        for (at[1] = 0; at[1] < counts[1]; ++at[1]) {
            for (at[2] = 0; at[2] < counts[2]; ++at[2], ++bucket) {
                index->start_.push_back(static_cast<std::uint32_t>(index->entries_.size()));
                if (tetStart[bucket] == tetStart[bucket + 1]) {
                    continue;
                }
                // The tree is searched once for a block of two buckets a side, each bucket narrows its list.
                std::size_t block = 0;
                for (int axis = 0; axis < 3; ++axis) {
                    block = block * static_cast<std::size_t>(blocks[axis]) + static_cast<std::size_t>(at[axis] / 2);
                }
                if (!blockDone[block]) {
                    const int first[3] = {at[0] / 2 * 2, at[1] / 2 * 2, at[2] / 2 * 2};
                    const int last[3] = {std::min(first[0] + 1, counts[0] - 1), std::min(first[1] + 1, counts[1] - 1),
                                         std::min(first[2] + 1, counts[2] - 1)};
                    double blockLo[3], blockHi[3], unused[3];
                    bucketBox(first, blockLo, unused);
                    bucketBox(last, unused, blockHi);
                    groups.candidates(blockLo, blockHi, blockCells[block]);
                    blockDone[block] = 1;
                }
                double boxLo[3], boxHi[3];
                bucketBox(at, boxLo, boxHi);
                groups.narrow(blockCells[block], boxLo, boxHi, nearest);
                nearCells.clear();
                for (std::uint32_t candidate : nearest) {
                    nearCells.push_back({static_cast<int>(candidate / (static_cast<std::uint32_t>(n[1]) * n[2])),
                                         static_cast<int>(candidate / n[2] % n[1]),
                                         static_cast<int>(candidate % n[2])});
                }
                const std::size_t nearCount = nearest.size();
                bool depends = false;
                for (std::uint32_t e = tetStart[bucket]; e < tetStart[bucket + 1]; ++e) {
                    const std::uint32_t corner = tetEntries[e] & kCornerBits;
                    std::size_t reached = 0;
                    for (const auto& cell : nearCells) {
                        const int c[3] = {cell[0], cell[1], cell[2]};
                        reached += index->reaches(corner, c) ? 1 : 0;
                    }
                    if (reached == 0) {
                        continue;
                    }
                    const bool some = reached < nearCount;
                    depends = depends || some;
                    index->entries_.push_back(tetEntries[e] | (some ? kDepends : 0u));
                }
                if (depends) {
                    for (std::uint32_t candidate : nearest) {
                        index->entries_.push_back(candidate | kNearest);
                    }
                }
                if (index->entries_.size() > kMostEntries) {
                    return nullptr;
                }
            }
        }
    }
    index->start_.push_back(static_cast<std::uint32_t>(index->entries_.size()));
    index->entries_.shrink_to_fit();
    return index;
}

bool CellBuckets::reaches(std::uint32_t corner, const int (&cell)[3]) const
{
    const std::uint32_t plane = static_cast<std::uint32_t>(nodes_[1]) * static_cast<std::uint32_t>(nodes_[2]);
    const int a = static_cast<int>(corner / plane);
    const int b =
        static_cast<int>(corner / static_cast<std::uint32_t>(nodes_[2]) % static_cast<std::uint32_t>(nodes_[1]));
    const int c = static_cast<int>(corner % static_cast<std::uint32_t>(nodes_[2]));
    return std::abs(a - cell[0]) <= 1 && std::abs(b - cell[1]) <= 1 && std::abs(c - cell[2]) <= 1;
}

// NearestCell::find over the listed cells: the same sums, the first least one wins.
bool CellBuckets::nearest(const std::uint32_t* from, const std::uint32_t* end, const double (&q)[3], const double* base,
                          int (&cell)[3]) const
{
    while (from != end && !(*from & kNearest)) {
        ++from;
    }
    if (from == end) {
        return false;
    }
    std::uint32_t best = 0;
    double bestCost = HUGE_VAL;
    for (; from != end; ++from) {
        const std::uint32_t corner = *from & kCornerBits;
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
    const std::uint32_t plane = static_cast<std::uint32_t>(nodes_[1]) * static_cast<std::uint32_t>(nodes_[2]);
    cell[0] = static_cast<int>(best / plane);
    cell[1] = static_cast<int>(best / static_cast<std::uint32_t>(nodes_[2]) % static_cast<std::uint32_t>(nodes_[1]));
    cell[2] = static_cast<int>(best % static_cast<std::uint32_t>(nodes_[2]));
    return true;
}

CellBuckets::Answer CellBuckets::f1(CIEColour& out, const CIEColour& in, const C3D& grid) const
{
    const double q[3] = {in.R, in.G, in.B};
    // A NaN makes every face value NaN: no tetrahedron holds it.
    if (std::isnan(q[0]) || std::isnan(q[1]) || std::isnan(q[2])) {
        return Answer::NotFound;
    }
    std::size_t bucket = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const double t = (q[axis] - origin_[axis]) * scale_[axis];
        if (!(t >= 0.0 && t < static_cast<double>(counts_[axis]))) {
            return Answer::Unbounded;
        }
        bucket = bucket * static_cast<std::size_t>(counts_[axis]) + static_cast<std::size_t>(t);
    }
    const std::uint32_t* e = entries_.data() + start_[bucket];
    const std::uint32_t* end = entries_.data() + start_[bucket + 1];
    const double* base = grid.node(0, 0, 0);
    bool nearestKnown = false;
    int c0[3] = {0, 0, 0};
    for (; e != end && !(*e & kNearest); ++e) {
        const std::uint32_t corner = *e & kCornerBits;
        if (*e & kDepends) {
            if (!nearestKnown) {
                nearestKnown = nearest(e, end, q, base, c0);
            }
            if (!reaches(corner, c0)) {
                continue;
            }
        }
        const double* cell = base + static_cast<std::size_t>(corner) * C3D::kValuesPerNode;
        const unsigned mask = (*e >> kMaskShift) & 31u;
        const Faces* five = planes_.empty() ? nullptr : &planes_[static_cast<std::size_t>(corner) * 5];
        for (int t = 0; t < 5; ++t) {
            if (!(mask & (1u << t))) {
                continue;
            }
            const double* const p[4] = {
                cell + cornerOffset_[kTetrahedra[t][0]], cell + cornerOffset_[kTetrahedra[t][1]],
                cell + cornerOffset_[kTetrahedra[t][2]], cell + cornerOffset_[kTetrahedra[t][3]]};
            if (five ? weigh(out, q, five[t].planes, p) : weigh(out, q, p)) {
                return Answer::Found;
            }
        }
    }
    return Answer::NotFound;
}

std::size_t CellBuckets::bytes() const
{
    return sizeof(*this) + start_.capacity() * sizeof(std::uint32_t) + entries_.capacity() * sizeof(std::uint32_t) +
           planes_.capacity() * sizeof(Faces);
}

} // namespace lut3d
