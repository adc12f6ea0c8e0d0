// Device ICC profiles: header and common tags, the matrix-type rule, features from grid measurements, profiles of a
// simulated display read back with LittleCMS, and the refusals that write nothing.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <lcms2.h>

#include "IccCheck.h"
#include "MediaEmulation/VDevEmu.h"
#include "VemuTestProfiles.h"
#include "profilekit/ProfileKit.h"
#include "sim/DisplayState.h"
#include "sim/Sensor.h"
#include "sim/World.h"
#include "testworld/SimWorld.h"
#include "twqz_test/TempDir.h"
#include "vemu/LibVemu.h"

namespace {

constexpr const char* kCopyright = "Copyright test";

// A plain display: sRGB primaries, gamma 2.2 on every channel, 120 cd/m2, black 0.3 cd/m2.
XYZColour plainDisplay(const RGBColour& p)
{
    const double r = std::pow(p.R / 255, 2.2), g = std::pow(p.G / 255, 2.2), b = std::pow(p.B / 255, 2.2);
    // The black level is added as light of its own, so (0, 0, 0) reads Y = 0.3 and full white
    // 120.3. The last two fields of the record stay 0.
    return XYZColour{120 * (0.4124 * r + 0.3576 * g + 0.1805 * b) + 0.3 * 0.9505,
                     120 * (0.2126 * r + 0.7152 * g + 0.0722 * b) + 0.3,
                     120 * (0.0193 * r + 0.1192 * g + 0.9505 * b) + 0.3 * 1.089, 0, 0};
}

using vemutest::patchList;
using vemutest::toneList;

// The measuring is a parameter, so the formula above and the simulated sensor share this loop.
// Order is kept: reading i belongs to patch i.
template <typename Measure>
std::vector<XYZColour> measureAll(const std::vector<RGBColour>& patches, Measure&& measure)
{
    std::vector<XYZColour> out;
    for (const RGBColour& p : patches)
        out.push_back(measure(p));
    return out;
}

// Tone tables of the feature and the arrays behind them.
struct Feature {
    // The tables in f point into the vectors below. Moving a Feature keeps those arrays, but in a
    // copy the pointers still lead to the source's arrays, so the source must outlive any use of
    // the copy's tables.
    VSUBPIXEL_DEVICE_FEATURE f{};
    std::vector<int32_t> levels[4];
    std::vector<double> values[4];

    // Gives table which (0 red, 1 green, 2 blue, 3 fourth) fresh zeroed arrays and points f at
    // them; a second call replaces the arrays and the pointers together.
    void table(int which, int count)
    {
        // At least one entry is allocated, so even a table of count 0 has real arrays behind its
        // pointers.
        levels[which].assign(size_t(std::max(count, 1)), 0);
        values[which].assign(size_t(std::max(count, 1)), 0.0);
        VSUBPIXEL_TONE_TABLE* t[4] = {&f.redTone, &f.greenTone, &f.blueTone, &f.fourth};
        *t[which] = VSUBPIXEL_TONE_TABLE{count, levels[which].data(), values[which].data()};
    }
    static void put(double out[3], const XYZColour& c)
    {
        out[0] = c.X;
        out[1] = c.Y;
        out[2] = c.Z;
    }
    // White, black and primaries from a matrix list (black, red, green, blue, white first); tone tables of the
    // three channels from the tone list's ramps, or of the given counts.
    static Feature ofMatrixList(const std::vector<XYZColour>& list, const std::vector<XYZColour>* tone,
                                const int counts[4])
    {
        // The list must hold at least five entries; those after the white are not read.
        Feature x;
        put(x.f.black, list[0]);
        put(x.f.red, list[1]);
        put(x.f.green, list[2]);
        put(x.f.blue, list[3]);
        put(x.f.white, list[4]);
        const std::vector<RGBColour> tonePatches = toneList();
        for (int c = 0; c < 4; ++c) {
            // With a tone list each channel gets 32 entries and the fourth table none, and counts
            // is not read, so it may be null. Without one, the given counts apply and the entries
            // stay zero.
            const int n = tone ? (c < 3 ? 32 : 0) : counts[c];
            x.table(c, n);
            for (int i = 0; tone && c < 3 && i < n; ++i) {
                // The tone list holds ramps of 32 one after another: red from 0, green from 32,
                // blue from 64. What follows them is not used here.
                const RGBColour& p = tonePatches[size_t(c * 32 + i)];
                // The level is taken from the channel that the ramp drives.
                x.levels[c][size_t(i)] = int32_t(c == 0 ? p.R : c == 1 ? p.G : p.B);
                x.values[c][size_t(i)] = (*tone)[size_t(c * 32 + i)].Y;
            }
        }
        return x;
    }
};

std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads a big-endian 32-bit number, the byte order of ICC files; a position without four bytes
// left gives 0 instead of reading past the end.
uint32_t be32(const std::vector<uint8_t>& b, size_t at)
{
    return at + 4 <= b.size()
               ? (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3]
               : 0;
}

uint32_t sig(const char* four) { return IccProfStrToSig(four); }

// The type a tag is stored as.
uint32_t storedType(cmsHPROFILE h, cmsTagSignature tag)
{
    uint8_t head[4] = {0, 0, 0, 0};
    // The raw data of a tag starts with its type signature, so four bytes are enough; a missing or
    // shorter tag gives 0.
    if (cmsReadRawTag(h, tag, head, 4) < 4)
        return 0;
    return (uint32_t(head[0]) << 24) | (uint32_t(head[1]) << 16) | (uint32_t(head[2]) << 8) | head[3];
}

std::string mluText(cmsHPROFILE h, cmsTagSignature tag)
{
    const auto* mlu = static_cast<const cmsMLU*>(cmsReadTag(h, tag));
    // Starts empty, so a missing tag gives an empty string and the comparison at the caller fails
    // visibly.
    char text[256] = "";
    if (mlu)
        cmsMLUgetASCII(mlu, "en", "US", text, sizeof text);
    return text;
}

// The outside tools read version-2 profiles only.
bool outsideToolsRead(const std::string& path)
{
    const std::vector<uint8_t> b = fileBytes(path);
    // Byte 8 of the header is the major version; 4 and above are kept from the outside tools.
    return b.size() > 8 && b[8] < 4;
}

// The outside dump tool reads the whole profile without complaint.
void expectDumpable(const std::string& path)
{
    // Without the tool, or with a version-4 profile, the check passes silently, so tests run the
    // same on machines that lack it.
    if (!icctest::haveIccDump() || !outsideToolsRead(path))
        return;
    std::string dump;
    EXPECT_EQ(icctest::iccDump(path, dump), 0) << path;
    EXPECT_EQ(icctest::unreadableTags(dump), std::vector<std::string>{}) << dump;
}

// The outside checker's average relative colorimetric colour difference between the profile and the readings (device
// values and the PCS values they stand for), or -1 when it is not installed or gives no verdict.
double outsideAverageError(const std::string& path, const std::vector<RGBColour>& patches,
                           const std::vector<cmsCIEXYZ>& pcs)
{
    if (!icctest::haveProfCheck() || !outsideToolsRead(path))
        return -1;
    std::vector<std::array<double, 3>> rgb, xyz;
    // Pairs patches with readings by index and stops at the shorter list; device values are scaled
    // from 0..255 to 0..1.
    for (size_t i = 0; i < patches.size() && i < pcs.size(); ++i) {
        rgb.push_back({patches[i].R / 255, patches[i].G / 255, patches[i].B / 255});
        xyz.push_back({pcs[i].X, pcs[i].Y, pcs[i].Z});
    }
    double avg = -1, max = -1;
    std::string output;
    // A checker that runs but gives no verdict fails the test here. The -1 keeps the caller from
    // judging the error a second time.
    if (!icctest::profCheck(path, rgb, xyz, avg, max, output)) {
        ADD_FAILURE() << output;
        return -1;
    }
    return avg;
}

std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, like an empty folder.
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        ::closedir(d);
    }
    // readdir promises no order, so the names are sorted for comparison with fixed lists.
    std::sort(names.begin(), names.end());
    return names;
}

