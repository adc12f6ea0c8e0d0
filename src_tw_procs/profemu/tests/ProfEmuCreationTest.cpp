// The profile-emulation computation: the table it makes from the monitor's present pipeline, its progress, cancel
// and failures, the exported functions, and what a loaded table makes the monitor show.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <tuple>
#include <utility>
#include <vector>

#include "dxc/DxCtrl.h"
#include "huecalc/ColourRecords.h"
#include "lut3d/C3D.h"
#include "lut3d/ColourTransforms.h"
#include "profemu/ProfEmu3DDataCreator.h"
#include "profemu/ProfEmuExports.h"
#include "profemu/tests/ProfEmuWorld.h"
#include "sim/MonitorState.h"
#include "sim/Pipeline.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ColorManagement.h"
#include "vora/ErrorCode.h"

// Found by the comparisons of the standard library: the entry type lives in the global namespace.
bool operator==(const DXC_3DLUT_VALUE_DIRECT& a, const DXC_3DLUT_VALUE_DIRECT& b)
{
    return a.R == b.R && a.G == b.G && a.B == b.B;
}

namespace {

// Records the steps; may cancel its creator at one of them.
class Steps : public ProfEmu3DDelegateInterface {
public:
    // Without a creator nothing is cancelled and the steps are just recorded.
    explicit Steps(ProfEmu3DDataCreator* creator = nullptr, unsigned cancelAt = 0)
        : creator_(creator), cancelAt_(cancelAt)
    {
    }
    void progress(unsigned step, unsigned total) override
    {
        // Recorded before the cancel, so the step that cancels is itself in the list.
        steps.emplace_back(step, total);
        if (creator_ && step == cancelAt_)
            creator_->cancelCreation();
    }
    std::vector<std::pair<unsigned, unsigned>> steps;

private:
    // Not owned; the creator has to outlive the calls it makes to this delegate.
    ProfEmu3DDataCreator* creator_;
    unsigned cancelAt_;
};

// Copies the table, so it can be compared independently of its creator. It needs a successful
// creation, since getData is null after a failed one.
std::vector<DXC_3DLUT_VALUE_DIRECT> entriesOf(const ProfEmu3DDataCreator& c)
{
    return std::vector<DXC_3DLUT_VALUE_DIRECT>(c.getData(), c.getData() + c.getDataCount());
}

} // namespace

// Runs the creator directly, without commands or messages: beginCreation returns its result when
// the table is done, so the tests need no waiting.
class ProfEmuCreation : public ProfEmuWorld {
protected:
    int32_t create(ProfEmu3DDataCreator& creator, const Monitor& m, const std::string& source,
                   const std::string& destination, ProfEmu3DDelegateInterface* delegate = nullptr, int32_t intent = 0)
    {
        return creator.beginCreation(m.serial, m.product, source.c_str(), destination.c_str(), intent, 0, delegate);
    }
};

