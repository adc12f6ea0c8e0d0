// The fast sampler of a measured grid and the inverse table searched on it, against the plain sampler and search:
// the same bits for every point, every target of the table and the edge cases, and the same 16-bit table written.
#include <gtest/gtest.h>

#include <lcms2_plugin.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "FlatGrid.h"
#include "LutTagWriter.h"
#include "MeasuredGrid.h"
#include "PatchGrid.h"
#include "ToneRamps.h"
#include "VemuTestProfiles.h"
#include "profilekit/ProfileAccess.h"
#include "profilekit/ProfileKit.h"
#include "twqz_test/TempDir.h"
#include "vemu/LibVemu.h"

namespace {

using vemu::FlatGrid;
using vemu::LutTagWriter;
using vemu::MeasuredGrid;
using vemu::PatchGrid;
using vemu::Vec3;

// A display with sRGB primaries and a white of 100 cd/m2: a power-law tone, or an HLG signal shown at a system
// gamma; a black, and crosstalk that adds light when channels are lit together.
struct Display {
    double gamma = 2.2;
    double black = 0.0;
    double crosstalk = 0.0;
    double hlgSystemGamma = 0.0; // above 0: the signal is HLG

    static double hlgSceneLight(double e)
    {
        const double a = 0.17883277, b = 0.28466892, c = 0.55991073;
        return e <= 0.5 ? e * e / 3 : (std::exp((e - c) / a) + b) / 12;
    }

    std::array<double, 3> light(double R, double G, double B) const
    {
        std::array<double, 3> rgb{R / 255, G / 255, B / 255};
        if (hlgSystemGamma <= 0.0) {
            for (double& v : rgb)
                v = std::pow(v, gamma);
            return rgb;
        }
        for (double& v : rgb)
            v = hlgSceneLight(v);
        const double ys = 0.2627 * rgb[0] + 0.678 * rgb[1] + 0.0593 * rgb[2];
        for (double& v : rgb)
            v = ys > 0 ? v * std::pow(ys, hlgSystemGamma - 1) : 0.0;
        return rgb;
    }