// The handle the next creation gets; every creator must have closed its own by then.
int32_t nextHandle()
{
    // Creates a profile and closes it at once just to learn the number given out.
    int32_t h = 0;
    EXPECT_EQ(IccProfCreate(&h), IccProfErrNone);
    IccProfClose(h);
    return h;
}

// Every handle taken after before is closed again.
void expectClosedSince(int32_t before)
{
    const int32_t after = nextHandle();
    // With handles that count up, the first probe took before, the creator before + 1 and this
    // probe before + 2. A larger number would mean the creator took more than one handle.
    EXPECT_LE(after, before + 2);
    for (int32_t h = before + 1; h < after; ++h) {
        double version = 0;
        // Asking a closed handle for its version must give the invalid-handle error; a leaked one
        // would still answer.
        EXPECT_EQ(IccProfGetVersion(h, &version), IccProfErrInvalidHandle) << h;
    }
}

// The plain distance in Lab, with both colours taken relative to the D50 white of the connection
// space.
double deltaE(const cmsCIEXYZ& a, const cmsCIEXYZ& b)
{
    cmsCIELab la, lb;
    cmsXYZ2Lab(cmsD50_XYZ(), &la, &a);
    cmsXYZ2Lab(cmsD50_XYZ(), &lb, &b);
    return cmsDeltaE(&la, &lb);
}

// The CIEDE2000 difference with its three weights at 1, used for the dark colours, where plain Lab
// distance matches what the eye sees less well.
double deltaE00(const cmsCIEXYZ& a, const cmsCIEXYZ& b)
{
    cmsCIELab la, lb;
    cmsXYZ2Lab(cmsD50_XYZ(), &la, &a);
    cmsXYZ2Lab(cmsD50_XYZ(), &lb, &b);
    return cmsCIE2000DeltaE(&la, &lb, 1, 1, 1);
}

// On a grid of five, with levels 0, 64, 128, 191 and 255, a colour such as (200, 40, 90) lies
// between the points, so the profile has to interpolate and not just return stored readings.
const RGBColour kTestColours[] = {{200, 40, 90}, {30, 180, 220}, {128, 128, 128}, {250, 250, 20},
                                  {40, 80, 50},  {90, 90, 200},  {240, 160, 120}, {255, 255, 255}};

// A matrix-based profile of the plain display from its per-channel list and tone data.
struct PlainMatrixInput {
    // Members are initialised in the order they are declared. The feature reads the list and the
    // tone readings, so it must stay behind both.
    std::vector<XYZColour> list = measureAll(patchList(LIBVEMU_PATCHLIST_MATRIX_CHANNEL_TONE), plainDisplay);
    std::vector<XYZColour> tone = measureAll(toneList(), plainDisplay);
    // The counts are null because the tone list sets the table sizes.
    Feature feature = Feature::ofMatrixList(list, &tone, nullptr);

