#include "LutTagWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "NewtonSearch.h"
#include "VemuException.h"
#include "twbase/CpuFeatures.h"
#include "vemu/LibVemu.h"

namespace vemu {

namespace {

// 16-bit PCS XYZ is u1Fixed15: 0x8000 is 1.0, 0xFFFF the largest value.
constexpr double kMaxEncodableXyz = 1.0 + 32767.0 / 32768.0;

// std::lround(x) clamped to 0..top, without the call: the tables round some two hundred thousand values.
cmsUInt16Number roundedTo(double x, double top)
{
    if (!(x > 0.0)) // also not a number, which lround leaves outside the range
        return 0;
    if (x >= top)
        return static_cast<cmsUInt16Number>(top);
    long i = static_cast<long>(x + 0.5);
    // x + 0.5 rounds up to the next integer for the largest doubles below one half.
    if (x < static_cast<double>(i) - 0.5)
        --i;
    return static_cast<cmsUInt16Number>(i);
}

cmsUInt16Number encodeXyz(double v) { return roundedTo(v * 32768.0, 65535.0); }

cmsUInt16Number encodeUnit(double v) { return roundedTo(v * 65535.0, 65535.0); }

// roundedTo(v[k] * scale, 65535) of each of a table node's three values into out, lane by lane (at once in the
// inverse table's AVX2 build): a value first held to 0..65535 (not a number to 0) rounds there to what roundedTo
// gives it (0 below, 65535 above), and between them the lanes take roundedTo's own steps.
[[gnu::always_inline]] inline void encodeNode(const Vec3& v, double scale, cmsUInt16Number* out)
{
    using Lanes = double __attribute__((vector_size(32)));
    using Cells = int __attribute__((vector_size(16)));
    const Lanes zero = {0.0, 0.0, 0.0, 0.0}, top = {65535.0, 65535.0, 65535.0, 65535.0}, half = {0.5, 0.5, 0.5, 0.5},
                one = {1.0, 1.0, 1.0, 1.0};
    Lanes x = Lanes{v[0], v[1], v[2], 0.0} * scale;
    x = x > zero ? x : zero;
    x = x < top ? x : top;
    const Lanes i = __builtin_convertvector(__builtin_convertvector(x + half, Cells), Lanes);
    const Lanes rounded = x < i - half ? i - one : i;
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<cmsUInt16Number>(rounded[k]);
}

struct PipelineHolder {
    cmsPipeline* p;
    ~PipelineHolder()
    {
        if (p)
            cmsPipelineFree(p);
    }
};

cmsStage* curvesFromTable(cmsContext ctx, const std::vector<cmsUInt16Number>& table)
{
    cmsToneCurve* c = cmsBuildTabulatedToneCurve16(ctx, cmsUInt32Number(table.size()), table.data());
    if (!c)
        return nullptr;
    cmsToneCurve* const three[3] = {c, c, c};
    cmsStage* s = cmsStageAllocToneCurves(ctx, 3, three); // copies the curves
    cmsFreeToneCurve(c);
    return s;
}

cmsStage* identityCurves(cmsContext ctx) { return curvesFromTable(ctx, {0, 65535}); }

// Device-to-PCS input curves: each channel's drive to its position on the measured grid, so that the
// table's interpolation between measured nodes follows the channel's light output as sample() does.
cmsStage* gridPositionCurves(cmsContext ctx, const MeasuredGrid& measured)
{
    constexpr size_t kEntries = 4096;
    cmsToneCurve* curves[3] = {nullptr, nullptr, nullptr};
    bool ok = true;
    for (int a = 0; a < 3 && ok; ++a) {
        std::vector<cmsUInt16Number> t(kEntries);
        for (size_t i = 0; i < kEntries; ++i)
            t[i] = encodeUnit(measured.position(a, double(i) / double(kEntries - 1)));
        curves[a] = cmsBuildTabulatedToneCurve16(ctx, cmsUInt32Number(kEntries), t.data());
        ok = curves[a] != nullptr;
    }
    cmsStage* s = ok ? cmsStageAllocToneCurves(ctx, 3, curves) : nullptr; // copies the curves
    for (cmsToneCurve* c : curves)
        if (c)
            cmsFreeToneCurve(c);
    return s;
}

// The drive of an axis whose grid position is u: position() does not fall, so halving finds it.
double driveAt(const MeasuredGrid& measured, int axis, double u)
{
    if (!measured.shapedByTone())
        return u;
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 48; ++i) {
        const double mid = 0.5 * (lo + hi);
        (measured.position(axis, mid) < u ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// B2A first takes PCS XYZ to the device's linear RGB through the inverse of its
// colorant matrix, then spaces the grid in cube-root steps, so the grid only has
// to undo the device's tone response and dark colours get their share of points.
cmsStage* cubeRootCurves(cmsContext ctx)
{
    // The same for every profile: worked out once.
    static const std::vector<cmsUInt16Number> table = [] {
        std::vector<cmsUInt16Number> t(4096);
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = encodeUnit(std::cbrt(double(i) / 4095.0));
        return t;
    }();
    return curvesFromTable(ctx, table);
}

bool insertAll(cmsPipeline* lut, std::initializer_list<cmsStage*> stages)
{
    bool ok = lut != nullptr;
    for (cmsStage* st : stages)
        ok = ok && st != nullptr;
    if (!ok) {
        for (cmsStage* st : stages)
            if (st)
                cmsStageFree(st);
        return false;
    }
    for (cmsStage* st : stages)
        ok = cmsPipelineInsertStage(lut, cmsAT_END, st) && ok;
    return ok;
}

cmsStage* clutStage(cmsContext ctx, int points, const std::vector<cmsUInt16Number>& table)
{
    const cmsUInt32Number grid[3] = {cmsUInt32Number(points), cmsUInt32Number(points), cmsUInt32Number(points)};
    return cmsStageAllocCLut16bitGranular(ctx, grid, 3, 3, table.data());
}

void store(cmsHPROFILE profile, cmsTagSignature sig, const PipelineHolder& lut, bool built)
{
    if (!built || !cmsWriteTag(profile, sig, lut.p))
        throw VemuException(LIBVEMU_ERR_FAILED, "the LUT tag cannot be stored");
}

[[noreturn, gnu::noinline]] void outOfRange()
{
    throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "the measured grid is out of range");
}

// A grid whose values run off the double range on the way yields no table.
const Vec3& finite(const Vec3& v)
{
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]))
        outOfRange();
    return v;
}

