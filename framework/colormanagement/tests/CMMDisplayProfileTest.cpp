/*
 * Checks which profile a display reports after one is applied through the newer and the older
 * functions, and after the temporary patch profile is put in place and taken back. The tests run
 * in the fixture's private folders, with display 1 as the main one. appliedPath reads the result
 * back, and patchPath works out where the temporary profile is expected.
 */
#include <filesystem>
#include <fstream>
#include <lcms2.h>
#include <unistd.h>

#include "CMMFixture.h"
#include "colorsync/ProfileRef.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ColorManagement.h"

namespace fs = std::filesystem;

using CMMDisplayProfile = CMMFixture;

namespace {

std::string appliedPath(const std::string& id)
{
    unsigned long n = 0;
    // With a null buffer the call just reports the size needed, terminator included, so the second
    // call gets exactly enough room.
    if (vora::CMMGetCurrentAppliedProfilePath(id, nullptr, &n) != vora::kErrorSuccess)
        return "(failed)";
    std::vector<char> buf(n);
    if (vora::CMMGetCurrentAppliedProfilePath(id, buf.data(), &n) != vora::kErrorSuccess)
        return "(failed)";
    return buf.data();
}

std::string patchPath(const std::string& tmp)
{
    // The name comes from the running executable, so a binary called tests gives tmp/tests_tmp.
    return tmp + "/" + fs::read_symlink("/proc/self/exe").filename().string() + "_tmp";
}

} // namespace

TEST_F(CMMDisplayProfile, ApplyAndReadBackThroughBothInterfaces)
{
    std::string a = srgb("a.icc"), b = linear("b.icc");
    // Display 2 has no profile yet, and asking for one fails instead of giving an empty path.
    EXPECT_EQ(appliedPath("2"), "(failed)");
    ASSERT_CODE(vora::kErrorSuccess, vora::CMMApplyProfile("2", a.c_str()));
    EXPECT_EQ(appliedPath("2"), a);
    // One byte short, as the terminator has no place. This interface refuses where the older one
    // below cuts the path.
    unsigned long small = a.size();
    std::vector<char> buf(a.size() + 1);
    EXPECT_CODE(vora::kErrorGeneral, vora::CMMGetCurrentAppliedProfilePath("2", buf.data(), &small));

    ASSERT_CODE(vora::kErrorSuccess, vora::CMMApplyProfileWithDeprecated("2", b.c_str()));
    EXPECT_EQ(appliedPath("2"), b);
    unsigned long n = 0;
    ASSERT_CODE(vora::kErrorSuccess, vora::CMMGetCurrentAppliedProfilePathWithDeprecated("2", nullptr, &n));
    EXPECT_EQ(n, b.size() + 1);
    std::vector<char> full(n);
    ASSERT_CODE(vora::kErrorSuccess, vora::CMMGetCurrentAppliedProfilePathWithDeprecated("2", full.data(), &n));
    EXPECT_EQ(std::string(full.data()), b);
    // The older interface copies what fits and ends it.
    char four[4];
    // Three bytes hold characters and the fourth the terminator; the size comes back as 4, not as
    // the full length.
    unsigned long four_n = 4;
    ASSERT_CODE(vora::kErrorSuccess, vora::CMMGetCurrentAppliedProfilePathWithDeprecated("2", four, &four_n));
    EXPECT_EQ(std::string(four), b.substr(0, 3));
    EXPECT_EQ(four_n, 4u);

    // A buffer without room for the terminator, or without a size, is refused.
    char one = 'x';
    unsigned long zero = 0;
    EXPECT_CODE(vora::kErrorGeneral, vora::CMMGetCurrentAppliedProfilePathWithDeprecated("2", &one, &zero));
    EXPECT_CODE(vora::kErrorGeneral, vora::CMMGetCurrentAppliedProfilePathWithDeprecated("2", &one, nullptr));
    EXPECT_EQ(one, 'x');

    EXPECT_CODE(vora::kErrorGeneral, vora::CMMApplyProfile("9", a.c_str()));
    EXPECT_CODE(vora::kErrorGeneral, vora::CMMApplyProfile("2", nullptr));
    EXPECT_CODE(vora::kErrorGeneral, vora::CMMApplyProfileWithDeprecated("2", dir_.file("missing.icc").c_str()));
    // Display 1 was given no profile in this test, so even the size query fails.
    EXPECT_CODE(vora::kErrorGeneral, vora::CMMGetCurrentAppliedProfilePathWithDeprecated("1", nullptr, &n));
}