    bool create(const std::string& path, signed char platform, double version)
    {
        return VDEVEMU_CreateMatrixBasedIccProfile(path.c_str(), platform, version, "Plain display", kCopyright,
                                                   feature.f, list.data(), int(list.size()), tone.data(),
                                                   int(tone.size()));
    }
};

} // namespace

TEST(DeviceProfileHeader, HeaderAndTextTagsByVersionAndPlatform)
{
    struct Case {
        double version;
        signed char platform;
        const char* cmm;
        const char* platformSig;
        uint32_t encodedVersion;
        bool v2Text;
    };
    // Version 2.21 separates the two rules under test: the file is still version 2, but the text
    // tags take the localised path. The encoded version holds the digits in hex, so 2.21 becomes
    // 0x02210000. The last case changes the platform alone.
    const Case cases[] = {{2.2, 0, "appl", "APPL", 0x02200000, true},
                          {2.21, 0, "appl", "APPL", 0x02210000, false},
                          {4.2, 0, "appl", "APPL", 0x04200000, false},
                          {4.2, 1, "MSFT", "MSFT", 0x04200000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " platform " + std::to_string(c.platform));
        // Each case has its own folder, so no profile of an earlier case can be read by mistake.
        twqz_test::TempDir dir;
        const std::string path = dir.file("device.icc");
        PlainMatrixInput in;
        ASSERT_TRUE(in.create(path, c.platform, c.version));
        const std::vector<uint8_t> b = fileBytes(path);
        // The header is checked as raw bytes at its fixed offsets, independently of the library
        // that wrote it.
        EXPECT_EQ(be32(b, 4), sig(c.cmm));
        EXPECT_EQ(be32(b, 8), c.encodedVersion);
        EXPECT_EQ(be32(b, 12), sig("mntr"));
        EXPECT_EQ(be32(b, 16), sig("RGB "));
        EXPECT_EQ(be32(b, 20), sig("XYZ "));
        EXPECT_EQ(be32(b, 40), sig(c.platformSig));
        EXPECT_EQ(be32(b, 44), 0u); // flags
        EXPECT_EQ(be32(b, 48), sig("Vora"));
        EXPECT_EQ(be32(b, 52), 0u); // model
        EXPECT_EQ(be32(b, 56), 0u); // attributes
        EXPECT_EQ(be32(b, 60), 0u);
        EXPECT_EQ(be32(b, 64), 0u); // rendering intent
        EXPECT_EQ(be32(b, 80), sig("Vora"));
        // The value depends on the clock, so the test asks just that it is not zero.
        EXPECT_NE(be32(b, 24), 0u); // the date and time are set

        // The same file is opened again with LittleCMS, a second reader that shares no code with
        // the writer.
        cmsHPROFILE h = cmsOpenProfileFromFile(path.c_str(), "r");
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(cmsGetDeviceClass(h), cmsSigDisplayClass);
        EXPECT_EQ(cmsGetColorSpace(h), cmsSigRgbData);
        EXPECT_EQ(cmsGetPCS(h), cmsSigXYZData);
        // A version-2 file stores even localised texts in the version-2 types.
        const bool v4File = c.encodedVersion >= 0x04000000;
        // The stored type follows the file version and not the v2Text flag: at 2.21 the localised
        // texts are still stored as "desc" and "text".
        EXPECT_EQ(storedType(h, cmsSigProfileDescriptionTag), sig(v4File ? "mluc" : "desc"));
        EXPECT_EQ(storedType(h, cmsSigCopyrightTag), sig(v4File ? "mluc" : "text"));
        EXPECT_EQ(mluText(h, cmsSigProfileDescriptionTag), "Plain display");
        EXPECT_EQ(mluText(h, cmsSigCopyrightTag), kCopyright);
        cmsCloseProfile(h);
        expectDumpable(path);
    }
}

TEST(DeviceProfileHeader, CommonTagsAreLocalisedUnlessTheVersionIsExactlyTwoPointTwo)
{
    for (double version : {2.2, 2.21, 4.2}) {
        SCOPED_TRACE(version);
        int32_t h = 0;
        ASSERT_EQ(IccProfCreate(&h), IccProfErrNone);
        // The version is set on the handle as well as passed to the call, so the handle and the
        // argument agree. No file is written; the tags are read back from the open profile.
        ASSERT_EQ(IccProfSetVersion(h, version), IccProfErrNone);
        ASSERT_TRUE(VDEVEMU_SetIccProfileCommonTag(h, version, "Localised", kCopyright));
        // Starts at -1, a count no profile can have, so a value left unwritten would show.
        int32_t count = -1;
        ASSERT_EQ(IccProfV4GetNumDESCtag(h, &count), IccProfErrNone);
        uint16_t language = 0, country = 0;
        char text[ICCPROF_TEXT_CAPACITY] = "";
        ASSERT_EQ(IccProfV4GetDESCtagByIndex(h, 0, &language, &country, text), IccProfErrNone);
        EXPECT_STREQ(text, "Localised");
        // The version-4 getter serves both kinds of text; for 2.2 the text comes back with
        // language and country 0.
        if (version == 2.2) {
            // The plain version-2 text carries no language.
            EXPECT_EQ(language, 0);
            EXPECT_EQ(country, 0);
        } else {
            EXPECT_EQ(count, 1);
            // The two numbers are the ASCII letters "en" and "US".
            EXPECT_EQ(language, 0x656E);
            EXPECT_EQ(country, 0x5553);
        }
        IccProfClose(h);
    }
}

