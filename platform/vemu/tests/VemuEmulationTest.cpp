// Emulation data over the simulated monitors: grid size, loading into the monitor and a slot, and the three creations.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dxc/DxCtrl.h"
#include "sim/MonitorState.h"
#include "sim/Pipeline.h"
#include "sim/World.h"
#include "testworld/SimWorld.h"
#include "twqz_test/TempDir.h"
#include "vemu/LibVemu.h"
#include "vemu/LibVemuEmulation.h"

namespace {

// These serial and model pairs have to match the monitors installed by the fixture. The serial
// 99999999 used in the tests below belongs to none of them.
constexpr const char* kPresetS = "10000001"; // RK122: preset modes, 17-point grid, emulation slots
constexpr const char* kPresetP = "RK122";
constexpr const char* kColourS = "20000001"; // RK111: colour modes, 9-point grid, no slots
constexpr const char* kColourP = "RK111";
constexpr const char* kBareS = "30000001"; // no 3D LUT
constexpr const char* kBareP = "RK101";

// A record for the monitor: ramp tables, identity matrix, its N and a buffer of N^3 zeroed nodes.
struct Record {
    // data.entries points into the vector below, so a copied Record would still point at the
    // buffer of the one it was copied from.
    EmulationData data{};
    std::vector<EmulationEntry> entries;

    explicit Record(uint16_t n)
    {
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                data.tables[c][i] = i / 255.0;
        for (int i = 0; i < 3; ++i)
            data.matrix[i][i] = 1;
        data.gridPoints = n;
        // Sized before its address is taken below, since assign may move the storage. With n = 0
        // the buffer is empty.
        entries.assign(std::size_t(n) * n * n, EmulationEntry{0, 0, 0});
        data.entries = entries.data();
    }
    // The size does not change, so the storage stays in place and data.entries remains valid.
    void fill(EmulationEntry e) { entries.assign(entries.size(), e); }
};

// The 8-bit node levels on the 16-bit scale, as the monitor places them.
std::vector<double> levels(const char* s, const char* p, uint16_t n)
{
    std::vector<uint16_t> raw(n);
    EXPECT_EQ(DxCtrlGet3DLUTGridLevels(s, p, raw.data(), n), 0);
    std::vector<double> out;
    // The low byte holds the 8-bit level, and 257 stretches it to 16 bits without a gap at the
    // top: 255 * 257 = 65535, 128 * 257 = 32896.
    for (uint16_t l : raw)
        out.push_back((l & 0xFF) * 257.0);
    return out;
}

} // namespace

class VemuEmulation : public ::testing::Test {
protected:
    // Adds a third kind of monitor, one without a 3D LUT, to the standard world. The builder has
    // to be complete before install, which hands back the world the tests look into.
    VemuEmulation()
    {
        twqz_test::WorldBuilder b = twqz_test::WorldBuilder::standard();
        b.model(twqz_test::ModelSpec("RK101", R"(modes="colour" modeCount="2" width="1920" height="1200")")
                    .features("Brightness"));
        b.display(3, 5760, 1920, 1200).monitor(kBareS, kBareP, 3);
        world_ = sim_.install(b);
    }

    // Takes over the handle and closes it even when saving fails, so the caller must not use it
    // again.
    std::string saveProfile(cmsHPROFILE h, const std::string& name)
    {
        const std::string path = dir_.file(name);
        EXPECT_TRUE(cmsSaveProfileToFile(h, path.c_str()));
        cmsCloseProfile(h);
        return path;
    }
    std::string srgb() { return saveProfile(cmsCreate_sRGBProfile(), "srgb.icc"); }
    // Wide primaries and a 1.8 tone: every sRGB colour lies inside it, less saturated.
    std::string wide()
    {
        cmsCIExyY white{0.3127, 0.3290, 1};
        cmsCIExyYTRIPLE primaries{{0.7347, 0.2653, 1}, {0.1152, 0.8264, 1}, {0.1566, 0.0177, 1}};
        cmsToneCurve* tone = cmsBuildGamma(nullptr, 1.8);
        cmsToneCurve* curves[3] = {tone, tone, tone};
        cmsHPROFILE h = cmsCreateRGBProfile(&white, &primaries, curves);
        // One curve fills all three slots and is freed once. The profile keeps its own copy, so
        // this may happen before it is saved.
        cmsFreeToneCurve(tone);
        return saveProfile(h, "wide.icc");
    }
    std::string writeFile(const std::string& name, const std::string& text)
    {
        const std::string path = dir_.file(name);
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the path is returned.
        std::ofstream(path) << text;
        return path;
    }