TEST_F(CMMDisplayProfile, ColorPatchProfileIsALinearCopyOfTheMainOneUntilRestored)
{
    std::string mainProfile = srgb("main.icc"), own = linear("own.icc");
    ASSERT_CODE(vora::kErrorSuccess, vora::CMMApplyProfile("1", mainProfile.c_str()));
    ASSERT_CODE(vora::kErrorSuccess, vora::CMMApplyProfile("2", own.c_str()));
    std::string tmp = patchPath(dir_.file("tmp"));

    ASSERT_CODE(vora::kErrorSuccess, vora::CMMInitProfileForColorPatch("2"));
    EXPECT_EQ(appliedPath("2"), tmp);
    EXPECT_EQ(appliedPath("1"), mainProfile);
    auto patch = twqz::colorsync::ProfileRef::open(tmp);
    ASSERT_TRUE(patch);
    auto vcgt = patch->rawTag(0x76636774u);
    // Signature, reserved field and form take 12 bytes, and nine 4-byte numbers (gamma, minimum
    // and maximum for each channel) take 36, which makes 48. The form is big-endian in bytes 8 to
    // 11, so its low byte is at 11.
    ASSERT_EQ(vcgt.size(), 48u);
    EXPECT_EQ(vcgt[11], 1); // the formula form
    EXPECT_EQ(cmsGetColorSpace(patch->handle()), cmsSigRgbData);
    // Lets go of the profile before the restore removes the file it was opened from.
    patch.reset();

    vora::CMMRestoreProfile();
    EXPECT_EQ(appliedPath("2"), own);
    EXPECT_FALSE(fs::exists(tmp));
    vora::CMMRestoreProfile(); // nothing left to undo
    EXPECT_EQ(appliedPath("2"), own);
}

TEST_F(CMMDisplayProfile, ColorPatchOnTheMainOrAMissingDisplayChangesNothing)
{
    std::string mainProfile = srgb("main.icc");
    ASSERT_CODE(vora::kErrorSuccess, vora::CMMApplyProfile("1", mainProfile.c_str()));
    for (const char* id : {"1", "9"}) { // the main display, a display that is not there
        // Success does not mean that a patch profile is in use: here the call succeeds and
        // installs nothing.
        EXPECT_CODE(vora::kErrorSuccess, vora::CMMInitProfileForColorPatch(id));
        EXPECT_EQ(appliedPath("1"), mainProfile);
        EXPECT_FALSE(fs::exists(patchPath(dir_.file("tmp"))));
    }
    vora::CMMRestoreProfile();
    EXPECT_EQ(appliedPath("1"), mainProfile);
}

TEST_F(CMMDisplayProfile, WithoutItsOwnProfileTheDisplayKeepsThePatchProfile)
{
    std::string mainProfile = srgb("main.icc");
    ASSERT_CODE(vora::kErrorSuccess, vora::CMMApplyProfile("1", mainProfile.c_str()));
    std::string tmp = patchPath(dir_.file("tmp"));
    // Display 2 was never given a profile, so the restore has nothing to go back to.
    ASSERT_CODE(vora::kErrorSuccess, vora::CMMInitProfileForColorPatch("2"));
    EXPECT_EQ(appliedPath("2"), tmp);
    vora::CMMRestoreProfile();
    EXPECT_EQ(appliedPath("2"), tmp);
    // The file has to stay, because the display's assignment still points at it.
    EXPECT_TRUE(fs::exists(tmp));
}
