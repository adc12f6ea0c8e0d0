#include "LutTagWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "LutTagBytes.h"
#include "NewtonSearch.h"
#include "VemuException.h"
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

struct PipelineHolder {
    cmsPipeline* p;
    ~PipelineHolder()
    {
        if (p)
            cmsPipelineFree(p);
    }
};

const std::vector<uint16_t> kIdentityCurve = {0, 65535};

// Device-to-PCS input curves: each channel's drive to its position on the measured grid, so that the
// table's interpolation between measured nodes follows the channel's light output as sample() does.
std::vector<uint16_t> gridPositionCurve(const MeasuredGrid& measured, int axis)
{
    constexpr size_t kEntries = 4096;
    std::vector<uint16_t> t(kEntries);
    for (size_t i = 0; i < kEntries; ++i)
        t[i] = encodeUnit(measured.position(axis, double(i) / double(kEntries - 1)));
    return t;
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
std::vector<uint16_t> cubeRootCurve()
{
    std::vector<uint16_t> t(4096);
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = encodeUnit(std::cbrt(double(i) / 4095.0));
    return t;
}

cmsStage* curvesFromTables(cmsContext ctx, const LutTagBytes::Curves& tables)
{
    cmsToneCurve* curves[3] = {nullptr, nullptr, nullptr};
    bool ok = true;
    for (size_t a = 0; a < 3 && ok; ++a) {
        curves[a] = cmsBuildTabulatedToneCurve16(ctx, cmsUInt32Number(tables[a]->size()), tables[a]->data());
        ok = curves[a] != nullptr;
    }
    cmsStage* s = ok ? cmsStageAllocToneCurves(ctx, 3, curves) : nullptr; // copies the curves
    for (cmsToneCurve* c : curves)
        if (c)
            cmsFreeToneCurve(c);
    return s;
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

cmsStage* clutStage(cmsContext ctx, int points, const std::vector<uint16_t>& table)
{
    const cmsUInt32Number grid[3] = {cmsUInt32Number(points), cmsUInt32Number(points), cmsUInt32Number(points)};
    return cmsStageAllocCLut16bitGranular(ctx, grid, 3, 3, table.data());
}

void store(cmsHPROFILE profile, cmsTagSignature sig, const PipelineHolder& lut, bool built)
{
    if (!built || !cmsWriteTag(profile, sig, lut.p))
        throw VemuException(LIBVEMU_ERR_FAILED, "the LUT tag cannot be stored");
}

void storeRaw(cmsHPROFILE profile, cmsTagSignature sig, const std::vector<uint8_t>& bytes)
{
    if (!cmsWriteRawTag(profile, sig, bytes.data(), cmsUInt32Number(bytes.size())))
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

} // namespace

Vec3 LutTagWriter::invert(const MeasuredGrid& measured, const Vec3& target)
{
    return newtonSearch(measured, rampStart(measured, target), target).rgb;
}

Vec3 LutTagWriter::invert(const FlatGrid& flat, const Vec3& target)
{
    return newtonSearch(flat, rampStart(flat.measured(), target), target).rgb;
}

std::optional<Vec3> LutTagWriter::invertNear(const FlatGrid& flat, const Vec3& start, const Vec3& target)
{
    const SearchEnd end = newtonSearch(flat, start, target);
    if (!end.onTarget)
        return std::nullopt;
    return end.rgb;
}

namespace {

// What the two tags hold, whichever way they are stored.
struct LutTables {
    std::array<std::vector<uint16_t>, 3> a2bInput; // empty without tone curves: the identity
    std::vector<uint16_t> a2b, b2a, cubeRoot;
    double inverse[9] = {}; // PCS XYZ (over the largest encodable value) to the device's linear RGB
    bool v4 = false;

    LutTagBytes::Curves forwardInput() const
    {
        if (a2bInput[0].empty())
            return {&kIdentityCurve, &kIdentityCurve, &kIdentityCurve};
        return {&a2bInput[0], &a2bInput[1], &a2bInput[2]};
    }
};

const LutTagBytes::Curves kIdentityCurves = {&kIdentityCurve, &kIdentityCurve, &kIdentityCurve};

LutTables tablesOf(cmsHPROFILE profile, const MeasuredGrid& measured, int gridA, int gridB)
{
    LutTables t;
    t.v4 = cmsGetEncodedICCversion(profile) >= 0x04000000;
    const FlatGrid flat(measured);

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
    std::vector<uint16_t>& a2b = t.a2b;
    a2b.resize(size_t(gridA) * gridA * gridA * 3);
    size_t at = 0;
    for (int r = 0; r < gridA; ++r)
        for (int g = 0; g < gridA; ++g)
            for (int b = 0; b < gridA; ++b) {
                const Vec3 v =
                    onNodes ? measured.node(r, g, b)
                            : flat.sample({nodeDrive[0][size_t(r)], nodeDrive[1][size_t(g)], nodeDrive[2][size_t(b)]});
                for (double c : finite(v))
                    a2b[at++] = encodeXyz(c);
            }

    // Colorant matrix of the grid (black taken off) and its inverse.
    double p[9];
    colorantMatrix(measured, p);
    double* inv = t.inverse;
    for (int c = 0; c < 3; ++c) {
        const double e[3] = {c == 0 ? 1.0 : 0.0, c == 1 ? 1.0 : 0.0, c == 2 ? 1.0 : 0.0};
        double col[3];
        if (solve3(p, e, col) == 0.0)
            throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "the primaries are not independent");
        for (int r = 0; r < 3; ++r)
            inv[r * 3 + c] = col[r] * kMaxEncodableXyz; // stage input is XYZ / max encodable
    }

    // Each node's search starts from where its solved neighbours point: the node before it on its row, moved as the
    // row before and the plane before moved between the same two nodes (on the first row or plane, as far as
    // they allow); first on a row, from the first of the row or plane before. Where that does not meet the target,
    // from the ramps.
    std::vector<uint16_t>& b2a = t.b2a;
    b2a.resize(size_t(gridB) * gridB * gridB * 3);
    at = 0;
    const size_t side = size_t(gridB);
    std::vector<Vec3> plane(side * side), before(side * side);
    for (int x = 0; x < gridB; ++x) {
        for (int y = 0; y < gridB; ++y)
            for (int z = 0; z < gridB; ++z) {
                double lin[3] = {double(x) / (gridB - 1), double(y) / (gridB - 1), double(z) / (gridB - 1)};
                for (double& v : lin)
                    v = v * v * v;
                const Vec3 target{p[0] * lin[0] + p[1] * lin[1] + p[2] * lin[2],
                                  p[3] * lin[0] + p[4] * lin[1] + p[5] * lin[2],
                                  p[6] * lin[0] + p[7] * lin[1] + p[8] * lin[2]};
                const size_t i = size_t(y) * side + size_t(z);
                std::optional<Vec3> near;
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
                    near = LutTagWriter::invertNear(flat, start, target);
                } else if (y > 0) {
                    near = LutTagWriter::invertNear(flat, plane[i - side], target);
                } else if (x > 0) {
                    near = LutTagWriter::invertNear(flat, before[0], target);
                }
                plane[i] = near ? *near : LutTagWriter::invert(flat, target);
                for (double c : finite(plane[i]))
                    b2a[at++] = encodeUnit(c);
            }
        std::swap(plane, before);
    }

    if (measured.shapedByTone())
        for (int a = 0; a < 3; ++a)
            t.a2bInput[size_t(a)] = gridPositionCurve(measured, a);
    t.cubeRoot = cubeRootCurve();
    return t;
}

} // namespace