    // Declared first because sim_ is built from its path. Members are destroyed in reverse, so the
    // folder outlasts the simulated world that uses it.
    twqz_test::TempDir dir_;
    twqz_test::SimWorld sim_{dir_.path()};
    std::shared_ptr<twqz::sim::World> world_;
};

TEST_F(VemuEmulation, GridPointsAgreeWithMonitorControl)
{
    const struct {
        const char* s;
        const char* p;
        uint16_t n;
    } cases[] = {{kPresetS, kPresetP, 17}, {kColourS, kColourP, 9}, {kBareS, kBareP, 0}, {"99999999", "RK122", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(LIBVEMU_GetNum3DLUTPoints(c.s, c.p), c.n) << c.s;
        // Asked of both libraries, so a change in one that the other does not follow shows up
        // here. A monitor without a LUT and an unknown serial both give 0.
        EXPECT_EQ(LIBVEMU_GetNum3DLUTPoints(c.s, c.p), DxCtrlGet3DLUTGridCount(c.s, c.p)) << c.s;
    }
    EXPECT_EQ(LIBVEMU_GetNum3DLUTPoints(nullptr, kPresetP), 0);
}

TEST_F(VemuEmulation, ApplyLoadsTablesMatrixAndTheLutTheMonitorThenShows)
{
    const struct {
        const char* s;
        const char* p;
        int preset; // 0: a colour-mode monitor
        // The number DxCtrlGetLUT takes for the red table; green and blue follow as +1 and +2. It
        // depends on the preset: 1 for preset 7, 5 for preset 10.
        int firstKind;
    } cases[] = {{kPresetS, kPresetP, 7, 1}, {kPresetS, kPresetP, 10, 5}, {kColourS, kColourP, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.s) + " preset " + std::to_string(c.preset));
        if (c.preset) {
            // Set before the record is applied, because the tables are read back below from the
            // set that belongs to this preset.
            ASSERT_EQ(DxCtrlSetPresetMode(c.s, c.p, DxCtrlPresetMode{c.preset}), 0);
        }
        // 17 or 9 depending on the monitor, so the same steps run on both grid sizes.
        const uint16_t n = LIBVEMU_GetNum3DLUTPoints(c.s, c.p);
        Record r(n);
        // The exponents 1.0, 1.1 and 1.2 make the tables differ, so exchanged channels cannot pass
        // unnoticed.
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < 256; ++i)
                r.data.tables[ch][i] = std::pow(i / 255.0, 1.0 + 0.1 * ch);
        // The two off-diagonal values have no counterpart across the diagonal, so a transposed
        // matrix would show. Read back row by row, [0][1] is m[1] and [2][0] is m[6].
        r.data.matrix[0][1] = 0.125;
        r.data.matrix[2][0] = -0.0625;
        // Every node shows the same drive: whatever the signal, the panel gets it.
        r.fill(EmulationEntry{32768, 16384, 49152});
        ASSERT_EQ(LIBVEMU_ApplyEmulationData(c.s, c.p, r.data), LIBVEMU_OK);

        for (int ch = 0; ch < 3; ++ch) {
            double table[256] = {};
            ASSERT_EQ(DxCtrlGetLUT(c.s, c.p, c.firstKind + ch, table, nullptr), 0);
            // Steps of 51 read six entries from 0 to 255, both ends included.
            for (int i = 0; i < 256; i += 51)
                EXPECT_NEAR(table[i], r.data.tables[ch][i], 1e-9) << ch << " " << i;
        }
        uint16_t count = 0;
        ASSERT_EQ(DxCtrlGetColorMatrixCount(c.s, c.p, &count), 0);
        double m[9] = {};
        // The middle matrix is the one read back: with a count of 5 that is index 2.
        ASSERT_EQ(DxCtrlGetColorMatrix(c.s, c.p, static_cast<uint16_t>((count - 1) / 2), m), 0);
        // Exact comparison works because 0.125 and -0.0625 are powers of two and survive binary
        // storage unchanged.
        EXPECT_EQ(m[1], 0.125);
        EXPECT_EQ(m[6], -0.0625);
        std::vector<DXC_3DLUT_VALUE_DIRECT> lut(r.entries.size());
        ASSERT_EQ(DxCtrlGet3DLUTDirect(c.s, c.p, lut.data(), n), 0);
        EXPECT_EQ(lut.front().R, 32768);
        EXPECT_EQ(lut.back().B, 49152);

        const auto pipeline = world_->pipeline(c.s);
        // With a constant LUT the tables and matrix can move the lookup but not its result, so
        // black and a mixed colour must both give the node's drive, 32768 / 65535 for red.
        for (const twqz::sim::Vec3& signal : {twqz::sim::Vec3{0, 0, 0}, twqz::sim::Vec3{0.3, 0.9, 0.6}}) {
            const twqz::sim::Vec3 drive = pipeline->drive(signal);
            EXPECT_NEAR(drive[0], 32768 / 65535.0, 1e-9);
            EXPECT_NEAR(drive[1], 16384 / 65535.0, 1e-9);
            EXPECT_NEAR(drive[2], 49152 / 65535.0, 1e-9);
        }
    }
}