    XYZColour operator()(double R, double G, double B) const
    {
        const auto [r, g, b] = light(R, G, B);
        const double extra = crosstalk * (r * g + g * b + r * b);
        XYZColour c{};
        c.X = 100 * (0.4124 * r + 0.3576 * g + 0.1805 * b + extra * 0.9505) + black * 0.9505;
        c.Y = 100 * (0.2126 * r + 0.7152 * g + 0.0722 * b + extra) + black;
        c.Z = 100 * (0.0193 * r + 0.1192 * g + 0.9505 * b + extra * 1.089) + black * 1.089;
        return c;
    }
};

std::vector<XYZColour> measure(const PatchGrid& g, const Display& d)
{
    std::vector<XYZColour> out(g.count());
    for (int r = 0; r < g.size(0); ++r)
        for (int gr = 0; gr < g.size(1); ++gr)
            for (int b = 0; b < g.size(2); ++b)
                out[g.index(r, gr, b)] = d(g.level(0, r), g.level(1, gr), g.level(2, b));
    return out;
}

std::vector<XYZColour> measureTone(const Display& d)
{
    std::vector<XYZColour> out;
    for (const RGBColour& p : vemutest::toneList())
        out.push_back(d(p.R, p.G, p.B));
    return out;
}

struct Fixture {
    const char* name;
    std::array<int, 3> grid;
    Display display;
    bool shapedByTone;
};

const Fixture kFixtures[] = {
    {"gamma 2.2", {33, 33, 33}, {}, false},
    {"gamma 2.2 with a black", {33, 33, 33}, {2.2, 0.2}, false},
    {"HLG at system gamma 1.2", {33, 33, 33}, {2.2, 0.0, 0.0, 1.2}, false},
    {"uneven grid with crosstalk", {17, 9, 5}, {2.4, 0.1, 0.08}, false},
    {"grid shaped by its tone ramps", {9, 9, 9}, {2.4, 0.2, 0.03}, true},
};

// A fixture's measured grid, built as the library builds it from a measurement.
struct Grid {
    explicit Grid(const Fixture& f)
        : patches(f.grid.data(), 2, 256), xyz(measure(patches, f.display)),
          measured(patches, xyz.data(), int(xyz.size()))
    {
        if (!f.shapedByTone)
            return;
        const std::vector<XYZColour> tone = measureTone(f.display);
        const vemu::ToneRamps ramps(tone.data(), int(tone.size()));
        measured.shapeBy({ramps.curve(vemu::ToneRamps::Red), ramps.curve(vemu::ToneRamps::Green),
                          ramps.curve(vemu::ToneRamps::Blue)});
    }
    PatchGrid patches;
    std::vector<XYZColour> xyz;
    MeasuredGrid measured;
};

bool sameBits(const Vec3& a, const Vec3& b) { return std::memcmp(a.data(), b.data(), sizeof(double) * 3) == 0; }

// Drives that matter on one axis of n nodes: every node, between nodes, a Jacobian probe off each node, the
// ends and beyond them.
std::vector<double> axisDrives(int n)
{
    std::vector<double> d = {-0.5, -0.0, 0.0, 1.0, 1.5, 1e-4, 1.0 - 1e-4, 0.5};
    for (int i = 0; i < n; ++i) {
        const double node = double(i) / (n - 1);
        for (double v : {node, node + 1e-4, node - 1e-4, node + 0.5 / (n - 1)})
            d.push_back(v);
    }
    return d;
}

// The B2A table's targets, as the library lays them out: cube-root steps of the linear RGB of the colorants.
std::vector<Vec3> tableTargets(const MeasuredGrid& m, int points)
{
    const PatchGrid& g = m.grid();
    const Vec3& k = m.node(0, 0, 0);
    const Vec3* prim[3] = {&m.node(g.size(0) - 1, 0, 0), &m.node(0, g.size(1) - 1, 0), &m.node(0, 0, g.size(2) - 1)};
    double p[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p[r * 3 + c] = (*prim[c])[size_t(r)] - k[size_t(r)];
    std::vector<Vec3> out;
    for (int x = 0; x < points; ++x)
        for (int y = 0; y < points; ++y)
            for (int z = 0; z < points; ++z) {
                double lin[3] = {double(x) / (points - 1), double(y) / (points - 1), double(z) / (points - 1)};
                for (double& v : lin)
                    v = v * v * v;
                out.push_back({p[0] * lin[0] + p[1] * lin[1] + p[2] * lin[2],
                               p[3] * lin[0] + p[4] * lin[1] + p[5] * lin[2],
                               p[6] * lin[0] + p[7] * lin[1] + p[8] * lin[2]});
            }
    return out;
}

// Targets off the table: the black and the white themselves, beyond the white, below the black, each primary
// overdriven, nothing at all.
std::vector<Vec3> edgeTargets(const MeasuredGrid& m)
{
    const PatchGrid& g = m.grid();
    const Vec3& k = m.node(0, 0, 0);
    const Vec3& w = m.node(g.size(0) - 1, g.size(1) - 1, g.size(2) - 1);
    std::vector<Vec3> out = {k, w, {2 * w[0], 2 * w[1], 2 * w[2]}, {-0.1, -0.1, -0.1}, {0, 0, 0}, {0, 1, 0}};
    for (const Vec3* p : {&m.node(g.size(0) - 1, 0, 0), &m.node(0, g.size(1) - 1, 0), &m.node(0, 0, g.size(2) - 1)})
        out.push_back({1.5 * (*p)[0], 1.5 * (*p)[1], 1.5 * (*p)[2]});
    return out;
}

// The 33-point table's targets, then the edge cases.
std::vector<Vec3> tableAndEdgeTargets(const MeasuredGrid& m)
{
    std::vector<Vec3> out = tableTargets(m, 33);
    for (const Vec3& t : edgeTargets(m))
        out.push_back(t);
    return out;
}

// A fixture's grid, its flat sampler and the targets to search on both.
struct Searched {
    explicit Searched(const Fixture& f) : grid(f), flat(grid.measured), targets(tableAndEdgeTargets(grid.measured)) {}
    Grid grid;
    FlatGrid flat;
    std::vector<Vec3> targets;
};

cmsUInt16Number encodeUnit(double v) { return cmsUInt16Number(std::clamp<long>(std::lround(v * 65535.0), 0, 65535)); }

// The 16-bit grid of a saved profile's LUT tag.
std::vector<cmsUInt16Number> clutOf(cmsHPROFILE h, cmsTagSignature sig)
{
    const cmsPipeline* lut = static_cast<const cmsPipeline*>(cmsReadTag(h, sig));
    if (!lut)
        return {};
    for (cmsStage* s = cmsPipelineGetPtrToFirstStage(lut); s; s = cmsStageNext(s)) {
        if (cmsStageType(s) != cmsSigCLutElemType)
            continue;
        const _cmsStageCLutData* data = static_cast<const _cmsStageCLutData*>(cmsStageData(s));
        if (data->HasFloatValues)
            return {};
        return std::vector<cmsUInt16Number>(data->Tab.T, data->Tab.T + data->nEntries);
    }
    return {};
}

// A ProfileKit profile saved, its handle closed, and the file opened with the engine.
struct SavedProfile {
    explicit SavedProfile(int32_t handle) : path(dir.file("saved.icc"))
    {
        saved = IccProfSave(handle, path.c_str()) == IccProfErrNone;
        IccProfClose(handle);
        engine = saved ? cmsOpenProfileFromFile(path.c_str(), "r") : nullptr;
    }
    ~SavedProfile()
    {
        if (engine)
            cmsCloseProfile(engine);
    }
    SavedProfile(const SavedProfile&) = delete;
    SavedProfile& operator=(const SavedProfile&) = delete;

    twqz_test::TempDir dir;
    std::string path;
    bool saved = false;
    cmsHPROFILE engine = nullptr;
};

// A saved profile's bytes with its creation time (header bytes 24 to 35) zeroed: the rest must not depend on when.
std::vector<char> bytesBesideTheTime(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() >= 36)
        std::fill(bytes.begin() + 24, bytes.begin() + 36, '\0');
    return bytes;
}

} // namespace

