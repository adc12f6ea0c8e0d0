// The RGB ideal-value commands: both routes over engine-made profiles, the chromatic adaptation, and bad profiles.
#include <gtest/gtest.h>

#include <dirent.h>
#include <lcms2.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestProfiles.h"
#include "ValidationWorld.h"
#include "huecalc/huecalc.h"
#include "profile/ProfileFolders.h"
#include "profilekit/ProfileKit.h"
#include "tests/FrameRecorder.h"
#include "utility/TWTransformRGB2XYZ.h"
#include "validation/FlexTWValidationCalcRGBPatchIdealValues.h"
#include "validation/FlexTWValidationCalcRGBPatchIdealValuesWithoutAppliedProfile.h"
#include "validation/IccProfGetCHAD.h"
#include "vora/FlexByteArray.h"

using validation_test::adapt;
using validation_test::d50;
using validation_test::ProfileSpec;
using validation_test::XYZ;

namespace {

const XYZ kWhite = {95.0, 100.0, 108.0}; // the request's white

void writeXYZ(vora::FlexByteArray& b, const XYZ& v)
{
    for (double x : v)
        b.writeDouble(x, 6);
}

// The count goes first, then three reals a patch; an empty list is written as a bare 0.
void writePatches(vora::FlexByteArray& b, const std::vector<XYZ>& patches)
{
    b.writeInt(static_cast<int32_t>(patches.size()));
    for (const XYZ& p : patches)
        writeXYZ(b, p);
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<unsigned char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder that does not exist gives an empty list, so a check for leftovers also holds when the
// folder was never made.
std::vector<std::string> entriesOf(const std::string& folder)
{
    std::vector<std::string> out;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                out.push_back(e->d_name);
        closedir(d);
    }
    return out;
}

// Per patch: X, Y, Z, L*, a*, b*.
using Row = std::array<double, 6>;

} // namespace

// Fixture that writes profiles, sends requests to the two handlers and decodes the recorded reply.
// The expected values are worked out here by toneRoute and transformRoute from the profile's
// specification, apart from the handlers' own arithmetic.
class IdealValues : public ValidationWorld {
protected:
    IdealValues() : tmp_(dir_.path() + "/tmp") {}

    // A failed write marks the test as failed but still returns the path, so the test carries on.
    std::string profile(const std::string& name, const ProfileSpec& spec)
    {
        const std::string path = dir_.path() + "/icc/" + name;
        EXPECT_TRUE(validation_test::writeProfile(path, spec));
        return path;
    }

    // The reply's rows; fails the test when there is not exactly one reply of the right name.
    std::vector<Row> reply(size_t expected)
    {
        std::vector<Row> rows;
        const auto messages = FrameRecorder::messages();
        EXPECT_EQ(messages.size(), 1u);
        // Without this return the code below would index an empty list; callers assert the number
        // of rows before they use them.
        if (messages.size() != 1u)
            return rows;
        EXPECT_EQ(messages[0].name, "ReturnFlexTWValidationCalcRGBPatchIdealValues");
        EXPECT_EQ(messages[0].mediator, kMediator);
        vora::FlexByteArray b(messages[0].bytes.data(), static_cast<unsigned>(messages[0].bytes.size()));
        EXPECT_EQ(b.readInt(), static_cast<int32_t>(expected));
        // Runs over the expected number, not the one in the reply, so a reply with too few rows
        // shows up as a short read below.
        for (size_t i = 0; i < expected; ++i) {
            Row r{};
            for (double& v : r)
                v = b.readDouble();
            rows.push_back(r);
        }
        EXPECT_FALSE(b.shortRead());
        // Together with the short-read check this pins the exact length: six reals a patch and
        // nothing after them.
        EXPECT_EQ(b.bytesAvailable(), 0u);
        return rows;
    }

    template <class Handler>
    void run(const vora::FlexByteArray& args)
    {
        // Cleared first, so that reply() sees only what this request sent.
        FrameRecorder::clear();
        Handler handler;
        // The handlers return false for answered and refused requests alike; only the recorded
        // messages tell the two apart.
        EXPECT_FALSE(handler(kMediator, args.data(), args.size()));
    }