SearchEnd flatSearch(const FlatGrid& flat, const Vec3& start, const Vec3& target)
{
    return newtonSearch(flat, start, target);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same search built for AVX2: a grid node in one register. No fused multiply-add (a separate extension, and
// contraction is off), so every lane rounds as the plain build does.
[[gnu::target("avx2")]] SearchEnd flatSearchAvx2(const FlatGrid& flat, const Vec3& start, const Vec3& target)
{
    return newtonSearch(flat, start, target);
}

SearchEnd searchOn(const FlatGrid& flat, const Vec3& start, const Vec3& target)
{
    return twbase::hasAvx2() ? flatSearchAvx2(flat, start, target) : flatSearch(flat, start, target);
}
#else
SearchEnd searchOn(const FlatGrid& flat, const Vec3& start, const Vec3& target)
{
    return flatSearch(flat, start, target);
}
#endif

} // namespace

Vec3 LutTagWriter::invert(const MeasuredGrid& measured, const Vec3& target)
{
    return newtonSearch(measured, rampStart(measured, target), target).rgb;
}

Vec3 LutTagWriter::invert(const FlatGrid& flat, const Vec3& target)
{
    return searchOn(flat, rampStart(flat.measured(), target), target).rgb;
}

std::optional<Vec3> LutTagWriter::invertNear(const FlatGrid& flat, const Vec3& start, const Vec3& target)
{
    const SearchEnd end = searchOn(flat, start, target);
    if (!end.onTarget)
        return std::nullopt;
    return end.rgb;
}

namespace {

// The inverse table's 16-bit values, gridB points an axis, searched on grid towards the colorant matrix p's
// targets. Inlined into each caller, so that one built for wider registers takes the searches with it.
template <typename Grid>
[[gnu::always_inline]] inline std::vector<cmsUInt16Number> inverseTable(const Grid& grid, const double p[9], int gridB)
{
    // Each node's target is the colorants' matrix applied to the cube of its place on each axis: each axis's share
    // (its column of the matrix times its cube) worked out once, the shares summed red, green, blue as the matrix
    // product sums them.
    const size_t side = size_t(gridB);
    std::vector<Vec3> red(side), green(side), blue(side);
    for (int i = 0; i < gridB; ++i) {
        double v = double(i) / (gridB - 1);
        v = v * v * v;
        red[size_t(i)] = {p[0] * v, p[3] * v, p[6] * v};
        green[size_t(i)] = {p[1] * v, p[4] * v, p[7] * v};
        blue[size_t(i)] = {p[2] * v, p[5] * v, p[8] * v};
    }

    // Each node's search starts from where its solved neighbours point: the node before it on its row, moved as the
    // row before and the plane before moved between the same two nodes (on the first row or plane, as far as
    // they allow); first on a row, from the first of the row or plane before. Where that does not meet the target,
    // from the ramps.
    std::vector<cmsUInt16Number> b2a(size_t(gridB) * gridB * gridB * 3);
    size_t at = 0;
    std::vector<Vec3> plane(side * side), before(side * side);
    for (int x = 0; x < gridB; ++x) {
        for (int y = 0; y < gridB; ++y)
            for (int z = 0; z < gridB; ++z) {
                const Vec3 target{(red[size_t(x)][0] + green[size_t(y)][0]) + blue[size_t(z)][0],
                                  (red[size_t(x)][1] + green[size_t(y)][1]) + blue[size_t(z)][1],
                                  (red[size_t(x)][2] + green[size_t(y)][2]) + blue[size_t(z)][2]};
                const size_t i = size_t(y) * side + size_t(z);
                SearchEnd end{{0, 0, 0}, false};
                if (z > 0) {
                    // The rise from the node before to this one, as solved one row (and one plane) back.
                    Vec3 start = plane[i - 1];
                    for (size_t c = 0; c < 3; ++c) {
                        if (y > 0)
                            start[c] += plane[i - side][c] - plane[i - side - 1][c];
                        else if (z > 1)
                            start[c] += plane[i - 1][c] - plane[i - 2][c];
                        if (y > 0 && x > 0)
                            start[c] +=
                                (before[i][c] - before[i - 1][c]) - (before[i - side][c] - before[i - side - 1][c]);
                    }
                    end = newtonSearch(grid, start, target);
                } else if (y > 0) {
                    end = newtonSearch(grid, plane[i - side], target);
                } else if (x > 0) {
                    end = newtonSearch(grid, before[0], target);
                }
                plane[i] = end.onTarget ? end.rgb : LutTagWriter::invert(grid, target);
                encodeNode(finite(plane[i]), 65535.0, &b2a[at]);
                at += 3;
            }
        std::swap(plane, before);
    }
    return b2a;
}

std::vector<cmsUInt16Number> inverseTableOn(const MeasuredGrid& measured, const double p[9], int gridB)
{
    return inverseTable(measured, p, gridB);
}

std::vector<cmsUInt16Number> flatInverseTable(const FlatGrid& flat, const double p[9], int gridB)
{
    return inverseTable(flat, p, gridB);
}

// The forward table where its nodes are the grid's own: count nodes' values encoded as PCS XYZ into out, in order.
[[gnu::always_inline]] inline void encodeXyzNodes(const Vec3* nodes, size_t count, cmsUInt16Number* out)
{
    for (size_t n = 0; n < count; ++n)
        encodeNode(finite(nodes[n]), 32768.0, out + 3 * n);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same table with its searches built for AVX2, as flatSearchAvx2.
[[gnu::target("avx2")]] std::vector<cmsUInt16Number> flatInverseTableAvx2(const FlatGrid& flat, const double p[9],
                                                                          int gridB)
{
    return inverseTable(flat, p, gridB);
}

std::vector<cmsUInt16Number> inverseTableOn(const FlatGrid& flat, const double p[9], int gridB)
{
    return twbase::hasAvx2() ? flatInverseTableAvx2(flat, p, gridB) : flatInverseTable(flat, p, gridB);
}

[[gnu::target("avx2")]] void encodeXyzNodesAvx2(const Vec3* nodes, size_t count, cmsUInt16Number* out)
{
    encodeXyzNodes(nodes, count, out);
}

void encodeXyzNodesOn(const Vec3* nodes, size_t count, cmsUInt16Number* out)
{
    if (twbase::hasAvx2())
        encodeXyzNodesAvx2(nodes, count, out);
    else
        encodeXyzNodes(nodes, count, out);
}
#else
std::vector<cmsUInt16Number> inverseTableOn(const FlatGrid& flat, const double p[9], int gridB)
{
    return flatInverseTable(flat, p, gridB);
}

void encodeXyzNodesOn(const Vec3* nodes, size_t count, cmsUInt16Number* out) { encodeXyzNodes(nodes, count, out); }
#endif

// Both tags, the grid sampled and searched on grid (the flat sampler of measured, or measured itself).
template <typename Grid>
void appendOn(const Grid& grid, cmsHPROFILE profile, const MeasuredGrid& measured, int gridA, int gridB)
{
    cmsContext ctx = cmsGetProfileContextID(profile);

    // The table's nodes stand at even grid positions; the input curves take each drive there.
    std::array<std::vector<double>, 3> nodeDrive;
    for (int a = 0; a < 3; ++a)
        for (int j = 0; j < gridA; ++j)
            nodeDrive[size_t(a)].push_back(driveAt(measured, a, double(j) / (gridA - 1)));
    // Where each table node stands exactly on a node of the grid (the same sizes, no shaper), the sample there is
    // that node's value: its weight is exactly 1 and every other corner's exactly 0.
    const PatchGrid& pg = measured.grid();
    bool onNodes = !measured.shapedByTone();
    for (int a = 0; a < 3 && onNodes; ++a) {
        onNodes = pg.size(a) == gridA;
        for (int j = 0; j < gridA && onNodes; ++j)
            onNodes = nodeDrive[size_t(a)][size_t(j)] * (gridA - 1) == double(j);
    }
    std::vector<cmsUInt16Number> a2b(size_t(gridA) * gridA * gridA * 3);
    if (onNodes) {
        encodeXyzNodesOn(measured.nodes(), pg.count(), a2b.data());
    } else {
        size_t at = 0;
        for (int r = 0; r < gridA; ++r)
            for (int g = 0; g < gridA; ++g)
                for (int b = 0; b < gridA; ++b) {
                    const Vec3 v =
                        grid.sample({nodeDrive[0][size_t(r)], nodeDrive[1][size_t(g)], nodeDrive[2][size_t(b)]});
                    for (double c : finite(v))
                        a2b[at++] = encodeXyz(c);
                }
    }

    // Colorant matrix of the grid (black taken off) and its inverse.
    double p[9];
    colorantMatrix(measured, p);
    double inv[9];
    for (int c = 0; c < 3; ++c) {
        const double e[3] = {c == 0 ? 1.0 : 0.0, c == 1 ? 1.0 : 0.0, c == 2 ? 1.0 : 0.0};
        double col[3];
        if (solve3(p, e, col) == 0.0)
            throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "the primaries are not independent");
        for (int r = 0; r < 3; ++r)
            inv[r * 3 + c] = col[r] * kMaxEncodableXyz; // stage input is XYZ / max encodable
    }

    const std::vector<cmsUInt16Number> b2a = inverseTableOn(grid, p, gridB);

    PipelineHolder forward{cmsPipelineAlloc(ctx, 3, 3)};
    store(profile, cmsSigAToB0Tag, forward,
          insertAll(forward.p, {measured.shapedByTone() ? gridPositionCurves(ctx, measured) : identityCurves(ctx),
                                clutStage(ctx, gridA, a2b), identityCurves(ctx)}));

    // The two tag types order their stages differently: lut16 (version 2) is
    // matrix, curves, grid, curves; lutBtoA (version 4) is curves, matrix, curves, grid, curves.
    PipelineHolder backward{cmsPipelineAlloc(ctx, 3, 3)};
    const bool v4 = cmsGetEncodedICCversion(profile) >= 0x04000000;
    cmsStage* matrix = cmsStageAllocMatrix(ctx, 3, 3, inv, nullptr);
    const bool built =
        v4 ? insertAll(backward.p, {identityCurves(ctx), matrix, cubeRootCurves(ctx), clutStage(ctx, gridB, b2a),
                                    identityCurves(ctx)})
           : insertAll(backward.p, {matrix, cubeRootCurves(ctx), clutStage(ctx, gridB, b2a), identityCurves(ctx)});
    store(profile, cmsSigBToA0Tag, backward, built);
}

} // namespace

void LutTagWriter::append(cmsHPROFILE profile, const MeasuredGrid& measured, int gridA, int gridB)
{
    appendOn(FlatGrid(measured), profile, measured, gridA, gridB);
}

void LutTagWriter::appendPlain(cmsHPROFILE profile, const MeasuredGrid& measured, int gridA, int gridB)
{
    appendOn(measured, profile, measured, gridA, gridB);
}

} // namespace vemu