TEST(VemuInverseTable, FlatSamplerGivesThePlainSamplesBitForBit)
{
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.name);
        const Grid g(f);
        const FlatGrid flat(g.measured);
        std::vector<Vec3> points;
        const std::vector<double> r = axisDrives(f.grid[0]), gr = axisDrives(f.grid[1]), b = axisDrives(f.grid[2]);
        // Every drive of each axis against a few of the others, so each axis meets every case.
        for (size_t i = 0; i < r.size(); ++i)
            points.push_back({r[i], gr[i % gr.size()], b[i % b.size()]});
        for (size_t i = 0; i < gr.size(); ++i)
            points.push_back({r[(3 * i) % r.size()], gr[i], b[(7 * i) % b.size()]});
        for (size_t i = 0; i < b.size(); ++i)
            points.push_back({r[(5 * i) % r.size()], gr[(2 * i) % gr.size()], b[i]});
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int i = 0; i < 20000; ++i)
            points.push_back({unit(rng), unit(rng), unit(rng)});
        size_t differing = 0;
        for (const Vec3& p : points) {
            differing += sameBits(flat.sample(p), g.measured.sample(p)) ? 0 : 1;
            double a[9], b[9], both[9];
            flat.slopes(p, a);
            g.measured.slopes(p, b);
            differing += std::memcmp(a, b, sizeof a) == 0 ? 0 : 1;
            const Vec3 withSlopes = flat.sampleWithSlopes(p, both);
            differing += sameBits(withSlopes, g.measured.sample(p)) && std::memcmp(both, b, sizeof b) == 0 ? 0 : 1;
        }
        EXPECT_EQ(differing, 0u) << "of " << points.size();
    }
}