TEST(DeviceProfileHeader, WhitePointAdaptationAndLuminance)
{
    twqz_test::TempDir dir;
    const std::string path = dir.file("device.icc");
    PlainMatrixInput in;
    ASSERT_TRUE(in.create(path, 0, 4.2));
    cmsHPROFILE h = cmsOpenProfileFromFile(path.c_str(), "r");
    ASSERT_NE(h, nullptr);
    const auto* wtpt = static_cast<const cmsCIEXYZ*>(cmsReadTag(h, cmsSigMediaWhitePointTag));
    ASSERT_NE(wtpt, nullptr);
    EXPECT_NEAR(wtpt->X, 0.9642, 1e-4);
    EXPECT_NEAR(wtpt->Y, 1.0, 1e-4);
    EXPECT_NEAR(wtpt->Z, 0.8249, 1e-4);
    const auto* lumi = static_cast<const cmsCIEXYZ*>(cmsReadTag(h, cmsSigLuminanceTag));
    ASSERT_NE(lumi, nullptr);
    EXPECT_NEAR(lumi->X, 0.0, 1e-4);
    // The tag holds the absolute Y of the white, about 120.3 here (120 of the display plus 0.3 of
    // black), hence the wider tolerance than for the values near 1.
    EXPECT_NEAR(lumi->Y, in.feature.f.white[1], 1e-2);
    EXPECT_NEAR(lumi->Z, 0.0, 1e-4);

    // The adaptation agrees with LittleCMS's own Bradford adaptation of the device white to D50.
    const auto* chad = static_cast<const double*>(cmsReadTag(h, cmsSigChromaticAdaptationTag));
    ASSERT_NE(chad, nullptr);
    // The white is scaled to Y = 1 before LittleCMS takes it as the source white, since the D50
    // target has Y = 1 too.
    const cmsCIEXYZ white{in.feature.f.white[0] / in.feature.f.white[1], 1.0,
                          in.feature.f.white[2] / in.feature.f.white[1]};
    // The tag is a 3 x 3 matrix stored row by row. The white alone would not fix its nine numbers;
    // these three vectors are linearly independent and together do.
    for (const cmsCIEXYZ v : {white, cmsCIEXYZ{0.3, 0.5, 0.2}, cmsCIEXYZ{0.1, 0.05, 0.7}}) {
        cmsCIEXYZ want;
        ASSERT_TRUE(cmsAdaptToIlluminant(&want, &white, cmsD50_XYZ(), &v));
        EXPECT_NEAR(chad[0] * v.X + chad[1] * v.Y + chad[2] * v.Z, want.X, 2e-4);
        EXPECT_NEAR(chad[3] * v.X + chad[4] * v.Y + chad[5] * v.Z, want.Y, 2e-4);
        EXPECT_NEAR(chad[6] * v.X + chad[7] * v.Y + chad[8] * v.Z, want.Z, 2e-4);
    }
    cmsCloseProfile(h);

    // A white whose cone response has no blue cannot be adapted: the tag is the identity.
    int32_t p = 0;
    ASSERT_EQ(IccProfCreate(&p), IccProfErrNone);
    ASSERT_TRUE(VDEVEMU_SetIccProfileHeader(p, 0, 4.2));
    // The copy's tone tables still point at the arrays of in.feature, which lives to the end of
    // the test.
    Feature odd = in.feature;
    odd.f.white[0] = 1.0;
    odd.f.white[1] = 1.0;
    // The blue row of the Bradford matrix is 0.0389 X - 0.0685 Y + 1.0296 Z. With X and Y at 1 it
    // is zero for Z = 0.0296 / 1.0296, about 0.0287, and the adaptation would have to divide by
    // that zero.
    odd.f.white[2] = (0.0685 - 0.0389) / 1.0296;
    // The call must still succeed: an adaptation that cannot be computed is replaced and is not an
    // error.
    ASSERT_TRUE(VDEVEMU_SetIccProfileMatrixBasedTag(p, odd.f, nullptr, in.list.data(), int(in.list.size()),
                                                    in.tone.data(), int(in.tone.size())));
    double m[9];
    ASSERT_EQ(IccProfGetCHADtag(p, m), IccProfErrNone);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i], identity[i], 1e-4) << i;
    IccProfClose(p);
}

