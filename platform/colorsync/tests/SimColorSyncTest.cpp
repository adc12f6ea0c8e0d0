/*
 * Drives SimColorSync through device dictionaries, the older per-display calls, profile listing,
 * colour worlds and the vcgt tag, with real profile files in a temporary folder. The fixture
 * points the simulated world and the three profile folders at that folder, so a test starts
 * without assignments. Tests write a profile, assign or open it, then read it back through another
 * call, a reopened file or a second SimColorSync object, which shows that the state lives outside
 * the object.
 */
#include <gtest/gtest.h>

#include <lcms2.h>

#include <filesystem>
#include <fstream>

#include "TestProfiles.h"
#include "colorsync/SimColorSync.h"
#include "testworld/TestWorld.h"
#include "twqz_test/TempDir.h"

using namespace twqz::colorsync;

namespace {

// Members are built in the order declared: sim_ takes its path from dir_, so dir_ must stay first.
// It is then also destroyed last, after the objects that work in its folder.
class ColorSyncSim : public ::testing::Test {
protected:
    ColorSyncSim()
    {
        // colorsync_ is already constructed when this body runs, so the tests rely on the folder
        // variables being looked up later than its constructor.
        sim_.useFresh();
        // Named only: the store makes its folders itself.
        sim_.setEnvs({{"TWQZ_COLORSYNC_DIR", dir_.file("cs")},
                      {"TWQZ_USER_ICC_DIR", dir_.file("user-icc")},
                      {"TWQZ_COMMON_ICC_DIR", dir_.file("system-icc")}});
    }

    // Writes an sRGB profile under the given name and returns its full path, the form in which
    // assignments are compared below.
    std::string profile(const std::string& name)
    {
        std::string p = dir_.file(name);
        twqz_test_icc::writeSRGB(p);
        return p;
    }

    twqz_test::TempDir dir_;
    twqz_test::TestWorld sim_{dir_.path()};
    SimColorSync colorsync_;
};

// Throws with the key's name when the entry is absent or of another kind, which ends the test
// before a bad pointer is followed. The reference points into the dictionary passed in, so that
// one must stay alive while the result is used.
const Dictionary& nested(const Dictionary& d, const char* key)
{
    auto it = d.find(key);
    if (it == d.end() || it->second.kind != DictValue::Kind::Dict)
        throw std::runtime_error(std::string("no dictionary under ") + key);
    return *it->second.nested;
}

} // namespace

// Walks one display through its states in order: no profile, factory profile, custom entry under
// another id, custom default. Each step builds on the assignments left by the one before.
TEST_F(ColorSyncSim, DeviceInfoHasFactoryProfilesAndCustomOnesOnceSet)
{
    EXPECT_FALSE(colorsync_.displayUUID(9));
    auto uuid = colorsync_.displayUUID(2);
    ASSERT_TRUE(uuid);
    EXPECT_NE(*uuid, *colorsync_.displayUUID(1));

    auto info = colorsync_.copyDeviceInfo(*uuid);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->count(kColorSyncCustomProfiles), 0u);
    const Dictionary& factory = nested(*info, kColorSyncFactoryProfiles);
    ASSERT_EQ(factory.at(kColorSyncDeviceDefaultProfileID).kind, DictValue::Kind::Text);
    EXPECT_FALSE(SimColorSync::profileInEffect(*info)); // no factory profile yet

    std::string a = profile("a.icc"), b = profile("b.icc");
    colorsync_.setFactoryProfile(2, a);
    EXPECT_EQ(SimColorSync::profileInEffect(*colorsync_.copyDeviceInfo(*uuid)), a);

    // A custom dictionary without the default id hides the factory profile.
    ASSERT_TRUE(colorsync_.setCustomProfiles(*uuid, {{"7", DictValue::url(b)}}));
    // Replaces the dictionary that the factory reference was taken from; that reference is not
    // used past this point.
    info = colorsync_.copyDeviceInfo(*uuid);
    EXPECT_EQ(nested(*info, kColorSyncCustomProfiles).at("7").textOrPath, b);
    EXPECT_FALSE(SimColorSync::profileInEffect(*info));

    ASSERT_TRUE(colorsync_.setCustomProfiles(*uuid, {{kColorSyncDeviceDefaultProfileID, DictValue::url(b)}}));
    // Another process (a fresh object) reads the same assignment.
    EXPECT_EQ(SimColorSync::profileInEffect(*SimColorSync().copyDeviceInfo(*uuid)), b);
    // The assignment belongs to display 2 alone: display 1 still has no profile in effect.
    EXPECT_FALSE(SimColorSync::profileInEffect(*colorsync_.copyDeviceInfo(*colorsync_.displayUUID(1))));

    // Three refusals: a default entry given as text instead of a URL, a path with a line break in
    // it, and a device id that belongs to no display.
    EXPECT_FALSE(colorsync_.setCustomProfiles(*uuid, {{kColorSyncDeviceDefaultProfileID, DictValue::text(a)}}));
    EXPECT_FALSE(colorsync_.setCustomProfiles(*uuid, {{kColorSyncDeviceDefaultProfileID, DictValue::url("x\ny")}}));
    EXPECT_FALSE(colorsync_.setCustomProfiles("5A4D0000-0000-4000-8000-000000000009", {}));
}

