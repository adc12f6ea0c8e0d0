#include <filesystem>
#include <fstream>
#include <lcms2.h>
#include <unistd.h>

#include "CMMFixture.h"
#include "colorsync/ProfileRef.h"
#include "vora/ColorManagement.h"

namespace fs = std::filesystem;

using CMMDisplayProfile = CMMFixture;

namespace {

std::string appliedPath(const std::string& id)
{
    unsigned long n = 0;
    if (vora::CMMGetCurrentAppliedProfilePath(id, nullptr, &n) != vora::kErrorSuccess)
        return "(failed)";
    std::vector<char> buf(n);
    if (vora::CMMGetCurrentAppliedProfilePath(id, buf.data(), &n) != vora::kErrorSuccess)
        return "(failed)";
    return buf.data();
}

std::string patchPath(const std::string& tmp)
{
    return tmp + "/" + fs::read_symlink("/proc/self/exe").filename().string() + "_tmp";
}

} // namespace

TEST_F(CMMDisplayProfile, ApplyAndReadBackThroughBothInterfaces)
{
    std::string a = srgb("a.icc"), b = linear("b.icc");
    EXPECT_EQ(appliedPath("2"), "(failed)");
    ASSERT_EQ(vora::CMMApplyProfile("2", a.c_str()), vora::kErrorSuccess);
    EXPECT_EQ(appliedPath("2"), a);
    unsigned long small = a.size();
    std::vector<char> buf(a.size() + 1);
    EXPECT_EQ(vora::CMMGetCurrentAppliedProfilePath("2", buf.data(), &small), vora::kErrorGeneral);

    ASSERT_EQ(vora::CMMApplyProfileWithDeprecated("2", b.c_str()), vora::kErrorSuccess);
    EXPECT_EQ(appliedPath("2"), b);
    unsigned long n = 0;
    ASSERT_EQ(vora::CMMGetCurrentAppliedProfilePathWithDeprecated("2", nullptr, &n), vora::kErrorSuccess);
    EXPECT_EQ(n, b.size() + 1);
    std::vector<char> full(n);
    ASSERT_EQ(vora::CMMGetCurrentAppliedProfilePathWithDeprecated("2", full.data(), &n), vora::kErrorSuccess);
    EXPECT_EQ(std::string(full.data()), b);
    // The older interface copies what fits and ends it.
    char four[4];
    unsigned long four_n = 4;
    ASSERT_EQ(vora::CMMGetCurrentAppliedProfilePathWithDeprecated("2", four, &four_n), vora::kErrorSuccess);
    EXPECT_EQ(std::string(four), b.substr(0, 3));
    EXPECT_EQ(four_n, 4u);

    // A buffer without room for the terminator, or without a size, is refused.
    char one = 'x';
    unsigned long zero = 0;
    EXPECT_EQ(vora::CMMGetCurrentAppliedProfilePathWithDeprecated("2", &one, &zero), vora::kErrorGeneral);
    EXPECT_EQ(vora::CMMGetCurrentAppliedProfilePathWithDeprecated("2", &one, nullptr), vora::kErrorGeneral);
    EXPECT_EQ(one, 'x');

    EXPECT_EQ(vora::CMMApplyProfile("9", a.c_str()), vora::kErrorGeneral);
    EXPECT_EQ(vora::CMMApplyProfile("2", nullptr), vora::kErrorGeneral);
    EXPECT_EQ(vora::CMMApplyProfileWithDeprecated("2", dir_.file("missing.icc").c_str()), vora::kErrorGeneral);
    EXPECT_EQ(vora::CMMGetCurrentAppliedProfilePathWithDeprecated("1", nullptr, &n), vora::kErrorGeneral);
}

TEST_F(CMMDisplayProfile, ColorPatchProfileIsALinearCopyOfTheMainOneUntilRestored)
{
    std::string mainProfile = srgb("main.icc"), own = linear("own.icc");
    ASSERT_EQ(vora::CMMApplyProfile("1", mainProfile.c_str()), vora::kErrorSuccess);
    ASSERT_EQ(vora::CMMApplyProfile("2", own.c_str()), vora::kErrorSuccess);
    std::string tmp = patchPath(dir_.file("tmp"));

    ASSERT_EQ(vora::CMMInitProfileForColorPatch("2"), vora::kErrorSuccess);
    EXPECT_EQ(appliedPath("2"), tmp);
    EXPECT_EQ(appliedPath("1"), mainProfile);
    auto patch = twqz::colorsync::ProfileRef::open(tmp);
    ASSERT_TRUE(patch);
    auto vcgt = patch->rawTag(0x76636774u);
    ASSERT_EQ(vcgt.size(), 48u);
    EXPECT_EQ(vcgt[11], 1); // the formula form
    EXPECT_EQ(cmsGetColorSpace(patch->handle()), cmsSigRgbData);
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
    ASSERT_EQ(vora::CMMApplyProfile("1", mainProfile.c_str()), vora::kErrorSuccess);
    for (const char* id : {"1", "9"}) { // the main display, a display that is not there
        EXPECT_EQ(vora::CMMInitProfileForColorPatch(id), vora::kErrorSuccess);
        EXPECT_EQ(appliedPath("1"), mainProfile);
        EXPECT_FALSE(fs::exists(patchPath(dir_.file("tmp"))));
    }
    vora::CMMRestoreProfile();
    EXPECT_EQ(appliedPath("1"), mainProfile);
}

TEST_F(CMMDisplayProfile, WithoutItsOwnProfileTheDisplayKeepsThePatchProfile)
{
    std::string mainProfile = srgb("main.icc");
    ASSERT_EQ(vora::CMMApplyProfile("1", mainProfile.c_str()), vora::kErrorSuccess);
    std::string tmp = patchPath(dir_.file("tmp"));
    ASSERT_EQ(vora::CMMInitProfileForColorPatch("2"), vora::kErrorSuccess);
    EXPECT_EQ(appliedPath("2"), tmp);
    vora::CMMRestoreProfile();
    EXPECT_EQ(appliedPath("2"), tmp);
    EXPECT_TRUE(fs::exists(tmp));
}