TEST(VemuInverseTable, SlopesAreTheGridsOwnRiseInsideACell)
{
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.name);
        const Grid g(f);
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        size_t wrong = 0;
        for (int i = 0; i < 2000; ++i) {
            const Vec3 p{unit(rng), unit(rng), unit(rng)};
            double j[9];
            g.measured.slopes(p, j);
            for (size_t c = 0; c < 3; ++c) {
                // Central differences a step small enough to stay inside the cell almost always, and the shaper's
                // segment too; a cell or segment boundary between the probes shows as a larger difference.
                const double h = 1e-7;
                Vec3 up = p, down = p;
                up[c] += h;
                down[c] -= h;
                const Vec3 hi = g.measured.sample(up), lo = g.measured.sample(down);
                for (size_t r = 0; r < 3; ++r) {
                    const double fd = (hi[r] - lo[r]) / (2 * h);
                    wrong += std::fabs(fd - j[r * 3 + c]) <= 1e-5 * (1 + std::fabs(fd)) ? 0 : 1;
                }
            }
        }
        // The shaper's segments are 1/4096 wide: about one probe in a thousand straddles one (none without it).
        EXPECT_LE(wrong, f.shapedByTone ? 2000u * 9 / 500 : 0u);
    }
}

TEST(VemuInverseTable, FlatSearchFindsThePlainSearchesDeviceValuesBitForBit)
{
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.name);
        const Searched s(f);
        const Grid& g = s.grid;
        const FlatGrid& flat = s.flat;
        const std::vector<Vec3>& targets = s.targets;
        size_t differing = 0;
        for (const Vec3& t : targets)
            differing += sameBits(LutTagWriter::invert(flat, t), LutTagWriter::invert(g.measured, t)) ? 0 : 1;
        EXPECT_EQ(differing, 0u) << "of " << targets.size();
    }
}

TEST(VemuInverseTable, WrittenTablesHoldThePlainSamplesAndSearchesEncoded)
{
    const Fixture* cases[] = {&kFixtures[1], &kFixtures[2]};
    for (const Fixture* f : cases)
        for (double version : {2.2, 4.2}) {
            SCOPED_TRACE(std::string(f->name) + " " + std::to_string(version));
            const Grid g(*f);
            const int32_t h = vemutest::displayProfile(version);
            ASSERT_EQ(LIBVEMU_DevEmu_AppendLUTBaseTag(h, f->grid.data(), f->grid.data(), nullptr, f->grid.data(),
                                                      g.xyz.data(), int(g.xyz.size())),
                      LIBVEMU_OK);
            const SavedProfile saved(h);
            ASSERT_NE(saved.engine, nullptr);
            const std::vector<cmsUInt16Number> a2b = clutOf(saved.engine, cmsSigAToB0Tag);
            const std::vector<cmsUInt16Number> b2a = clutOf(saved.engine, cmsSigBToA0Tag);
            const std::vector<Vec3> targets = tableTargets(g.measured, 33);
            ASSERT_EQ(a2b.size(), targets.size() * 3);
            ASSERT_EQ(b2a.size(), targets.size() * 3);
            size_t differing = 0;
            for (size_t i = 0; i < targets.size(); ++i) {
                const Vec3 device = LutTagWriter::invert(g.measured, targets[i]);
                const int r = int(i / (33 * 33)), gr = int(i / 33 % 33), b = int(i % 33);
                const Vec3 pcs = g.measured.sample({r / 32.0, gr / 32.0, b / 32.0});
                for (size_t c = 0; c < 3; ++c) {
                    differing += b2a[3 * i + c] == encodeUnit(device[c]) ? 0 : 1;
                    differing += a2b[3 * i + c] == std::clamp<long>(std::lround(pcs[c] * 32768.0), 0, 65535) ? 0 : 1;
                }
            }
            EXPECT_EQ(differing, 0u);
        }
}