// A profile set through the object-based call must come back as a path location, equal to the file
// it was opened from. A missing file gives no profile, and display 9 cannot be assigned one.
TEST_F(ColorSyncSim, OlderInterfaceAssignsAndReadsTheSameProfile)
{
    EXPECT_FALSE(colorsync_.displayProfile(1));
    std::string a = profile("a.icc");
    auto ref = ProfileRef::open(a);
    ASSERT_TRUE(ref);
    EXPECT_FALSE(ProfileRef::open(dir_.file("missing.icc")));
    ASSERT_TRUE(colorsync_.setDisplayProfile(1, *ref));
    auto back = colorsync_.displayProfile(1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->location().kind, ProfileLocation::Kind::Path);
    EXPECT_EQ(back->location().path, a);
    EXPECT_FALSE(colorsync_.setDisplayProfile(9, *ref));
}

TEST_F(ColorSyncSim, ListsProfilesOfBothFoldersUserFirst)
{
    std::string user = colorsync_.userProfileFolder();
    EXPECT_EQ(user, dir_.file("user-icc"));
    // The system folder is made by hand here. The user folder is not, so the writes below count on
    // it existing once userProfileFolder() has answered.
    std::filesystem::create_directories(dir_.file("system-icc/sub"));
    twqz_test_icc::writeSRGB(user + "/b.icc");
    // Written after b.icc but expected before it, so the order is by name and not by time of
    // writing; the .icm extension counts too.
    twqz_test_icc::writeSRGB(user + "/a.icm");
    twqz_test_icc::writeSRGB(dir_.file("system-icc/sub/c.icc"));
    // Has the right extension but no profile inside, and must be left out of the three expected
    // entries. The temporary stream closes at the end of the statement, before the listing.
    std::ofstream(user + "/notes.icc") << "not a profile, just text long enough to have a header of forty bytes";
    auto list = colorsync_.profiles();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].path, user + "/a.icm");
    EXPECT_EQ(list[1].path, user + "/b.icc");
    EXPECT_EQ(list[2].path, dir_.file("system-icc/sub/c.icc"));
    EXPECT_EQ(colorsync_.modules(), std::vector<std::uint32_t>{0x6C636D73u});
}

TEST_F(ColorSyncSim, TransformsGiveTheSRGBCurve)
{
    std::string srgb = profile("srgb.icc"), lin = dir_.file("linear.icc");
    twqz_test_icc::writeLinearSRGB(lin);
    auto s = ProfileRef::open(srgb), l = ProfileRef::open(lin);
    auto world =
        colorsync_.concatenate(0, {{0, TransformTag::DeviceToPCS, s.get()}, {0, TransformTag::PCSToDevice, l.get()}});
    ASSERT_TRUE(world);
    // Two colours in one buffer. 32767 / 65535 is 0.5, and ((0.5 + 0.055) / 1.055) ^ 2.4 is
    // 0.2140, the value expected for linear light.
    std::uint16_t rgb[6] = {32767, 65535, 0, 0, 0, 0};
    ASSERT_TRUE(world->matchRGB16(rgb, 2));
    EXPECT_NEAR(rgb[0] / 65535.0, 0.2140, 0.002); // sRGB 0.5 in linear light
    EXPECT_NEAR(rgb[1] / 65535.0, 1.0, 0.002);
    EXPECT_NEAR(rgb[2] / 65535.0, 0.0, 0.002);

    // Through a proof profile used PCS to PCS the same colours come out.
    auto proofed = colorsync_.concatenate(0, {{1, TransformTag::DeviceToPCS, s.get()},
                                              {1, TransformTag::PCSToPCS, s.get()},
                                              {1, TransformTag::PCSToDevice, l.get()}});
    ASSERT_TRUE(proofed);
    std::uint16_t p[3] = {32767, 65535, 0};
    ASSERT_TRUE(proofed->matchRGB16(p, 1));
    EXPECT_NEAR(p[0] / 65535.0, 0.2140, 0.003);

    // Two sets that make no world: one whose second entry has no profile, and one with a single
    // entry.
    EXPECT_FALSE(
        colorsync_.concatenate(0, {{0, TransformTag::DeviceToPCS, s.get()}, {0, TransformTag::PCSToDevice, nullptr}}));
    EXPECT_FALSE(colorsync_.concatenate(0, {{0, TransformTag::DeviceToPCS, s.get()}}));
}

// Header and type take 12 bytes and each of three channels takes another 12, so the tag is 12 + 3
// * 12 = 48 bytes. Default arguments must come out as 1, 0, 1 per channel.
TEST_F(ColorSyncSim, VcgtFormulaIsWrittenAsFortyEightBytes)
{
    std::string path = profile("patch.icc");
    auto ref = ProfileRef::open(path);
    ASSERT_TRUE(ref->setVideoCardGammaFormula({}, {}, {}));
    ASSERT_TRUE(ref->update());
    // Opened anew so that the bytes come from the saved file and not from the object that set
    // them.
    auto again = ProfileRef::open(path);
    auto tag = again->rawTag(0x76636774u); // 'vcgt'
    // Big-endian 16.16 fixed-point numbers: 00 01 00 00 is 1.0.
    const std::uint8_t one[4] = {0, 1, 0, 0}, zero[4] = {0, 0, 0, 0};
    std::vector<std::uint8_t> want = {'v', 'c', 'g', 't', 0, 0, 0, 0, 0, 0, 0, 1};
    for (int ch = 0; ch < 3; ++ch) {
        want.insert(want.end(), one, one + 4);
        want.insert(want.end(), zero, zero + 4);
        want.insert(want.end(), one, one + 4);
    }
    EXPECT_EQ(tag, want);
    EXPECT_EQ(cmsGetColorSpace(again->handle()), cmsSigRgbData); // the rest of the profile survived
    // A channel whose first value is 0.0 is refused.
    EXPECT_FALSE(ref->setVideoCardGammaFormula({0.0, 0.0, 1.0}, {}, {}));
}