TEST_F(VemuEmulation, ApplyRefusesARecordThatDoesNotFitAndLeavesTheMonitor)
{
    const struct {
        const char* name;
        const char* s;
        const char* p;
        // Spoils one thing in a record that otherwise fits the 17-point monitor, so each refusal
        // has a single cause.
        std::function<void(Record&)> change;
        int32_t code;
    } cases[] = {
        {"grid one short", kPresetS, kPresetP, [](Record& r) { r.data.gridPoints = 16; }, LIBVEMU_ERR_BAD_ARGUMENT},
        {"no entries", kPresetS, kPresetP, [](Record& r) { r.data.entries = nullptr; }, LIBVEMU_ERR_BAD_ARGUMENT},
        {"no 3D LUT", kBareS, kBareP, [](Record&) {}, LIBVEMU_ERR_FAILED},
        {"no such monitor", "99999999", kPresetP, [](Record&) {}, LIBVEMU_ERR_FAILED},
        {"no serial", nullptr, kPresetP, [](Record&) {}, LIBVEMU_ERR_BAD_ARGUMENT},
    };
    // The monitor's LUT is read before the calls so that it can be compared afterwards.
    std::vector<DXC_3DLUT_VALUE_DIRECT> before(17 * 17 * 17), after(before.size());
    ASSERT_EQ(DxCtrlGet3DLUTDirect(kPresetS, kPresetP, before.data(), 17), 0);
    for (const auto& c : cases) {
        Record r(17);
        // Had one of these records been loaded, the LUT would read R = 1 at the front and B = 3 at
        // the back.
        r.fill(EmulationEntry{1, 2, 3});
        // Applied after the fill, so the change is the last word on the record.
        c.change(r);
        EXPECT_EQ(LIBVEMU_ApplyEmulationData(c.s, c.p, r.data), c.code) << c.name;
    }
    ASSERT_EQ(DxCtrlGet3DLUTDirect(kPresetS, kPresetP, after.data(), 17), 0);
    EXPECT_EQ(after.front().R, before.front().R);
    EXPECT_EQ(after.back().B, before.back().B);
}