TEST(VemuInverseTable, SearchFromANeighbourMeetsThePlainSearchToTheTablesRoundingOrDeclines)
{
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.name);
        const Searched s(f);
        size_t differing = 0, declined = 0;
        Vec3 neighbour{0, 0, 0};
        for (const Vec3& t : s.targets) {
            const Vec3 plain = LutTagWriter::invert(s.grid.measured, t);
            // The table's start, and starts far from it: the gamut's corners and its middle.
            for (const Vec3& start : {neighbour, Vec3{0, 0, 0}, Vec3{1, 1, 1}, Vec3{0.5, 0.5, 0.5}, Vec3{1, 0, 1}}) {
                const std::optional<Vec3> near = LutTagWriter::invertNear(s.flat, start, t);
                if (!near) {
                    ++declined;
                    continue;
                }
                for (size_t c = 0; c < 3; ++c)
                    differing += encodeUnit((*near)[c]) == encodeUnit(plain[c]) ? 0 : 1;
            }
            neighbour = plain;
        }
        EXPECT_EQ(differing, 0u);
        // Beyond the white, below the black and the three overdriven primaries lie outside the gamut, from any of
        // the five starts.
        EXPECT_GE(declined, 5u * 5);
        // Far starts may stop short and decline; most searches answer, so the comparison above is no empty one.
        EXPECT_GT(5 * s.targets.size() - declined, s.targets.size());
    }
}

TEST(VemuInverseTable, EveryTableTargetInsideTheGamutIsMet)
{
    // Displays whose grid holds every target of the table (with a black, the targets near black lie below it).
    // The HLG display at 1.5 once left the search stalled far from its targets along the blue ramp (blue 0.002
    // where 0.215 meets the target).
    const Fixture cases[] = {
        kFixtures[0], kFixtures[2], {"HLG at system gamma 1.5", {33, 33, 33}, {2.2, 0.0, 0.0, 1.5}, false}};
    for (const Fixture& f : cases) {
        SCOPED_TRACE(f.name);
        const Grid g(f);
        size_t missed = 0;
        for (const Vec3& t : tableTargets(g.measured, 33)) {
            const Vec3 xyz = g.measured.sample(LutTagWriter::invert(g.measured, t));
            missed += std::hypot(xyz[0] - t[0], xyz[1] - t[1], xyz[2] - t[2]) <= 1e-12 ? 0 : 1;
        }
        EXPECT_EQ(missed, 0u);
    }
}