TEST(DeviceProfileTags, MatrixTypeFollowsTheToneTableCounts)
{
    // Which of the two matrix lists the tags take shows the type the rule chose.
    const std::vector<XYZColour> shared = measureAll(patchList(LIBVEMU_PATCHLIST_MATRIX_SHARED_TONE), plainDisplay);
    const std::vector<XYZColour> channel = measureAll(patchList(LIBVEMU_PATCHLIST_MATRIX_CHANNEL_TONE), plainDisplay);
    struct Case {
        int counts[4];
        int type;
    };
    // Row by row: three full tables of 2 with a fourth of 2 stay per channel; a fourth of 3 makes
    // them shared; smaller channel counts need a fourth of just 2; one channel of 3 rules sharing
    // out; a fourth of 1 is too small.
    const Case cases[] = {{{2, 2, 2, 2}, LIBVEMU_PATCHLIST_MATRIX_CHANNEL_TONE},
                          {{2, 2, 2, 3}, LIBVEMU_PATCHLIST_MATRIX_SHARED_TONE},
                          {{1, 2, 0, 2}, LIBVEMU_PATCHLIST_MATRIX_SHARED_TONE},
                          {{3, 2, 2, 2}, LIBVEMU_PATCHLIST_MATRIX_CHANNEL_TONE},
                          {{2, 2, 2, 1}, LIBVEMU_PATCHLIST_MATRIX_CHANNEL_TONE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<int>(c.counts, c.counts + 4)));
        // The colours are the same in each case, so the counts alone decide the type. No tone list
        // is passed, as it would override them.
        const Feature f = Feature::ofMatrixList(channel, nullptr, c.counts);
        // Both lists are offered to the same feature: the one that fits the chosen type must be
        // taken and the other refused. A success alone would not tell the types apart.
        for (const std::vector<XYZColour>* list : {&shared, &channel}) {
            int32_t h = 0;
            ASSERT_EQ(IccProfCreate(&h), IccProfErrNone);
            ASSERT_TRUE(VDEVEMU_SetIccProfileHeader(h, 0, 4.2));
            // The shared list has 12 patches and the per-channel list 26, so the size identifies
            // the list.
            const bool matches = list->size() == (c.type == LIBVEMU_PATCHLIST_MATRIX_SHARED_TONE ? 12u : 26u);
            EXPECT_EQ(VDEVEMU_SetIccProfileMatrixBasedTag(h, f.f, nullptr, list->data(), int(list->size()), nullptr, 0),
                      matches)
                << list->size();
            IccProfClose(h);
        }
    }
}

TEST(DeviceProfileTags, FeaturesFromGridMeasurements)
{
    // Grid of three: entry i stands at i, with Y = i and a negative X on black and on the first red step.
    std::vector<XYZColour> grid(27);
    // Each reading carries its own index, so a value found in the feature tells which grid entry
    // it came from.
    for (size_t i = 0; i < grid.size(); ++i)
        grid[i] = XYZColour{double(i) + 0.5, double(i), double(i) + 0.25, 0, 0};
    // Two negative components and one positive: black must come out as 0, 0 and 0.2, clamped one
    // component at a time.
    grid[0] = XYZColour{-0.4, -0.1, 0.2, 0, 0};
    grid[9].Y = -3.0; // (1, 0, 0)
    Feature f;
    // Room for 256 entries serves both the grid of three and the later grid of seventeen.
    for (int c = 0; c < 4; ++c)
        f.table(c, 256);
    // The count and the first value of the fourth table are markers; the call must leave both
    // alone.
    f.f.fourth.count = 7;
    f.values[3][0] = 42.0;
    ASSERT_TRUE(VDEVEMU_SetDevFeatureFromMeasuredData(3, grid.data(), &f.f));
    // White is entry 2 * 9 + 2 * 3 + 2 = 26, red 18, green 6 and blue 2, each with the offsets
    // 0.5, 0 and 0.25 for X, Y and Z.
    const double white[3] = {26.5, 26, 26.25}, red[3] = {18.5, 18, 18.25}, green[3] = {6.5, 6, 6.25},
                 blue[3] = {2.5, 2, 2.25}, black[3] = {0, 0, 0.2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.f.white[i], white[i]);
        EXPECT_EQ(f.f.red[i], red[i]);
        EXPECT_EQ(f.f.green[i], green[i]);
        EXPECT_EQ(f.f.blue[i], blue[i]);
        EXPECT_EQ(f.f.black[i], black[i]);
    }
    const VSUBPIXEL_TONE_TABLE* t[3] = {&f.f.redTone, &f.f.greenTone, &f.f.blueTone};
    // The red ramp reads entries 0, 9 and 18, whose Y of -0.1, -3 and 18 becomes 0, 0 and 18.
    // Green reads entries 0, 3 and 6, blue 0, 1 and 2.
    const double values[3][3] = {{0, 0, 18}, {0, 3, 6}, {0, 1, 2}};
    // The middle level is 127.5, and rounding to nearest takes it up to 128.
    const int32_t levels[3] = {0, 128, 255};
    for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(t[c]->count, 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(t[c]->levels[i], levels[i]);
            EXPECT_EQ(t[c]->values[i], values[c][i]) << c << " " << i;
        }
    }
    EXPECT_EQ(f.f.fourth.count, 7);
    EXPECT_EQ(f.values[3][0], 42.0);

    // Seventeen points: levels step by 15.9375 before rounding.
    std::vector<XYZColour> big(17 * 17 * 17, XYZColour{1, 1, 1, 0, 0});
    ASSERT_TRUE(VDEVEMU_SetDevFeatureFromMeasuredData(17, big.data(), &f.f));
    EXPECT_EQ(f.f.greenTone.count, 17);
    EXPECT_EQ(f.levels[1][1], 16);
    EXPECT_EQ(f.levels[1][2], 32);
    EXPECT_EQ(f.levels[1][3], 48);
    // Nine steps make 143.4375, which rounds down, while the first three steps round up: 15.9375,
    // 31.875 and 47.8125 give 16, 32 and 48.
    EXPECT_EQ(f.levels[1][9], 143);
    EXPECT_EQ(f.levels[1][16], 255);

    // Sizes outside 2..256 and missing arguments change nothing.
    const Feature before = f;
    // The sizes just outside both ends of the range, then each missing pointer in turn.
    EXPECT_FALSE(VDEVEMU_SetDevFeatureFromMeasuredData(1, big.data(), &f.f));
    EXPECT_FALSE(VDEVEMU_SetDevFeatureFromMeasuredData(257, big.data(), &f.f));
    EXPECT_FALSE(VDEVEMU_SetDevFeatureFromMeasuredData(17, nullptr, &f.f));
    EXPECT_FALSE(VDEVEMU_SetDevFeatureFromMeasuredData(17, big.data(), nullptr));
    EXPECT_EQ(f.f.greenTone.count, before.f.greenTone.count);
    EXPECT_EQ(f.f.white[0], before.f.white[0]);
}