    // Sends the request that names a display instead of a profile: white, serial, screen, route
    // flag and patches. The defaults name the display whose profile the tests set.
    void applied(const std::vector<XYZ>& patches, bool transform, const std::string& serial = kS,
                 const std::string& screen = "2")
    {
        vora::FlexByteArray b;
        writeXYZ(b, kWhite);
        b.writeString(serial);
        b.writeString(screen);
        b.writeBool(transform);
        writePatches(b, patches);
        run<FlexTWValidationCalcRGBPatchIdealValues>(b);
    }
    void byPath(const std::string& path, const std::vector<XYZ>& patches)
    {
        vora::FlexByteArray b;
        writeXYZ(b, kWhite);
        // True announces a path; described() writes false here and sends the profile's bytes
        // instead.
        b.writeBool(true);
        b.writeString(path);
        writePatches(b, patches);
        run<FlexTWValidationCalcRGBPatchIdealValuesWithoutAppliedProfile>(b);
    }
    // A description that carries the profile's bytes, under a name of the user's folder.
    static vora::FlexByteArray described(const std::vector<unsigned char>& bytes, const std::string& name, bool apply,
                                         const std::vector<XYZ>& patches)
    {
        vora::FlexByteArray b;
        writeXYZ(b, kWhite);
        b.writeBool(false);
        b.writeInt(1);
        // The length has to precede the bytes, as the strings after them can only be found by
        // skipping exactly that many.
        b.writeInt(static_cast<int32_t>(bytes.size()));
        b.writeBytes(bytes.data(), static_cast<unsigned>(bytes.size()));
        b.writeString(name);
        b.writeString(kS);
        b.writeString("2");
        b.writeInt(apply ? 1 : 0);
        writePatches(b, patches);
        return b;
    }

    // What the tone-curve route must give: s * sum of t_i * primary_i, the primaries being the stored
    // colorants adapted back to the native white and scaled by the luminance.
    static XYZ toneRoute(const std::string& path, const ProfileSpec& spec, const XYZ& rgb)
    {
        const auto stored = validation_test::storedColorants(path);
        // Just one of the two factors differs from 1. A luminance of 160 gives scale 160 and s 1;
        // without a luminance, scale is 1 and s is the Y of the request's white, 100.
        const double scale = spec.luminance > 0 ? spec.luminance : 1.0;
        const double s = spec.luminance > 0 ? 1.0 : kWhite[1];
        XYZ out{0, 0, 0};
        for (size_t c = 0; c < 3; ++c) {
            // Stored colorants are relative to D50, so they are adapted back to the profile's own
            // white before they are summed.
            const XYZ primary = adapt(stored[c], d50(), spec.white);
            // The tone curve as a plain power: a drive of 0.5 with gamma 2.2 gives about 0.218.
            const double t = std::pow(rgb[c], spec.gamma[c]);
            for (size_t k = 0; k < 3; ++k)
                out[k] += s * t * primary[k] * scale;
        }
        return out;
    }
    // The transform route: L * CHAD^-1 * (the engine's XYZ of the patch).
    static XYZ transformRoute(const std::string& path, const ProfileSpec& spec, const XYZ& rgb)
    {
        colour in{}, out{};
        in.red = rgb[0];
        in.green = rgb[1];
        in.blue = rgb[2];
        // The expected value uses the program's own RGB to XYZ transform, so comparisons against
        // it test the adaptation and scaling around that transform, not the transform itself.
        EXPECT_TRUE(TW_TransformConvertRGB2XYZ(path.c_str(), &in, &out, 1));
        const XYZ back = adapt({out.X, out.Y, out.Z}, d50(), spec.white);
        // The fallback is the same as on the tone-curve route: the Y of the request's white, 100.
        const double L = spec.luminance > 0 ? spec.luminance : kWhite[1];
        return {L * back[0], L * back[1], L * back[2]};
    }
    static void expectRow(const Row& row, const XYZ& want)
    {
        // The tolerance is relative with a floor: a value of 160 may be off by 0.032, while values
        // below 1 may be off by 0.0002.
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(row[k], want[k], 2e-4 * std::max(1.0, std::fabs(want[k]))) << "component " << k;
        colour c{}, w{};
        c.X = want[0];
        c.Y = want[1];
        c.Z = want[2];
        // L*a*b* is taken against the white sent in the request, not the profile's white.
        w.X = kWhite[0];
        w.Y = kWhite[1];
        w.Z = kWhite[2];
        // ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(Colour_XYZ2Lab(&c, w), 0);
        EXPECT_NEAR(row[3], c.L, 1e-2);
        EXPECT_NEAR(row[4], c.a, 1e-2);
        EXPECT_NEAR(row[5], c.b, 1e-2);
    }