void LutTagWriter::append(cmsHPROFILE profile, const MeasuredGrid& measured, int gridA, int gridB)
{
    const LutTables t = tablesOf(profile, measured, gridA, gridB);
    const LutTagBytes::Curves cubeRoot = {&t.cubeRoot, &t.cubeRoot, &t.cubeRoot};
    // The tag types the engine picks for the profile's version: lut16 for version 2, lutAtoB and lutBtoA for 4.
    const std::vector<uint8_t> forward =
        t.v4 ? LutTagBytes::lutAtoB(t.forwardInput(), gridA, t.a2b, kIdentityCurves)
             : LutTagBytes::lut16(nullptr, t.forwardInput(), gridA, t.a2b, kIdentityCurves);
    const std::vector<uint8_t> backward =
        t.v4 ? LutTagBytes::lutBtoA(kIdentityCurves, t.inverse, cubeRoot, gridB, t.b2a, kIdentityCurves)
             : LutTagBytes::lut16(t.inverse, cubeRoot, gridB, t.b2a, kIdentityCurves);
    storeRaw(profile, cmsSigAToB0Tag, forward);
    storeRaw(profile, cmsSigBToA0Tag, backward);
}

void LutTagWriter::appendThroughEngine(cmsHPROFILE profile, const MeasuredGrid& measured, int gridA, int gridB)
{
    cmsContext ctx = cmsGetProfileContextID(profile);
    const LutTables t = tablesOf(profile, measured, gridA, gridB);
    const LutTagBytes::Curves cubeRoot = {&t.cubeRoot, &t.cubeRoot, &t.cubeRoot};
    PipelineHolder forward{cmsPipelineAlloc(ctx, 3, 3)};
    store(profile, cmsSigAToB0Tag, forward,
          insertAll(forward.p, {curvesFromTables(ctx, t.forwardInput()), clutStage(ctx, gridA, t.a2b),
                                curvesFromTables(ctx, kIdentityCurves)}));

    // The two tag types order their stages differently: lut16 (version 2) is
    // matrix, curves, grid, curves; lutBtoA (version 4) is curves, matrix, curves, grid, curves.
    PipelineHolder backward{cmsPipelineAlloc(ctx, 3, 3)};
    cmsStage* matrix = cmsStageAllocMatrix(ctx, 3, 3, t.inverse, nullptr);
    const bool built =
        t.v4 ? insertAll(backward.p, {curvesFromTables(ctx, kIdentityCurves), matrix, curvesFromTables(ctx, cubeRoot),
                                      clutStage(ctx, gridB, t.b2a), curvesFromTables(ctx, kIdentityCurves)})
             : insertAll(backward.p, {matrix, curvesFromTables(ctx, cubeRoot), clutStage(ctx, gridB, t.b2a),
                                      curvesFromTables(ctx, kIdentityCurves)});
    store(profile, cmsSigBToA0Tag, backward, built);
}

} // namespace vemu