TEST(DeviceProfileTags, GridPatchListAndProfileGridSizes)
{
    // Filled with -1, a level the list never contains, so an entry left unwritten would be
    // noticed.
    std::vector<RGBColour> p(27, RGBColour{-1, -1, -1});
    ASSERT_EQ(VDEVEMU_GetPatchListFor3DLUT(3, p.data()), 3);
    // Blue runs fastest: green takes its first step at entry 3, after blue has gone through its
    // three levels.
    const double first[4][3] = {{0, 0, 0}, {0, 0, 128}, {0, 0, 255}, {0, 128, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p[size_t(i)].R, first[i][0]) << i;
        EXPECT_EQ(p[size_t(i)].G, first[i][1]) << i;
        EXPECT_EQ(p[size_t(i)].B, first[i][2]) << i;
    }
    EXPECT_EQ(p[26].R, 255.0);
    std::vector<RGBColour> q(17 * 17 * 17);
    ASSERT_EQ(VDEVEMU_GetPatchListFor3DLUT(17, q.data()), 17);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(q[size_t(i)].B, 16.0 * i);
    // Entry 17 is the first step of green and entry 17 * 17 * 3 = 867 the third step of red, which
    // pins the order of all three channels.
    EXPECT_EQ(q[17].G, 16.0);
    EXPECT_EQ(q[17 * 17 * 3].R, 48.0);
    // The same list the library measures for a grid.
    const std::vector<RGBColour> lib = patchList(LIBVEMU_PATCHLIST_GRID, 17);
    // Order and rounding must match the library exactly, because readings are assigned to grid
    // points by position alone.
    for (size_t i = 0; i < q.size(); ++i)
        ASSERT_TRUE(q[i].R == lib[i].R && q[i].G == lib[i].G && q[i].B == lib[i].B) << i;
    EXPECT_EQ(VDEVEMU_GetPatchListFor3DLUT(1, q.data()), 0);
    EXPECT_EQ(VDEVEMU_GetPatchListFor3DLUT(257, q.data()), 0);

    // Two different numbers, so swapped globals would be caught.
    VDEVEMU_SetNumProfileGridPoint(33, 17);
    EXPECT_EQ(g_numA2BProfileGridPoint, 33);
    EXPECT_EQ(g_numB2AProfileGridPoint, 17);
}

class MeasuredDisplay : public ::testing::Test {
protected:
    // The simulated world is built on the temporary folder's path, so dir_ must stay declared
    // before sim_; it is then also destroyed after it.
    MeasuredDisplay() : sim_(dir_.path())
    {
        world_ = sim_.install(twqz_test::WorldBuilder::calibrationPanels().monitor("10000001", "RK103", 1));
        sensor_ = world_->sensor("SIM000001");
    }

    // What the reference colorimeter reads with the display showing the colour.
    XYZColour measure(const RGBColour& p)
    {
        // The colour has to be on the display before the sensor reads, and each call replaces the
        // colour of the one before.
        world_->display(1)->setBackground({p.R / 255, p.G / 255, p.B / 255});
        const auto v = sensor_->measure();
        return XYZColour{v[0], v[1], v[2], 0, 0};
    }
    std::vector<XYZColour> measure(const std::vector<RGBColour>& patches)
    {
        // The lambda passes a single colour and so picks the other overload, one reading per patch
        // in list order.
        return measureAll(patches, [this](const RGBColour& p) { return measure(p); });
    }

    // Fresh readings of the test colours against the profile's relative transform; the outside checker, where
    // installed, judges the profile against the same readings.
    double worstDeltaE(const std::string& path, const XYZColour& black, const XYZColour& white)
    {
        vemutest::ProfileEngine t(path);
        EXPECT_TRUE(t.ready());
        double worst = 0;
        std::vector<RGBColour> patches;
        std::vector<cmsCIEXYZ> pcs;
        for (const RGBColour& p : kTestColours) {
            patches.push_back(p);
            // The raw reading is in absolute units. It is adapted with the given black and white
            // before it can be compared with the profile's own output.
            pcs.push_back(vemutest::adaptedPcs(measure(p), black, white));
            worst = std::max(worst, deltaE(t.pcs(p), pcs.back()));
        }
        const double outside = outsideAverageError(path, patches, pcs);
        // A negative average means that the outside checker gave no verdict, and nothing is
        // judged.
        if (outside >= 0) {
            EXPECT_LT(outside, 1.5) << "outside checker";
        }
        return worst;
    }

    twqz_test::TempDir dir_;
    twqz_test::SimWorld sim_;
    std::shared_ptr<twqz::sim::World> world_;
    std::shared_ptr<twqz::sim::Sensor> sensor_;
};