// With one profile as source and destination the transform changes almost nothing, and the
// identity pipeline passes values on. The table must therefore repeat the grid: level x 257 widens
// 8 bits to 16, as in 255 x 257 = 65535.
TEST_F(ProfEmuCreation, AnIdentityMonitorWithItsOwnProfileGivesTheLevelsTimes257)
{
    const std::string profile = srgb();
    const struct {
        const char* name;
        Monitor m;
        uint16_t levelOffset; // added to every reported level: only the low 8 bits count
    } cases[] = {{"17 points", kSlots, 0}, {"9 points", kColour, 0}, {"levels above 255", kSlots, 256 * 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        install(builder());
        std::vector<uint16_t> lv = levels(c.m);
        if (c.levelOffset) {
            std::vector<double> raised;
            // Adding 768, three times 256, leaves the low byte alone: 255 becomes 1023, and 1023 &
            // 0xFF is 255 again.
            for (uint16_t l : lv)
                raised.push_back(l + c.levelOffset);
            world_->monitor(c.m.serial)->set("3DLUTGridLevels", raised);
            // Makes sure the monitor really reports the raised levels; otherwise the case would
            // merely repeat the first one.
            ASSERT_EQ(levels(c.m).back(), 255 + c.levelOffset);
        }
        ProfEmu3DDataCreator creator;
        ASSERT_CODE(0, create(creator, c.m, profile, profile));
        const int n = static_cast<int>(lv.size());
        ASSERT_EQ(creator.getDataCount(), n * n * n);
        for (int r = 0; r < n; ++r)
            for (int g = 0; g < n; ++g)
                for (int b = 0; b < n; ++b) {
                    // Red is the slowest index and blue the fastest: with 17 points, node (1, 2,
                    // 3) is entry (1 x 17 + 2) x 17 + 3 = 326.
                    const DXC_3DLUT_VALUE_DIRECT& e = creator.getData()[(r * n + g) * n + b];
                    // One unit is allowed because entries are cut to whole numbers, so a value a
                    // hair below 65535 ends as 65534.
                    ASSERT_NEAR(e.R, (lv[r] & 0xFF) * 257, 1) << r << " " << g << " " << b;
                    ASSERT_NEAR(e.G, (lv[g] & 0xFF) * 257, 1) << r << " " << g << " " << b;
                    ASSERT_NEAR(e.B, (lv[b] & 0xFF) * 257, 1) << r << " " << g << " " << b;
                }
    }
}

// A row is one (red, green) pair, 17 x 17 = 289 of them. Four workers may finish rows out of
// order, yet the reports must still count 1, 2, 3 and so on.
TEST_F(ProfEmuCreation, EveryRowIsReportedInTurnAndTheLastStepIsTheWholeGrid)
{
    const std::string profile = srgb();
    for (unsigned workers : {1u, 4u}) {
        SCOPED_TRACE(workers);
        ProfEmu3DDataCreator creator;
        creator.setRowWorkers(workers);
        Steps steps;
        ASSERT_CODE(0, create(creator, kSlots, profile, profile, &steps));
        ASSERT_EQ(steps.steps.size(), 289u);
        for (unsigned i = 0; i < 289; ++i)
            EXPECT_EQ(steps.steps[i], std::make_pair(i + 1, 289u));
    }
}

// The cancel comes from inside the progress call of row 3. That row has been counted, and the next
// finished one meets the request before it is reported, also with several rows under way.
TEST_F(ProfEmuCreation, ACancelStopsAfterTheRowItCameIn)
{
    const std::string profile = srgb();
    for (unsigned workers : {1u, 3u}) {
        SCOPED_TRACE(workers);
        ProfEmu3DDataCreator creator;
        creator.setRowWorkers(workers);
        Steps steps(&creator, 3);
        EXPECT_CODE(vora::kErrorTimeout, create(creator, kSlots, profile, profile, &steps));
        EXPECT_EQ(steps.steps.size(), 3u) << "no row is counted after the cancel";
        EXPECT_TRUE(creator.cancelRequested()) << "the request stays";
        // A creator once cancelled stops again after its first row.
        Steps again;
        // The flag is not cleared by a new creation, so a fresh run needs a fresh creator.
        EXPECT_CODE(vora::kErrorTimeout, create(creator, kSlots, profile, profile, &again));
        EXPECT_TRUE(again.steps.empty());
    }
}

// Each case fails before the first row, so there is neither progress nor a table. The cases differ
// in how far the creation gets: a bad profile is refused before the monitor is read, the others
// fail during that read.
TEST_F(ProfEmuCreation, BadProfilesAMonitorWithoutAGridAndFailedReadsFailWithoutATable)
{
    const std::string profile = srgb();
    const std::string text = dir_.file("notes.icc");
    // A regular, readable file of 200 bytes, so nothing but its content can give it away.
    std::ofstream(text) << std::string(200, 'x');
    const std::string fifo = dir_.file("pipe.icc");
    // Opening a pipe for reading blocks while nobody writes to it. The check for a regular file
    // has to come first, or this case would hang instead of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* name;
        Monitor m;
        std::string source, destination;
        const char* fault; // a monitor call that answers DXC_E_FAILURE the first time
        // Whether the 1D LUTs are read at all; a grid count of 0 does not stop that read.
        bool monitorRead;
    } cases[] = {
        {"missing source", kSlots, dir_.file("missing.icc"), profile, nullptr, false},
        {"empty destination", kSlots, profile, "", nullptr, false},
        {"a folder", kSlots, dir_.path(), profile, nullptr, false},
        {"not a profile", kSlots, profile, text, nullptr, false},
        {"a pipe", kSlots, fifo, profile, nullptr, false},
        {"grid count 0", kNoGrid, profile, profile, nullptr, true},
        {"LUT read", kSlots, profile, profile, "DxCtrlGetLUT", true},
        {"matrix read", kSlots, profile, profile, "DxCtrlGetColorMatrix", true},
        {"levels read", kSlots, profile, profile, "DxCtrlGet3DLUTGridLevels", true},
        {"table read", kSlots, profile, profile, "DxCtrlGet3DLUTDirect", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        twqz_test::WorldBuilder b = builder();
        // The creator's read and then the exported function's.
        if (c.fault)
            b.fault(c.fault, 1, static_cast<int32_t>(vora::kErrorGeneral))
                .fault(c.fault, 2, static_cast<int32_t>(vora::kErrorGeneral));
        install(b);
        sim_.journal().start();
        ProfEmu3DDataCreator creator;
        Steps steps;
        EXPECT_CODE(vora::kErrorGeneral, create(creator, c.m, c.source, c.destination, &steps));
        EXPECT_TRUE(steps.steps.empty());
        EXPECT_EQ(creator.getData(), nullptr);
        EXPECT_EQ(sim_.journal().count("DxCtrlGetLUT") > 0, c.monitorRead);
        // Sized for the 17-point grid in each case, so the buffer is large enough whatever the
        // creation does with it.
        std::vector<DXC_3DLUT_VALUE_DIRECT> out(4913);
        EXPECT_FALSE(ProfEmu_CreateEmulationData(c.m.serial, c.m.product, c.source.c_str(), c.destination.c_str(), 0, 0,
                                                 out.data()));
    }
}

// The exported function, the creator on one thread and the creator with five workers must give
// equal entries, not merely close ones. Two grid sizes are tried, 17^3 = 4913 and 9^3 = 729.
TEST_F(ProfEmuCreation, TheExportedCreationGivesTheJobsTableAndTheCountIsTheGridCubed)
{
    const std::string profile = srgb();
    // The numbers are xy pairs for red, green, blue and white, then one gamma for each channel.
    // The primaries lie far from those of the other profile, so the transform has real work to do.
    const std::string other =
        matrixShaper("wide.icc", {0.70, 0.29, 0.17, 0.75, 0.14, 0.05, 0.3127, 0.329}, {1.8, 2.0, 2.4});
    EXPECT_EQ(ProfEmu_GetDataCount(kSlots.serial, kSlots.product), 4913);
    EXPECT_EQ(ProfEmu_GetDataCount(kColour.serial, kColour.product), 729);
    EXPECT_EQ(ProfEmu_GetDataCount(kNoGrid.serial, kNoGrid.product), 0);
    for (const Monitor& m : {kSlots, kColour}) {
        SCOPED_TRACE(m.product);
        ProfEmu3DDataCreator creator;
        ASSERT_CODE(0, create(creator, m, other, profile, nullptr, 1));
        ProfEmu3DDataCreator parallel;
        parallel.setRowWorkers(5);
        ASSERT_CODE(0, create(parallel, m, other, profile, nullptr, 1));
        // Sized by ProfEmu_GetDataCount, as a caller of the exported functions has to do.
        std::vector<DXC_3DLUT_VALUE_DIRECT> exported(
            static_cast<std::size_t>(ProfEmu_GetDataCount(m.serial, m.product)));
        ASSERT_TRUE(
            ProfEmu_CreateEmulationData(m.serial, m.product, other.c_str(), profile.c_str(), 1, 0, exported.data()));
        EXPECT_TRUE(exported == entriesOf(creator));
        EXPECT_TRUE(entriesOf(parallel) == entriesOf(creator));
        // Another source profile really changes the table.
        ProfEmu3DDataCreator plain;
        // Guards the comparisons above: they would also hold if the profiles had no effect on the
        // table.
        ASSERT_CODE(0, create(plain, m, profile, profile));
        EXPECT_FALSE(entriesOf(plain) == entriesOf(creator));
    }
}

// Counts the DxCtrlSet calls to show how far a load went before it stopped. A refused size must
// leave the count at 0.
TEST_F(ProfEmuCreation, LoadingSetsIdentityTablesAndMatrixThenTheTableAndRefusesAWrongSizeBeforeAnyWrite)
{
    std::vector<DXC_3DLUT_VALUE_DIRECT> entries(4913, DXC_3DLUT_VALUE_DIRECT{100, 200, 300});
    const struct {
        const char* name;
        std::size_t count;
        const char* fault;
        bool loaded;
        // Three LUTs, the matrix and the table make 5. If the second LUT fails it is still 3, as
        // all three are written before their codes are checked; a failing matrix adds the fourth
        // call and ends the load.
        int writes;
    } cases[] = {
        {"whole table", 4913, nullptr, true, 5},
        {"one entry short", 4912, nullptr, false, 0},
        {"no entries", 0, nullptr, false, 0},
        {"the second LUT fails", 4913, "DxCtrlSetLUT 2", false, 3},
        {"the matrix fails", 4913, "DxCtrlSetColorMatrix", false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        twqz_test::WorldBuilder b = builder();
        if (c.fault) {
            const std::string f = c.fault;
            // "DxCtrlSetLUT 2" splits into the function name and its second call. Without a space,
            // find gives npos: substr then takes the whole name and the first call fails.
            b.fault(f.substr(0, f.find(' ')), f.find(' ') == std::string::npos ? 1 : 2,
                    static_cast<int32_t>(vora::kErrorGeneral));
        }
        install(b);
        sim_.journal().start();
        EXPECT_EQ(
            ProfEmu_ApplyEmulationData(kSlots.serial, kSlots.product, entries.data(), static_cast<unsigned>(c.count)),
            c.loaded);
        // The journal notes failed calls as well, so the call that ends a load is part of the
        // count.
        const auto sets = sim_.journal().functions("DxCtrlSet");
        EXPECT_EQ(static_cast<int>(sets.size()), c.writes);
        if (c.loaded) {
            EXPECT_TRUE(sim_.journal().inOrder({"DxCtrlSetLUT 1", "DxCtrlSetLUT 2", "DxCtrlSetLUT 3",
                                                "DxCtrlGetColorMatrixCount", "DxCtrlSetColorMatrix 1",
                                                "DxCtrlSet3DLUTDirect 17"}));
            double lut[256];
            ASSERT_EQ(DxCtrlGetLUT(kSlots.serial, kSlots.product, 3, lut, nullptr), 0);
            // Entry 51 of an identity table is 51 / 255 = 0.2.
            EXPECT_NEAR(lut[51], 0.2, 1e-9);
            double m[9];
            ASSERT_EQ(DxCtrlGetColorMatrix(kSlots.serial, kSlots.product, 1, m), 0);
            // Index 1 is the middle matrix, the one the load sets.
            EXPECT_EQ(std::vector<double>(m, m + 9), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
            // The entries are alike, so any index shows that the table arrived; 4000 lies well
            // inside it.
            EXPECT_EQ(table(kSlots)[4000].B, 300);
        }
    }
}

// The monitor is given non-identity 1D LUTs, middle matrix and 3D LUT, and profiled as it then is; the table made
// for a smaller source profile and loaded must make the monitor show that profile's colours.
TEST_F(ProfEmuCreation, ALoadedTableMakesAPerturbedMonitorShowTheSourceProfilesColours)
{
    // The whole loop is tested here: profile a monitor, compute the table, load it and measure the
    // colours again.
    const Monitor m = kLinear;
    const std::array<double, 3> gammas = {2.2, 2.0, 2.4};
    for (int c = 0; c < 3; ++c) {
        double t[256];
        for (int i = 0; i < 256; ++i)
            t[i] = std::pow(i / 255.0, gammas[c]);
        ASSERT_EQ(DxCtrlSetLUT(m.serial, m.product, c + 1, t, nullptr), 0);
    }
    // The rows add up to 0.96, 0.97 and 0.95, so white stays below full scale and no channel
    // clips.
    const double mix[9] = {0.90, 0.06, 0.00, 0.03, 0.92, 0.02, 0.00, 0.07, 0.88};
    ASSERT_EQ(DxCtrlSetColorMatrix(m.serial, m.product, 1, mix), 0);
    // A 3D LUT that mixes the channels (linear, so both interpolations of the grid agree).
    const double a[3][3] = {{0.95, 0.03, 0.0}, {0.0, 0.96, 0.03}, {0.02, 0.0, 0.94}};
    const std::vector<uint16_t> lv = levels(m);
    const std::size_t n = lv.size();
    std::vector<DXC_3DLUT_VALUE_DIRECT> mixed(n * n * n);
    for (std::size_t r = 0; r < n; ++r)
        for (std::size_t g = 0; g < n; ++g)
            for (std::size_t b = 0; b < n; ++b) {
                // In 16-bit units, because the results are stored as 16-bit entries. The rows of a
                // add up to less than 1, so each sum fits even for white, and the added 0.5 rounds
                // to nearest.
                const double in[3] = {lv[r] * 257.0, lv[g] * 257.0, lv[b] * 257.0};
                uint16_t out[3];
                for (int k = 0; k < 3; ++k)
                    out[k] = static_cast<uint16_t>(a[k][0] * in[0] + a[k][1] * in[1] + a[k][2] * in[2] + 0.5);
                mixed[(r * n + g) * n + b] = {out[0], out[1], out[2]};
            }
    ASSERT_EQ(DxCtrlSet3DLUTDirect(m.serial, m.product, mixed.data(), static_cast<int>(n)), 0);
    ASSERT_EQ(DxCtrlEnable3DLUT(m.serial, m.product, 1), 0);

    // Profile the monitor as it now is: its primaries and white through the simulated pipeline, its tone the LUTs'.
    auto measure = [&](double r, double g, double b) { return world_->pipeline(m.serial)->evaluate({r, g, b}); };
    // Chromaticity: x = X / (X + Y + Z), and y likewise. Brightness drops out, which is what the
    // profile's primaries need.
    auto xyOf = [](const twqz::sim::Vec3& v) {
        const double s = v[0] + v[1] + v[2];
        return std::make_pair(v[0] / s, v[1] / s);
    };
    // Full red, green and blue, each measured alone as XYZ.
    std::array<twqz::sim::Vec3, 3> columns = {measure(1, 0, 0), measure(0, 1, 0), measure(0, 0, 1)};
    const twqz::sim::Vec3 white = measure(1, 1, 1);
    // Laid out for matrixShaper: x and y of red, green, blue and then white.
    std::array<double, 8> monitorXY;
    for (int c = 0; c < 3; ++c)
        std::tie(monitorXY[2 * c], monitorXY[2 * c + 1]) = xyOf(columns[c]);
    std::tie(monitorXY[6], monitorXY[7]) = xyOf(white);
    // One gamma for each channel describes the tone because the matrix and the table after the
    // LUTs are linear.
    const std::string destination = matrixShaper("monitor.icc", monitorXY, gammas);
    // The source: the monitor's white, primaries drawn a fifth of the way towards the other two.
    std::array<double, 8> sourceXY = monitorXY;
    for (int c = 0; c < 3; ++c) {
        twqz::sim::Vec3 p{0, 0, 0};
        // Each new primary is 0.8 of its own column and 0.1 of each other one. Each column is used
        // 0.8 + 0.1 + 0.1 = 1 times over the three, so their sum is still the monitor's white. The
        // source colours then lie inside the range the monitor can show, and none has to be
        // clipped.
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 3; ++i)
                p[i] += (k == c ? 0.8 : 0.1) * columns[k][i];
        std::tie(sourceXY[2 * c], sourceXY[2 * c + 1]) = xyOf(p);
    }
    const std::string source = matrixShaper("source.icc", sourceXY, {2.2, 2.2, 2.2});

    // 27 mixed colours from three levels in each channel, then white, a grey, pure red and a
    // saturated blue: 31 in all.
    std::vector<std::array<double, 3>> colours;
    for (double r : {0.15, 0.5, 0.85})
        for (double g : {0.15, 0.5, 0.85})
            for (double b : {0.15, 0.5, 0.85})
                colours.push_back({r, g, b});
    colours.push_back({1, 1, 1});
    colours.push_back({0.3, 0.3, 0.3});
    colours.push_back({1, 0, 0});
    colours.push_back({0, 0.6, 1});

    // What the source profile says of them (LittleCMS, relative colorimetric, D50).
    cmsHPROFILE src = cmsOpenProfileFromFile(source.c_str(), "r");
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(src, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(toLab, nullptr);
    auto deltaEs = [&] {
        // White is measured anew on each call, since loading a table can change it.
        const twqz::sim::Vec3 w = measure(1, 1, 1);
        const cmsCIEXYZ measuredWhite = {w[0] / w[1], 1.0, w[2] / w[1]};
        std::vector<double> out;
        for (const auto& c : colours) {
            cmsCIELab expected;
            cmsDoTransform(toLab, c.data(), &expected, 1);
            const twqz::sim::Vec3 v = measure(c[0], c[1], c[2]);
            // Divided by the Y of the measured white, so white itself has Y = 1 whatever the
            // monitor's absolute brightness.
            const cmsCIEXYZ relative = {v[0] / w[1], v[1] / w[1], v[2] / w[1]};
            cmsCIEXYZ adapted;
            // Moves the colour from the monitor's white to D50, the white of the expected Lab
            // values. Without this step the difference between the two whites would count as an
            // error in each colour.
            cmsAdaptToIlluminant(&adapted, &measuredWhite, cmsD50_XYZ(), &relative);
            cmsCIELab shown;
            cmsXYZ2Lab(cmsD50_XYZ(), &shown, &adapted);
            // CIEDE2000 with its three weights at 1.
            out.push_back(cmsCIE2000DeltaE(&expected, &shown, 1, 1, 1));
        }
        return out;
    };
    auto worst = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    // Taken before the load, because the measurements follow the present state of the monitor.
    const double before = worst(deltaEs());

    ProfEmu3DDataCreator creator;
    // Intent 1 is also the value of INTENT_RELATIVE_COLORIMETRIC, with which the expected values
    // were made.
    ASSERT_CODE(0, creator.beginCreation(m.serial, m.product, source.c_str(), destination.c_str(), 1, 0, nullptr));
    ASSERT_TRUE(ProfEmu_ApplyEmulationData(m.serial, m.product, creator.getData(),
                                           static_cast<unsigned>(creator.getDataCount())));
    const std::vector<double> after = deltaEs();
    double mean = 0;
    for (double d : after)
        mean += d / after.size();
    // Without a clear error beforehand the limits below would prove nothing about the table.
    EXPECT_GT(before, 3.0) << "the perturbed monitor shows other colours at first";
    // Both are needed: the first limits the worst colour, the second the mean, so a small error
    // spread over many colours shows too.
    EXPECT_LT(worst(after), 1.0);
    EXPECT_LT(mean, 0.5);

    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(src);
}

// The table against the plain computation of every node on its own: one colour through the transform at a time,
// the 1D tables, the matrix and the 3D look-up by the full nearest-cell scan; the same entries, bit for bit.
TEST_F(ProfEmuCreation, TheTableIsEveryNodeComputedOnItsOwnThroughThePlainSearch)
{
    // A second, plain way to the same table, made of the single stages. It is slow but simple, and
    // serves as the reference for the indexed search and the row-wise work of the creator.
    const Monitor m = kSlots;
    const std::string destination = srgb();
    const std::string source =
        matrixShaper("wide.icc", {0.70, 0.29, 0.17, 0.75, 0.14, 0.05, 0.3127, 0.329}, {1.8, 2.0, 2.4});
    for (int c = 0; c < 3; ++c) {
        double t[256];
        for (int i = 0; i < 256; ++i)
            t[i] = std::pow(i / 255.0, 0.9 + 0.1 * c);
        ASSERT_EQ(DxCtrlSetLUT(m.serial, m.product, c + 1, t, nullptr), 0);
    }
    const std::vector<uint16_t> lv = levels(m);
    const int n = static_cast<int>(lv.size());
    std::vector<DXC_3DLUT_VALUE_DIRECT> bent(static_cast<std::size_t>(n) * n * n);
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b) {
                const double in[3] = {(lv[r] & 0xFF) / 255.0, (lv[g] & 0xFF) / 255.0, (lv[b] & 0xFF) / 255.0};
                uint16_t out[3];
                // The weights 0.9, 0.05 and 0.05 add up to 1, so white stays white; fmin catches a
                // sum that rounding lifts above 1, which would overflow 16 bits after scaling. The
                // power 1.25 bends the grid, so the entries also depend on which cell the look-up
                // picks.
                for (int k = 0; k < 3; ++k)
                    out[k] = static_cast<uint16_t>(std::lround(
                        std::fmin(0.9 * std::pow(in[k], 1.25) + 0.05 * in[(k + 1) % 3] + 0.05 * in[(k + 2) % 3], 1.0) *
                        65535.0));
                bent[(static_cast<std::size_t>(r) * n + g) * n + b] = {out[0], out[1], out[2]};
            }
    ASSERT_EQ(DxCtrlSet3DLUTDirect(m.serial, m.product, bent.data(), n), 0);

    ProfEmu3DDataCreator creator;
    ASSERT_CODE(0, create(creator, m, source, destination, nullptr, 1));

    // The source appears twice, as input and as the proofed profile. The proofing step has intent
    // 0 and the step to the destination intent 1, the same arrangement as in prepare.
    void* transform = vora::CMMCreateProofingTransform(0, source.c_str(), destination.c_str(), source.c_str(),
                                                       static_cast<vora::CMMRenderingIntent>(1),
                                                       static_cast<vora::CMMRenderingIntent>(0));
    ASSERT_NE(transform, nullptr);
    unsigned short tables[3][256];
    for (int c = 0; c < 3; ++c) {
        double t[256];
        ASSERT_EQ(DxCtrlGetLUT(m.serial, m.product, static_cast<DxCtrlLUTKind>(c + 1), t, nullptr), 0);
        // Limited to 0..1, scaled to 65280 = 255 x 256 and cut to a whole number: 0.5 becomes
        // 32640. The rounding has to match the creator's, as the comparison allows no difference.
        for (int i = 0; i < 256; ++i)
            tables[c][i] = static_cast<unsigned short>(std::clamp(t[i], 0.0, 1.0) * 65280);
    }
    uint16_t matrices = 0;
    ASSERT_EQ(DxCtrlGetColorMatrixCount(m.serial, m.product, &matrices), 0);
    double flat[9];
    ASSERT_EQ(DxCtrlGetColorMatrix(m.serial, m.product, static_cast<uint16_t>((int(matrices) - 1) / 2), flat), 0);
    double matrix[3][3];
    // The nine values come row by row: flat[5] goes to row 1, column 2.
    for (int i = 0; i < 9; ++i)
        matrix[i / 3][i % 3] = flat[i];
    // Pairs the position of each node with its present output, both in 16-bit units, which is the
    // form the look-up works on.
    lut3d::C3D grid;
    grid.resize(n, n, n);
    const std::vector<DXC_3DLUT_VALUE_DIRECT> present = table(m);
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b) {
                // Read back from the monitor rather than taken from bent, so both computations
                // start from what it now holds.
                const DXC_3DLUT_VALUE_DIRECT& e = present[(static_cast<std::size_t>(r) * n + g) * n + b];
                grid.Rin(r, g, b) = (lv[r] & 0xFF) * 257.0;
                grid.Gin(r, g, b) = (lv[g] & 0xFF) * 257.0;
                grid.Bin(r, g, b) = (lv[b] & 0xFF) * 257.0;
                grid.Rout(r, g, b) = e.R;
                grid.Gout(r, g, b) = e.G;
                grid.Bout(r, g, b) = e.B;
            }
    // Turns a result into an entry: 0 for a negative value or NaN, since !(v > 0) holds for both,
    // 65535 from there upwards, and otherwise cut without rounding, so 1234.9 gives 1234.
    auto entry = [](double v) -> uint16_t { return !(v > 0) ? 0 : v >= 65535.0 ? 65535 : static_cast<uint16_t>(v); };
    int differing = 0;
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b) {
                colour in{}, through{};
                // The transform takes colours from 0 to 1: level 128 is 32896 / 65535, about
                // 0.502.
                in.red = (lv[r] & 0xFF) * 257.0 / 65535.0;
                in.green = (lv[g] & 0xFF) * 257.0 / 65535.0;
                in.blue = (lv[b] & 0xFF) * 257.0 / 65535.0;
                vora::CMMTransformColors(transform, &in, &through, 1);
                // The upper bound is the 65280 to which full scale was mapped in the tables.
                unsigned short low = 0, high = 65280;
                double v1[3], v2[3];
                // The transform's 0..1 result is scaled to 16-bit units for the tables; the matrix
                // and the grid look-up then go on from their output.
                ASSERT_CODE(0, lut3d::ApplyPrecise1DLUT(through.red * 65535.0, through.green * 65535.0,
                                                        through.blue * 65535.0, tables[0], tables[1], tables[2], low,
                                                        high, v1[0], v1[1], v1[2]));
                lut3d::ApplyMatrix(v1[0], v1[1], v1[2], matrix, v2[0], v2[1], v2[2]);
                lut3d::CIEColour q, out;
                q.R = v2[0];
                q.G = v2[1];
                q.B = v2[2];
                // A step of 1 in each direction makes the nearest-cell search visit each cell,
                // with no index to shorten it.
                ASSERT_TRUE(lut3d::f1Around(out, q, grid,
                                            lut3d::NearestCell::find(grid, lut3d::NearestCell::Step{1, 1, 1}, q)));
                const DXC_3DLUT_VALUE_DIRECT& made = creator.getData()[(r * n + g) * n + b];
                // Adds 1 for a node that differs in any channel, so a failure tells how many nodes
                // are wrong instead of stopping at the first.
                differing += made.R != entry(out.R) || made.G != entry(out.G) || made.B != entry(out.B);
            }
    // Freed before the final check; creator owns a transform of its own.
    vora::CMMDeleteTransform(transform);
    EXPECT_EQ(differing, 0);
}