TEST_F(VemuEmulation, AnEmulationSlotTakesTheLutInTheSlotForm)
{
    Record r(17);
    // The six bytes are all different, which makes both the channel order and the byte order
    // visible below.
    r.fill(EmulationEntry{0x0102, 0x0304, 0x0506});
    ASSERT_EQ(LIBVEMU_ApplyEmulationDataToEmuLUT(kPresetS, kPresetP, 3, r.data), LIBVEMU_OK);
    const std::vector<uint8_t> slot = world_->monitor(kPresetS)->getBytes("MediaEmuTable", 3);
    // Three 16-bit values per node: 4913 * 6 = 29478 bytes, read from slot 3, the index given to
    // the call.
    ASSERT_EQ(slot.size(), 17u * 17 * 17 * 6);
    // Low byte first: 0x0102 is stored as 2, 1.
    EXPECT_EQ(std::vector<uint8_t>(slot.begin(), slot.begin() + 6), (std::vector<uint8_t>{2, 1, 4, 3, 6, 5}));

    // An index of 16 or -1 is a bad argument, while a monitor without slots fails even for index
    // 0.
    const struct {
        const char* s;
        const char* p;
        int32_t index;
        int32_t code;
    } refused[] = {{kPresetS, kPresetP, 16, LIBVEMU_ERR_BAD_ARGUMENT},
                   {kPresetS, kPresetP, -1, LIBVEMU_ERR_BAD_ARGUMENT},
                   {kColourS, kColourP, 0, LIBVEMU_ERR_FAILED}};
    for (const auto& c : refused) {
        // Sized for the monitor in question, so the grid cannot be the reason for the refusal.
        Record other(LIBVEMU_GetNum3DLUTPoints(c.s, c.p));
        EXPECT_EQ(LIBVEMU_ApplyEmulationDataToEmuLUT(c.s, c.p, c.index, other.data), c.code) << c.s << " " << c.index;
    }
}

TEST_F(VemuEmulation, EmulatingTheMonitorsOwnProfileKeepsEveryNode)
{
    using Create = int32_t (*)(const char*, const char*, EmulationData, const char*, const char*, int32_t, int32_t,
                               EmulationData*);
    // Both creations share one signature, so the same checks run on each through a function
    // pointer.
    const Create kinds[] = {&LIBVEMU_ProfEmu_CreateEmulationData, &LIBVEMU_DevEmu_CreateEmulationData};
    const std::string profile = srgb();
    const std::vector<double> level = levels(kPresetS, kPresetP, 17);
    for (Create create : kinds) {
        Record monitor(17);
        // The present record is taken without nodes: a null entries pointer is accepted here on
        // the input, though not on the output.
        monitor.data.entries = nullptr;
        Record out(17);
        // A wrong value on purpose: if the library left the tables alone, 0.5 would still be there
        // instead of 7 / 255.
        for (int i = 0; i < 3; ++i)
            out.data.tables[i][7] = 0.5; // left for the library to set
        ASSERT_EQ(create(kPresetS, kPresetP, monitor.data, profile.c_str(), profile.c_str(), 1, 0, &out.data),
                  LIBVEMU_OK);
        // Every fourth node, so 0, 4, 8, 12 and 16 on each axis: 125 nodes that include all the
        // corners.
        for (std::size_t r = 0; r < 17; r += 4)
            for (std::size_t g = 0; g < 17; g += 4)
                for (std::size_t b = 0; b < 17; b += 4) {
                    // Red is the slowest index and blue the fastest: r = 1, g = 0, b = 0 is entry
                    // 289.
                    const EmulationEntry& e = out.entries[(r * 17 + g) * 17 + b];
                    // With the same profile on both sides the conversion cancels out, and 2 steps
                    // of 65535 are left for rounding.
                    EXPECT_NEAR(e.R, level[r], 2.0);
                    EXPECT_NEAR(e.G, level[g], 2.0);
                    EXPECT_NEAR(e.B, level[b], 2.0);
                }
        EXPECT_NEAR(out.data.tables[1][7], 7 / 255.0, 1e-12) << "identity tables: the LUT carries everything";
        EXPECT_EQ(out.data.matrix[0][0], 1.0);
    }
}

TEST_F(VemuEmulation, TheNodesGoThroughTheProfilesAndThePresentPipeline)
{
    Record monitor(17);
    monitor.data.entries = nullptr;
    // A present pipeline that halves green and swaps nothing else.
    monitor.data.matrix[1][1] = 0.5;
    Record out(17);
    const std::string source = srgb();
    const std::string destination = wide();
    ASSERT_EQ(LIBVEMU_ProfEmu_CreateEmulationData(kPresetS, kPresetP, monitor.data, source.c_str(), destination.c_str(),
                                                  INTENT_RELATIVE_COLORIMETRIC, 0, &out.data),
              LIBVEMU_OK);
    // Pure sRGB red is less than full red of the wide profile; white stays white, green halved.
    const EmulationEntry& red = out.entries[std::size_t(16) * 17 * 17];
    // The limits 0.5 and 0.95 bracket a real conversion: an untouched signal would leave red at
    // 65535.
    EXPECT_LT(red.R, 0.95 * 65535);
    EXPECT_GT(red.R, 0.5 * 65535);
    const EmulationEntry& white = out.entries.back();
    // The tolerance of 70 is about 0.1 % of full scale, room for the rounding of the profiles'
    // curves and white points.
    EXPECT_NEAR(white.R, 65535, 70);
    EXPECT_NEAR(white.G, 65535 / 2, 70);
}