TEST_F(MeasuredDisplay, MatrixBasedProfileMatchesTheSensor)
{
    const std::vector<XYZColour> list = measure(patchList(LIBVEMU_PATCHLIST_MATRIX_CHANNEL_TONE));
    const std::vector<XYZColour> tone = measure(toneList());
    const Feature f = Feature::ofMatrixList(list, &tone, nullptr);
    const std::string path = dir_.file("matrix.icc");
    // Taken directly before the creator, so the range checked afterwards covers the creator's
    // handle and no other.
    const int32_t before = nextHandle();
    ASSERT_TRUE(VDEVEMU_CreateMatrixBasedIccProfile(path.c_str(), 0, 2.2, "RK103", kCopyright, f.f, list.data(),
                                                    int(list.size()), tone.data(), int(tone.size())));
    expectClosedSince(before);
    cmsHPROFILE h = cmsOpenProfileFromFile(path.c_str(), "r");
    ASSERT_NE(h, nullptr);
    // LittleCMS must see a pure matrix and curve profile.
    EXPECT_TRUE(cmsIsMatrixShaper(h));
    cmsCloseProfile(h);
    // Entries 0 and 4 of the matrix list are its black and its white.
    EXPECT_LT(worstDeltaE(path, list[0], list[4]), 1.0);
    expectDumpable(path);
}

TEST_F(MeasuredDisplay, LutBasedProfileMatchesTheSensor)
{
    // A coarse grid: the tone data must make up for it.
    const int n = 5;
    const std::vector<XYZColour> grid = measure(patchList(LIBVEMU_PATCHLIST_GRID, n));
    const std::vector<XYZColour> tone = measure(toneList());
    double worst[2] = {0, 0};
    // The same grid is built twice, without and with tone readings; withTone also serves as the
    // index of the result.
    for (const int withTone : {0, 1}) {
        SCOPED_TRACE(withTone);
        const std::string path = dir_.file(withTone ? "lut-tone.icc" : "lut.icc");
        // Pointer and count change together: null goes with 0.
        ASSERT_TRUE(VDEVEMU_CreateLUTBasedIccProfile(path.c_str(), 0, 2.2, "RK103", kCopyright, 17, 17, n, grid.data(),
                                                     int(grid.size()), withTone ? tone.data() : nullptr,
                                                     withTone ? int(tone.size()) : 0));
        cmsHPROFILE h = cmsOpenProfileFromFile(path.c_str(), "r");
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(cmsIsTag(h, cmsSigAToB0Tag));
        EXPECT_TRUE(cmsIsTag(h, cmsSigBToA0Tag));
        // A LUT profile carries the matrix tags too, and the red colorant stands for them here.
        EXPECT_TRUE(cmsIsTag(h, cmsSigRedColorantTag));
        cmsCloseProfile(h);
        // The black passed is zero, where the matrix test passes its measured black. The white is
        // the last grid entry, (255, 255, 255).
        const XYZColour black{0, 0, 0, 0, 0};
        worst[withTone] = worstDeltaE(path, black, grid.back());
        expectDumpable(path);
    }
    EXPECT_LT(worst[0], 4.0);
    EXPECT_LT(worst[1], 1.0);
    // The absolute limits alone could be met by two equally good profiles; this one demands that
    // the tone readings cut the worst error to less than a third.
    EXPECT_LT(worst[1], worst[0] / 3);
}

TEST_F(MeasuredDisplay, ToneDataShapesTheDeviceToPcsTableNearBlack)
{
    // The grid the front end measures and the table sizes it asks for: the device-to-PCS table has the measured
    // grid's points, so between them only the tone data can tell how the device rises out of black.
    const int n = 9;
    const std::vector<XYZColour> grid = measure(patchList(LIBVEMU_PATCHLIST_GRID, n));
    const std::vector<XYZColour> tone = measure(toneList());
    // Four ramps of 32 patches; a change in the size of the list shows up here first and not as an
    // odd colour error.
    ASSERT_EQ(tone.size(), 128u);
    // No channel goes above 30, while the first step of a nine-point grid is at level 32, so all
    // these colours lie in the grid cell next to black.
    const RGBColour dark[] = {{4, 4, 4},  {8, 8, 8},  {12, 12, 12}, {20, 20, 20}, {28, 28, 28}, {24, 6, 6},
                              {6, 24, 6}, {6, 6, 24}, {30, 12, 20}, {16, 30, 8},  {10, 0, 0},   {0, 0, 10}};
    const XYZColour black{0, 0, 0, 0, 0};
    double worst[2] = {0, 0};
    for (const int withTone : {0, 1}) {
        SCOPED_TRACE(withTone);
        const std::string path = dir_.file(withTone ? "dark-tone.icc" : "dark.icc");
        // The device-to-PCS table gets n = 9 points like the measurements, the other direction 17.
        ASSERT_TRUE(VDEVEMU_CreateLUTBasedIccProfile(path.c_str(), 0, 2.2, "RK103", kCopyright, n, 17, n, grid.data(),
                                                     int(grid.size()), withTone ? tone.data() : nullptr,
                                                     withTone ? int(tone.size()) : 0));
        vemutest::ProfileEngine t(path);
        ASSERT_TRUE(t.ready());
        for (const RGBColour& p : dark) {
            const cmsCIEXYZ want = vemutest::adaptedPcs(measure(p), black, grid.back());
            worst[withTone] = std::max(worst[withTone], deltaE00(t.pcs(p), want));
        }
        expectDumpable(path);
    }
    // Both errors go into the test report, so a slow drift can be seen while the limits still
    // hold.
    RecordProperty("worstDeltaE00WithoutTone", std::to_string(worst[0]));
    RecordProperty("worstDeltaE00WithTone", std::to_string(worst[1]));
    // Two demands: good in absolute terms with tone readings, and less than half the error of the
    // profile built without them.
    EXPECT_LT(worst[1], 1.0) << "without tone data " << worst[0];
    EXPECT_LT(worst[1], worst[0] / 2) << "without tone data " << worst[0];
}