    std::string tmp_;
    // White, one full primary, a grey, a mixed colour and a single partly driven channel, so that
    // both the curves and the sum of channels matter.
    const std::vector<XYZ> patches_ = {{1, 1, 1}, {1, 0, 0}, {0.5, 0.5, 0.5}, {0.2, 0.7, 0.4}, {0, 0, 0.9}};
};

// Crosses luminance and adaptation tag, present or absent, and runs three requests on each
// profile: tone curves, transform and path. Taking the tag away must not change the result, since
// the expected values depend on the white alone.
TEST_F(IdealValues, BothRoutesFollowTheProfileWithAndWithoutLuminanceAndAdaptationTag)
{
    struct Case {
        double luminance;
        bool chad;
    } cases[] = {{0, true}, {160, true}, {0, false}, {160, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.luminance) + (c.chad ? " with chad" : " without chad"));
        ProfileSpec spec;
        spec.luminance = c.luminance;
        spec.chad = c.chad;
        // Different exponents make a mix-up of the channels' curves visible.
        spec.gamma = {2.2, 1.8, 2.4};
        const std::string path = profile("route.icc", spec);
        setAppliedProfile(path);

        for (bool transform : {false, true}) {
            SCOPED_TRACE(transform ? "transform" : "tone curves");
            applied(patches_, transform);
            const auto rows = reply(patches_.size());
            // Stops before the loop would index rows that are not there.
            ASSERT_EQ(rows.size(), patches_.size());
            for (size_t i = 0; i < patches_.size(); ++i) {
                SCOPED_TRACE(i);
                expectRow(rows[i],
                          transform ? transformRoute(path, spec, patches_[i]) : toneRoute(path, spec, patches_[i]));
            }
        }
        // A path from the front end always takes the transform route.
        byPath(path, patches_);
        const auto rows = reply(patches_.size());
        ASSERT_EQ(rows.size(), patches_.size());
        for (size_t i = 0; i < patches_.size(); ++i)
            expectRow(rows[i], transformRoute(path, spec, patches_[i]));
    }
}

// At full drive each curve gives 1 whatever its gamma, so the result depends on the colorants, the
// adaptation and the luminance alone.
TEST_F(IdealValues, FullDriveOnTheToneCurvesIsTheSumOfThePrimaries)
{
    ProfileSpec spec;
    spec.luminance = 160;
    const std::string path = profile("sum.icc", spec);
    setAppliedProfile(path);
    applied({{1, 1, 1}}, false);
    const auto rows = reply(1);
    ASSERT_EQ(rows.size(), 1u);
    // The primaries add up to the native white at the profile's luminance.
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(rows[0][k], 160 * spec.white[k], 0.05) << k;
}

// Each case breaks one key or both. A known serial wins with an unknown screen, an unknown serial
// falls back to the screen, and when both are unknown the reply still has its row, filled with
// zeros.
TEST_F(IdealValues, TheAppliedProfileIsFoundBySerialElseByScreen)
{
    ProfileSpec spec;
    spec.luminance = 160;
    const std::string path = profile("applied.icc", spec);
    setAppliedProfile(path);
    const XYZ want = toneRoute(path, spec, {1, 0, 0});
    struct Case {
        const char* serial;
        const char* screen;
        bool found;
    } cases[] = {{kS, "nowhere", true}, {"99999999", "2", true}, {"99999999", "nowhere", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.serial) + " " + c.screen);
        applied({{1, 0, 0}}, false, c.serial, c.screen);
        const auto rows = reply(1);
        ASSERT_EQ(rows.size(), 1u);
        if (c.found)
            expectRow(rows[0], want);
        else
            EXPECT_EQ(rows[0], (Row{0, 0, 0, 0, 0, 0}));
    }
}