TEST_F(VemuEmulation, AProfileEmulationRefusesWhatItCannotUse)
{
    const std::string profile = srgb();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // A valid profile that opens without trouble but is not RGB, so its refusal comes from the
    // colour space. saveProfile closes the handle.
    const std::string labPath = saveProfile(lab, "lab.icc");
    const std::string missing = dir_.file("missing.icc");
    const struct {
        const char* name;
        std::string source;
        int32_t intent;
        // Changes the output record, not the present one, so the last two cases test the caller's
        // grid and buffer.
        std::function<void(Record&)> change;
        int32_t code;
    } cases[] = {
        {"missing profile", missing, 0, [](Record&) {}, LIBVEMU_ERR_BAD_ARGUMENT},
        {"not RGB", labPath, 0, [](Record&) {}, LIBVEMU_ERR_BAD_ARGUMENT},
        {"empty path", "", 0, [](Record&) {}, LIBVEMU_ERR_BAD_ARGUMENT},
        {"intent 4", profile, 4, [](Record&) {}, LIBVEMU_ERR_BAD_ARGUMENT},
        {"intent -1", profile, -1, [](Record&) {}, LIBVEMU_ERR_BAD_ARGUMENT},
        {"grid of another monitor", profile, 0, [](Record& r) { r.data.gridPoints = 9; }, LIBVEMU_ERR_BAD_ARGUMENT},
        {"no buffer", profile, 0, [](Record& r) { r.data.entries = nullptr; }, LIBVEMU_ERR_BAD_ARGUMENT},
    };
    Record monitor(17);
    for (const auto& c : cases) {
        Record out(17);
        c.change(out);
        EXPECT_EQ(LIBVEMU_ProfEmu_CreateEmulationData(kPresetS, kPresetP, monitor.data, c.source.c_str(),
                                                      profile.c_str(), c.intent, 0, &out.data),
                  c.code)
            << c.name;
        // The last node is white, where a finished LUT would hold a large value. In the "no
        // buffer" case the pointer is cleared but the vector remains, so it can still be read.
        EXPECT_EQ(out.entries.empty() ? 0 : out.entries.back().R, 0) << c.name << ": nothing written";
    }
    EXPECT_EQ(LIBVEMU_ProfEmu_CreateEmulationData(kPresetS, kPresetP, monitor.data, profile.c_str(), profile.c_str(), 0,
                                                  0, nullptr),
              LIBVEMU_ERR_BAD_ARGUMENT);
    Record out(17);
    // A monitor without a 3D LUT is a failure of the monitor, with a different code from the bad
    // arguments above.
    EXPECT_EQ(LIBVEMU_ProfEmu_CreateEmulationData(kBareS, kBareP, monitor.data, profile.c_str(), profile.c_str(), 0, 0,
                                                  &out.data),
              LIBVEMU_ERR_FAILED);
}