TEST(DeviceProfileFailures, RefusedInputsAndFailedStepsWriteNothingAndCloseTheHandle)
{
    twqz_test::TempDir dir;
    const std::string target = dir.file("device.icc");
    const std::vector<XYZColour> grid = measureAll(patchList(LIBVEMU_PATCHLIST_GRID, 5), plainDisplay);
    PlainMatrixInput in;
    // The copy differs in the white's Y alone, so the refusal can be put down to that.
    Feature darkWhite = in.feature;
    darkWhite.f.white[1] = 0.0;
    const std::string missingFolder = dir.file("no/such/folder/device.icc");
    struct Case {
        const char* name;
        std::function<bool()> create;
        const std::string* path;
    };
    // The readings are always the 125 of a five-point grid, while n and count are free, so a case
    // can state sizes that do not match. Such a case must be refused before the readings are used.
    auto lut = [&](const std::string& path, int a, int b, int n, int count, const XYZColour* tone, int toneCount) {
        return VDEVEMU_CreateLUTBasedIccProfile(path.c_str(), 0, 4.2, "LUT", kCopyright, a, b, n, grid.data(), count,
                                                tone, toneCount);
    };
    // The first five cases fail at the creator's own argument check; 1291^3 is 2151685171, just
    // above the int limit of 2147483647. The later ones, apart from the empty path at the end,
    // pass that check and fail in a tag step or in saving, with a handle already open. Each case
    // names the path that must not exist afterwards.
    const Case cases[] = {
        {"grid of one", [&] { return lut(target, 17, 17, 1, 1, nullptr, 0); }, &target},
        {"grid of 257", [&] { return lut(target, 17, 17, 257, 125, nullptr, 0); }, &target},
        {"count not n^3", [&] { return lut(target, 17, 17, 5, 124, nullptr, 0); }, &target},
        {"negative count", [&] { return lut(target, 17, 17, 5, -1, nullptr, 0); }, &target},
        {"grid whose cube overflows int", [&] { return lut(target, 17, 17, 1291, 125, nullptr, 0); }, &target},
        {"tag grid too big", [&] { return lut(target, 99, 17, 5, 125, nullptr, 0); }, &target},
        {"tone data too short", [&] { return lut(target, 17, 17, 5, 125, in.tone.data(), 100); }, &target},
        {"no folder", [&] { return lut(missingFolder, 17, 17, 5, 125, nullptr, 0); }, &missingFolder},
        {"matrix without white",
         [&] {
             return VDEVEMU_CreateMatrixBasedIccProfile(target.c_str(), 0, 4.2, "M", kCopyright, darkWhite.f,
                                                        in.list.data(), int(in.list.size()), nullptr, 0);
         },
         &target},
        {"matrix count of the other list",
         [&] {
             // The tone tables have 32 entries, so the per-channel type applies and needs 26
             // readings; 12 is the size of the shared list.
             return VDEVEMU_CreateMatrixBasedIccProfile(target.c_str(), 0, 4.2, "M", kCopyright, in.feature.f,
                                                        in.list.data(), 12, nullptr, 0);
         },
         &target},
        {"version out of range", [&] { return in.create(target, 0, 9.0); }, &target},
        {"text not UTF-8",
         [&] {
             // The bytes FF and FE occur nowhere in valid UTF-8, so the description is refused
             // while the other arguments are good.
             return VDEVEMU_CreateMatrixBasedIccProfile(target.c_str(), 0, 2.2, "\xff\xfe", kCopyright, in.feature.f,
                                                        in.list.data(), int(in.list.size()), nullptr, 0);
         },
         &target},
        {"matrix no path", [&] { return in.create("", 0, 4.2); }, &target},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, so a leaked handle is reported under the case that caused it.
        const int32_t before = nextHandle();
        EXPECT_FALSE(c.create());
        // Whatever handle the creator took is closed again.
        expectClosedSince(before);
        struct stat st;
        EXPECT_NE(::stat(c.path->c_str(), &st), 0);
        // An empty folder shows more than the missing target: no temporary file has been left
        // behind either.
        EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{});
    }

    // A failed build leaves an older profile at the target as it was.
    ASSERT_TRUE(in.create(target, 0, 4.2));
    // The bytes are kept for the comparison below. The profile is written only now because the
    // cases above need the target to be absent.
    const std::vector<uint8_t> old = fileBytes(target);
    // One failure in a tag step of the LUT creator and one in the header step of the matrix
    // creator, both aimed at the existing file.
    EXPECT_FALSE(lut(target, 17, 17, 5, 125, in.tone.data(), 100));
    EXPECT_FALSE(in.create(target, 0, 9.0));
    EXPECT_EQ(fileBytes(target), old);
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"device.icc"});
    // And a good build replaces it.
    ASSERT_TRUE(lut(target, 17, 17, 5, 125, nullptr, 0));
    // The matrix profile has given way to a LUT profile, so the bytes must differ; the single
    // folder entry shows that the new file took the old one's name.
    EXPECT_NE(fileBytes(target), old);
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"device.icc"});
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The finished file must be readable for everyone and writable for its owner alone, whatever
    // mode the temporary file began with.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}