// An empty list is a valid request on both handlers: reply(0) demands one message whose count is 0
// with no bytes after it.
TEST_F(IdealValues, NoPatchesReplyTheCountAlone)
{
    ProfileSpec spec;
    setAppliedProfile(profile("none.icc", spec));
    applied({}, true);
    EXPECT_TRUE(reply(0).empty());
    byPath(dir_.path() + "/icc/none.icc", {});
    EXPECT_TRUE(reply(0).empty());
}

// A profile that cannot be read does not silence the reply: two patches still give two rows, with
// L*a*b* zero as well as XYZ.
TEST_F(IdealValues, APathThatIsNoProfileGivesZerosInTheReplysLayout)
{
    const std::string text = dir_.path() + "/icc/text.icc";
    // 300 bytes are more than the 128-byte ICC header, so the size alone does not give this file
    // away.
    std::ofstream(text) << std::string(300, 'x');
    const std::string shortFile = dir_.path() + "/icc/short.icc";
    {
        const auto bytes = fileBytes(profile("whole.icc", ProfileSpec{}));
        // 100 bytes of a real profile end inside its 128-byte header.
        std::ofstream(shortFile, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 100);
    }
    const std::string empty = dir_.path() + "/icc/empty.icc";
    // Opening the stream is enough to create the empty file.
    std::ofstream{empty};
    const std::string folder = dir_.path() + "/icc/folder.icc";
    ::mkdir(folder.c_str(), 0755);
    // /dev/zero never reaches an end, so a handler that read it whole would not return; /dev/null
    // ends at once.
    const char* const paths[] = {"", "/nonexistent/x.icc", "/dev/zero", "/dev/null"};
    std::vector<std::string> all(std::begin(paths), std::end(paths));
    for (const std::string& p : {text, shortFile, empty, folder})
        all.push_back(p);
    for (const std::string& path : all) {
        SCOPED_TRACE(path);
        byPath(path, {{1, 1, 1}, {0.5, 0.5, 0.5}});
        const auto rows = reply(2);
        ASSERT_EQ(rows.size(), 2u);
        for (const Row& r : rows)
            EXPECT_EQ(r, (Row{0, 0, 0, 0, 0, 0}));
    }
}

// Sends a profile's bytes under a name that is taken and one that is free, each with the apply
// flag off and on. The values must match the source profile while the user's folder, the temporary
// folder and the display's profile stay as they were.
TEST_F(IdealValues, ADescribedProfileIsReadFromAPrivateFileThatIsAlwaysRemoved)
{
    ProfileSpec spec;
    spec.luminance = 120;
    const std::string source = profile("described.icc", spec);
    const auto bytes = fileBytes(source);
    // A profile of the user's under the description's name: it must stay as it is.
    const std::string users = ProfileFolders::writablePath("Users Display.icc");
    // Checked before the write below, so the test can only create this file inside its own
    // directory.
    ASSERT_EQ(users, dir_.path() + "/usericc/Users Display.icc");
    // Only the path is worked out; the file is never created, so finding it later would mean a
    // handler wrote it.
    const std::string fresh = ProfileFolders::writablePath("Fresh Name.icc");
    {
        std::ofstream out(users, std::ios::binary);
        out << "the user's own profile";
    }
    for (const char* name : {"Users Display.icc", "Fresh Name.icc"}) {
        for (bool apply : {false, true}) {
            SCOPED_TRACE(std::string(name) + (apply ? " apply" : ""));
            run<FlexTWValidationCalcRGBPatchIdealValuesWithoutAppliedProfile>(described(bytes, name, apply, patches_));
            const auto rows = reply(patches_.size());
            ASSERT_EQ(rows.size(), patches_.size());
            // Requests with embedded bytes are expected to follow the tone curves, unlike those
            // with a path.
            for (size_t i = 0; i < patches_.size(); ++i)
                expectRow(rows[i], toneRoute(source, spec, patches_[i]));

            const auto kept = fileBytes(users);
            // Compared by content, as a file overwritten in place would still exist.
            EXPECT_EQ(std::string(kept.begin(), kept.end()), "the user's own profile");
            struct stat info {};
            // A nonzero result from stat means there is no such file.
            EXPECT_NE(::stat(fresh.c_str(), &info), 0) << "nothing is left under the description's name";
            EXPECT_TRUE(entriesOf(tmp_).empty()) << "the private file is gone";
            EXPECT_EQ(profileOf("2"), ownProfile_) << "a profile read for its values is never applied";
        }
    }
}