TEST_F(VemuEmulation, AFilmLutMapsEveryNode)
{
    // The negative: each channel inverted, on a 2-point grid (red fastest).
    std::string film = "# negative\nGRID 2\n";
    // Red runs in the innermost loop, so it changes from line to line: the first line is "1 1 1",
    // the second "0 1 1" and the last "0 0 0".
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r)
                film += std::to_string(1 - r) + " " + std::to_string(1 - g) + " " + std::to_string(1 - b) + "\n";
    Record monitor(17);
    Record out(17);
    ASSERT_EQ(LIBVEMU_FilmEmu_CreateEmulationData(kPresetS, kPresetP, monitor.data,
                                                  reinterpret_cast<const unsigned char*>(film.data()),
                                                  static_cast<int32_t>(film.size()), 7, &out.data),
              LIBVEMU_OK);
    const std::vector<double> level = levels(kPresetS, kPresetP, 17);
    for (std::size_t i : {std::size_t(0), std::size_t(5), std::size_t(16)}) {
        // Red is i, green 16 and blue 0. The inverted film then gives a falling red, no green and
        // full blue. The film text counts red fastest and the record counts it slowest, so a
        // mixed-up order would show here.
        const EmulationEntry& e = out.entries[(i * 17 + 16) * 17];
        EXPECT_NEAR(e.R, 65535 - level[i], 1.0) << i;
        EXPECT_NEAR(e.G, 0, 1.0);
        EXPECT_NEAR(e.B, 65535, 1.0);
    }
    // A 2-point grid needs 8 lines of numbers, and this text has one.
    const std::string bad = "GRID 2\n0 0 0\n";
    EXPECT_EQ(LIBVEMU_FilmEmu_CreateEmulationData(kPresetS, kPresetP, monitor.data,
                                                  reinterpret_cast<const unsigned char*>(bad.data()),
                                                  static_cast<int32_t>(bad.size()), 0, &out.data),
              LIBVEMU_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LIBVEMU_FilmEmu_CreateEmulationData(kPresetS, kPresetP, monitor.data, nullptr, 10, 0, &out.data),
              LIBVEMU_ERR_BAD_ARGUMENT);
}

TEST_F(VemuEmulation, TheFilmFileCheckGivesItsVerdict)
{
    std::string eight;
    // Each line is 12 characters long, so eight.substr(12) below removes exactly one node and
    // leaves seven.
    for (int i = 0; i < 8; ++i)
        eight += "0.5 0.5 0.5\n";
    // The replaced first line keeps the node count at 8, so a bad value or a missing number is the
    // single fault and gives the format verdict. A wrong count or a grid of 1 or 66 gives the size
    // verdict, even though the text of "grid 1" holds its one node.
    const struct {
        const char* name;
        std::string text;
        int8_t verdict;
    } files[] = {
        {"valid", "GRID 2 # two\n\n" + eight, LIBVEMU_FILMLUT_OK},
        {"no grid line", eight, LIBVEMU_FILMLUT_BAD_FORMAT},
        {"empty", "", LIBVEMU_FILMLUT_BAD_FORMAT},
        {"value above 1", "GRID 2\n1.5 0 0\n" + eight.substr(12), LIBVEMU_FILMLUT_BAD_FORMAT},
        {"two numbers", "GRID 2\n0 0\n" + eight.substr(12), LIBVEMU_FILMLUT_BAD_FORMAT},
        {"grid 1", "GRID 1\n0 0 0\n", LIBVEMU_FILMLUT_BAD_SIZE},
        {"grid 66", "GRID 66\n", LIBVEMU_FILMLUT_BAD_SIZE},
        {"a node short", "GRID 2\n" + eight.substr(12), LIBVEMU_FILMLUT_BAD_SIZE},
        {"a node more", "GRID 2\n" + eight + "0 0 0\n", LIBVEMU_FILMLUT_BAD_SIZE},
    };
    for (const auto& f : files)
        EXPECT_EQ(LIBVEMU_FilmEmu_Check3DLUTFile(writeFile(std::string(f.name) + ".lut", f.text).c_str()), f.verdict)
            << f.name;
    // Whatever cannot be read as a file shares one verdict: a missing file, a folder, an empty
    // path and a null path.
    EXPECT_EQ(LIBVEMU_FilmEmu_Check3DLUTFile(dir_.file("missing.lut").c_str()), LIBVEMU_FILMLUT_UNREADABLE);
    EXPECT_EQ(LIBVEMU_FilmEmu_Check3DLUTFile(dir_.path().c_str()), LIBVEMU_FILMLUT_UNREADABLE) << "a folder";
    EXPECT_EQ(LIBVEMU_FilmEmu_Check3DLUTFile(""), LIBVEMU_FILMLUT_UNREADABLE);
    EXPECT_EQ(LIBVEMU_FilmEmu_Check3DLUTFile(nullptr), LIBVEMU_FILMLUT_UNREADABLE);
}