TEST(VemuInverseTable, TargetsOutsideTheGamutAreLeftToTheSearchFromTheRamps)
{
    const Grid g(kFixtures[0]);
    const FlatGrid flat(g.measured);
    const Vec3& w = g.measured.node(32, 32, 32);
    const Vec3& red = g.measured.node(32, 0, 0);
    struct Case {
        const char* name;
        Vec3 target;
    };
    for (const Case& c :
         {Case{"beyond the white", {2 * w[0], 2 * w[1], 2 * w[2]}}, Case{"below the black", {-0.1, -0.1, -0.1}},
          Case{"red overdriven", {1.5 * red[0], 1.5 * red[1], 1.5 * red[2]}}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(LutTagWriter::invertNear(flat, LutTagWriter::invert(g.measured, c.target), c.target));
    }
}

TEST(VemuInverseTable, WrittenInverseTableOfEveryGridHoldsThePlainSearchEncoded)
{
    for (const Fixture& f : kFixtures)
        for (double version : {2.2, 4.2}) {
            SCOPED_TRACE(std::string(f.name) + " " + std::to_string(version));
            const Grid g(f);
            const int32_t h = vemutest::displayProfile(version);
            ASSERT_EQ(profilekit::ProfileAccess::withProfile(
                          h, [&](cmsHPROFILE p) { LutTagWriter::append(p, g.measured, 9, 33); }),
                      IccProfErrNone);
            const SavedProfile saved(h);
            ASSERT_NE(saved.engine, nullptr);
            const std::vector<cmsUInt16Number> b2a = clutOf(saved.engine, cmsSigBToA0Tag);
            const std::vector<Vec3> targets = tableTargets(g.measured, 33);
            ASSERT_EQ(b2a.size(), targets.size() * 3);
            size_t differing = 0;
            for (size_t i = 0; i < targets.size(); ++i) {
                const Vec3 device = LutTagWriter::invert(g.measured, targets[i]);
                for (size_t c = 0; c < 3; ++c)
                    differing += b2a[3 * i + c] == encodeUnit(device[c]) ? 0 : 1;
            }
            EXPECT_EQ(differing, 0u);
        }
}

TEST(VemuInverseTable, ProfileSavedFromTheFastSearchIsTheSameBytesAsFromThePlainOne)
{
    struct Sizes {
        int a2b;
        int b2a;
    };
    for (const Fixture& f : kFixtures)
        for (double version : {2.2, 4.2})
            for (const Sizes& n : {Sizes{9, 17}, Sizes{33, 33}}) {
                SCOPED_TRACE(std::string(f.name) + " " + std::to_string(version) + " " + std::to_string(n.a2b) + "/" +
                             std::to_string(n.b2a));
                const Grid g(f);
                std::vector<char> bytes[2];
                for (const bool plain : {false, true}) {
                    const int32_t h = vemutest::displayProfile(version);
                    const auto write = [&](cmsHPROFILE p) {
                        (plain ? LutTagWriter::appendPlain : LutTagWriter::append)(p, g.measured, n.a2b, n.b2a);
                    };
                    ASSERT_EQ(profilekit::ProfileAccess::withProfile(h, write), IccProfErrNone);
                    const SavedProfile saved(h);
                    ASSERT_NE(saved.engine, nullptr);
                    // The engine reads both tables back at their sizes.
                    EXPECT_EQ(clutOf(saved.engine, cmsSigAToB0Tag).size(), size_t(n.a2b) * n.a2b * n.a2b * 3);
                    EXPECT_EQ(clutOf(saved.engine, cmsSigBToA0Tag).size(), size_t(n.b2a) * n.b2a * n.b2a * 3);
                    bytes[plain ? 1 : 0] = bytesBesideTheTime(saved.path);
                }
                ASSERT_GT(bytes[0].size(), 128u);
                EXPECT_TRUE(bytes[0] == bytes[1]);
            }
}

TEST(VemuInverseTable, GridOutOfTheDoubleRangeAgainstItsWhiteIsRefusedAndLeavesTheProfileAlone)
{
    // A white of almost no light makes one bright patch huge once relative to it: beyond the double range, or
    // just inside it, where the search's sums run off it. Either once read memory outside the grid.
    const int grid[3] = {5, 5, 5};
    const PatchGrid patches(grid, 2, 256);
    struct Case {
        const char* name;
        double brightX;
    };
    for (const Case& c : {Case{"beyond the range", 1e20}, Case{"inside the range", 1e10}}) {
        SCOPED_TRACE(c.name);
        std::vector<XYZColour> xyz = measure(patches, Display{});
        for (XYZColour& v : xyz) {
            v.X *= 1e-300;
            v.Y *= 1e-300;
            v.Z *= 1e-300;
        }
        xyz[patches.index(4, 0, 0)].X = c.brightX;
        const int32_t h = vemutest::displayProfile(4.2);
        EXPECT_EQ(LIBVEMU_DevEmu_AppendLUTBaseTag(h, grid, grid, nullptr, grid, xyz.data(), int(xyz.size())),
                  LIBVEMU_ERR_BAD_ARGUMENT);
        const SavedProfile saved(h);
        ASSERT_NE(saved.engine, nullptr);
        EXPECT_FALSE(cmsIsTag(saved.engine, cmsSigAToB0Tag));
        EXPECT_FALSE(cmsIsTag(saved.engine, cmsSigBToA0Tag));
    }
}