// A request that is cut, or whose count does not match its bytes, must send no message, unlike an
// unreadable profile, which is answered with zeros.
TEST_F(IdealValues, TruncatedRequestsRunNothing)
{
    ProfileSpec spec;
    const std::string path = profile("cut.icc", spec);
    setAppliedProfile(path);
    vora::FlexByteArray whole;
    writeXYZ(whole, kWhite);
    whole.writeString(kS);
    whole.writeString("2");
    whole.writeBool(false);
    writePatches(whole, {{1, 1, 1}, {0.5, 0.5, 0.5}});
    // With 8-byte reals the white takes 24 bytes: 10 ends inside it, 30 just behind it, and the
    // last two cuts land in the final real of the last patch.
    for (unsigned cut :
         {0u, 10u, 30u, static_cast<unsigned>(whole.size()) - 4u, static_cast<unsigned>(whole.size()) - 1u}) {
        SCOPED_TRACE(cut);
        FrameRecorder::clear();
        FlexTWValidationCalcRGBPatchIdealValues handler;
        EXPECT_FALSE(handler(kMediator, whole.data(), cut));
        EXPECT_TRUE(FrameRecorder::messages().empty());
    }
    // A count beyond the bytes that follow, and a negative one.
    for (int32_t count : {1000000, -1}) {
        SCOPED_TRACE(count);
        vora::FlexByteArray b;
        writeXYZ(b, kWhite);
        b.writeBool(true);
        b.writeString(path);
        b.writeInt(count);
        writeXYZ(b, {1, 1, 1});
        run<FlexTWValidationCalcRGBPatchIdealValuesWithoutAppliedProfile>(b);
        EXPECT_TRUE(FrameRecorder::messages().empty());
    }
    // A cut description leaves no file behind either.
    const auto cutDescription = described(fileBytes(path), "Cut.icc", false, {{1, 1, 1}});
    FrameRecorder::clear();
    FlexTWValidationCalcRGBPatchIdealValuesWithoutAppliedProfile handler;
    // The one patch takes 24 bytes, so a cut of 30 removes it and a little more, while the
    // profile's bytes further ahead are still complete in the request.
    EXPECT_FALSE(handler(kMediator, cutDescription.data(), cutDescription.size() - 30));
    EXPECT_TRUE(FrameRecorder::messages().empty());
    EXPECT_TRUE(entriesOf(tmp_).empty());
}

// Tests the adaptation matrix read straight from a profile, without a handler or a reply in
// between.
class ProfileAdaptation : public IdealValues {
protected:
    // The result code goes out through the pointer, so the handle is closed before the test
    // asserts on it and a failed assertion cannot leave it open.
    matrixtmp<double> chadOf(const std::string& path, int32_t* result)
    {
        int32_t handle = 0;
        EXPECT_EQ(IccProfOpen(path.c_str(), &handle), IccProfErrNone);
        matrixtmp<double> m(3, 3);
        *result = IccProf_GetCHAD(handle, &m);
        IccProfClose(handle);
        return m;
    }
    static XYZ apply(const matrixtmp<double>& m, const XYZ& v)
    {
        // The vector is multiplied from the right as a 3 by 1 column.
        XYZ out{};
        (m * matrixtmp<double>(v.data(), 3, 1)).copyToArray(out.data(), 3);
        return out;
    }
};

TEST_F(ProfileAdaptation, WithoutATagItIsBradfordFromTheMediaWhiteToD50)
{
    // Close to daylight D65, incandescent illuminant A, and D50 itself, where nothing is left to
    // adapt.
    const XYZ whites[] = {{0.9505, 1.0, 1.089}, {1.0985, 1.0, 0.3558}, d50()};
    // The three samples are linearly independent, so agreement on them fixes the whole matrix, not
    // just one direction.
    const XYZ samples[] = {{0.4, 0.3, 0.2}, {0.1, 0.8, 0.05}, {0.9, 1.0, 1.1}};
    for (const XYZ& w : whites) {
        SCOPED_TRACE(w[0]);
        ProfileSpec spec;
        spec.white = w;
        // Without the tag the matrix has to be derived from the media white.
        spec.chad = false;
        int32_t result = -1;
        const matrixtmp<double> m = chadOf(profile("bradford.icc", spec), &result);
        ASSERT_EQ(result, 0);
        for (const XYZ& v : samples) {
            const XYZ got = apply(m, v);
            const XYZ want = adapt(v, w, d50());
            for (size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(got[k], want[k], 1e-4) << k;
        }
    }
    // A D50 media white adapts nothing.
    ProfileSpec spec;
    spec.white = d50();
    spec.chad = false;
    int32_t result = -1;
    double m[9];
    chadOf(profile("d50.icc", spec), &result).copyToArray(m, 9);
    ASSERT_EQ(result, 0);
    // Entries 0, 4 and 8 of the nine are the diagonal, where i % 4 is 0, so this compares with the
    // identity.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i], i % 4 == 0 ? 1.0 : 0.0, 1e-4) << i;
}

TEST_F(ProfileAdaptation, ATagIsTakenAsItStands)
{
    ProfileSpec spec;
    const std::string path = profile("tagged.icc", spec);
    int32_t result = -1;
    const matrixtmp<double> m = chadOf(path, &result);
    ASSERT_EQ(result, 0);
    // The engine wrote the tag as Bradford from the native white to D50.
    const XYZ v = {0.3, 0.5, 0.7};
    const XYZ got = apply(m, v);
    // The tag holds the same Bradford adaptation that is computed here, so reading it unchanged
    // must give equal results.
    const XYZ want = adapt(v, spec.white, d50());
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], want[k], 1e-4) << k;
}

// Bad output matrices give the fixed code 1; a profile that offers nothing to derive a matrix from
// gives some other nonzero code or the same, and the test asks only that it is not 0.
TEST_F(ProfileAdaptation, AMissingOrTooSmallMatrixAndAProfileWithoutWhiteAreRefused)
{
    const std::string path = profile("refused.icc", ProfileSpec{});
    int32_t handle = 0;
    ASSERT_EQ(IccProfOpen(path.c_str(), &handle), IccProfErrNone);
    EXPECT_EQ(IccProf_GetCHAD(handle, nullptr), 1);
    matrixtmp<double> small(2, 2);
    // The profile itself is readable here, so the refusal comes from the 2 by 2 size alone.
    EXPECT_EQ(IccProf_GetCHAD(handle, &small), 1);
    IccProfClose(handle);

    // Neither tag nor media white: the library's code, the matrix as it was.
    cmsHPROFILE p = cmsOpenProfileFromFile(path.c_str(), "r");
    ASSERT_NE(p, nullptr);
    // Writing a null tag deletes it in Little CMS. The change stays in memory until it is saved
    // under another name, so the source file keeps both tags.
    cmsWriteTag(p, cmsSigChromaticAdaptationTag, nullptr);
    cmsWriteTag(p, cmsSigMediaWhitePointTag, nullptr);
    const std::string bare = dir_.path() + "/icc/bare.icc";
    ASSERT_TRUE(cmsSaveProfileToFile(p, bare.c_str()));
    cmsCloseProfile(p);
    // The earlier handle was closed above, so the variable can be used again.
    ASSERT_EQ(IccProfOpen(bare.c_str(), &handle), IccProfErrNone);
    // Sevens are no plausible adaptation, so a write to the matrix on the failing path would show
    // in the comparison below.
    const double seven[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    matrixtmp<double> m(seven, 3, 3);
    EXPECT_NE(IccProf_GetCHAD(handle, &m), 0);
    EXPECT_TRUE(m == matrixtmp<double>(seven, 3, 3));
    IccProfClose(handle);
}
