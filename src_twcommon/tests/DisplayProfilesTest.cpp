// Applying and reading a display's profile through the built helper tool and in process, re-saving profiles, screen
// sizes.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <string>
#include <vector>

#include "IccCheck.h"
#include "ProfileFiles.h"
#include "displays/SimDisplayService.h"
#include "ovframe/OVFrame.h"
#include "profilekit/ProfileKit.h"
#include "testworld/SimWorld.h"
#include "twcommon/DisplayProfiles.h"
#include "twcommon/MonitorResolution.h"
#include "twcommon/ProfileCreation.h"
#include "twqz_test/TempDir.h"
#include "vora/ScreenManager.h"

namespace {

using twcommon_test::mlucLanguages;
using twcommon_test::OpenedProfile;

// A tag signature is four ASCII characters in one number, here dscm.
const cmsTagSignature kDscm = static_cast<cmsTagSignature>(0x6473636D);

// Gives each test a simulated set of monitors and its own folders for profiles and display
// assignments. The display service and the ScreenManager are shared by the whole process, so each
// test installs and detects them again.
class DisplayProfiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        twqz_test::WorldBuilder b = twqz_test::WorldBuilder::standard();
        // Short serial for ScreenSizeMatchesAZeroPaddedSerial, which looks it up as "00001234".
        b.monitorOf("20000001").set("serial", "1234");
        sim.install(b);
        icc = sim.setFolder("TWQZ_USER_ICC_DIR", "icc");
        // The display assignments are per user: kept in the private folder, never in the real home.
        sim.setFolders({{"TWQZ_HOME", "home"},
                        {"HOME", "home"},
                        {"TWQZ_COLORSYNC_DIR", "colorsync"},
                        {"XDG_CONFIG_HOME", "config"},
                        {"XDG_DATA_HOME", "data"}});
        // Has to follow the installation of the simulated world, or the manager would still hold
        // the screens found before it.
        vora::ScreenManager::Inst().detect();
        // The frame is in process, as it is in the host.
        char id[256] = {};
        ASSERT_EQ(OVFrameScreenGetDeviceID(screenId().c_str(), id), 1);
    }
    // The service outlives the fixture, so it is taken out before the simulated world goes away.
    void TearDown() override { twqz::displays::DisplayService::install(nullptr); }

    // Writes a complete profile of the given version into the icc folder. A failed creation is
    // only recorded; the path is returned all the same.
    std::string profile(const std::string& name, const std::string& version = "4.2")
    {
        const std::string path = icc + "/" + name;
        EXPECT_EQ(tw::profile::CreateICCProfile(twcommon_test::completeData().toXMLString(true, true).c_str(),
                                                twcommon_test::policy(version).toXMLString(true, true).c_str(),
                                                path.c_str(), 0.0, false),
                  0);
        return path;
    }
    // The RK122's screen identifier.
    std::string screenId() { return vora::ScreenManager::Inst().getScreen("10000001", "RK122").getScreenID(); }

    // This reader takes the length as the buffer's capacity and leaves it alone, unlike the
    // readers that go through sized(). The capacity is one less than the zeroed array, so a final
    // zero remains in any case.
    static std::string bySerialProduct()
    {
        char buffer[1024] = {};
        unsigned long capacity = 1023;
        if (!tw::profile::GetCurrentICCProfileByMonitorSerialProduct("10000001", "RK122", buffer, &capacity))
            return "(failed)";
        EXPECT_EQ(capacity, 1023u) << "the capacity stays";
        return buffer;
    }
    // Asks twice: the null buffer yields the length with its final zero, the second call copies
    // the text. The two failure texts tell which call went wrong and can't equal a real path.
    template <typename Query>
    static std::string sized(Query query, const char* key)
    {
        unsigned long length = 0;
        if (!query(key, nullptr, &length))
            return "(failed)";
        std::vector<char> buffer(length);
        if (!query(key, buffer.data(), &length))
            return "(copy failed)";
        return buffer.data();
    }

    // Declared before sim, which is built on its path; members are destroyed in reverse order, so
    // the folder also goes last.
    twqz_test::TempDir dir;
    twqz_test::SimWorld sim{dir.path()};
    std::string icc;
};

// Each of the three ways to apply a profile is followed by readers that use another key. The
// profile changes with every step, so a reader with a stale answer would be caught.
TEST_F(DisplayProfiles, AProfileAppliedThroughTheToolIsWhatEveryReaderSees)
{
    const std::string path = profile("RK122(10000001)_TW_Mode.icc");
    ASSERT_TRUE(tw::profile::ApplyICCProfileByMonitorSerialProduct("10000001", "RK122", path.c_str()));
    EXPECT_EQ(bySerialProduct(), path) << "the tool, a second process";
    EXPECT_EQ(sized(tw::profile::GetCurrentICCProfileByMonitorSerial, "10000001"), path) << "in process";
    EXPECT_EQ(sized(tw::profile::GetCurrentICCProfileByScreenID, screenId().c_str()), path);

    // A second file, so that the answers from the first step can't pass for this one.
    const std::string other = profile("Other.icc");
    ASSERT_TRUE(tw::profile::ApplyICCProfileByScreenID(screenId().c_str(), other.c_str()));
    EXPECT_EQ(sized(tw::profile::GetCurrentICCProfileByScreenID, screenId().c_str()), other);
    EXPECT_EQ(bySerialProduct(), other);

    ASSERT_TRUE(tw::profile::ApplyICCProfileByMonitorSerial("10000001", path.c_str()));
    EXPECT_EQ(sized(tw::profile::GetCurrentICCProfileByMonitorSerial, "10000001"), path);
    EXPECT_EQ(bySerialProduct(), path);
}

TEST_F(DisplayProfiles, FailuresAreFalse)
{
    const std::string path = profile("P.icc");
    EXPECT_FALSE(tw::profile::ApplyICCProfileByMonitorSerialProduct("99999999", "RK122", path.c_str()));
    // The monitor exists here and only the file is missing; the line above has it the other way
    // round.
    EXPECT_FALSE(tw::profile::ApplyICCProfileByMonitorSerialProduct("10000001", "RK122", (icc + "/none.icc").c_str()));
    EXPECT_FALSE(tw::profile::ApplyICCProfileByMonitorSerial("99999999", path.c_str()));
    EXPECT_FALSE(tw::profile::ApplyICCProfileByScreenID("no-such-screen", path.c_str()));
    unsigned long length = 0;
    EXPECT_FALSE(tw::profile::GetCurrentICCProfileByScreenID("no-such-screen", nullptr, &length));
    EXPECT_FALSE(tw::profile::GetCurrentICCProfileByMonitorSerial("99999999", nullptr, &length));
    // The serial is known, so it is the missing buffer and length that make this fail: this reader
    // has no size query.
    EXPECT_FALSE(tw::profile::GetCurrentICCProfileByMonitorSerialProduct("10000001", "RK122", nullptr, nullptr));
}

// The buffer holds the characters of the path but not its final zero, which is the closest miss
// possible. A partial copy would overwrite some of the 'x' characters.
TEST_F(DisplayProfiles, ACopyIntoATooSmallBufferGetsNothingAndTheSize)
{
    const std::string path = profile("P.icc");
    ASSERT_TRUE(tw::profile::ApplyICCProfileByMonitorSerial("10000001", path.c_str()));
    std::vector<char> buffer(path.size(), 'x');
    unsigned long length = path.size();
    EXPECT_FALSE(tw::profile::GetCurrentICCProfileByMonitorSerial("10000001", buffer.data(), &length));
    // The needed size comes back even on failure, so a caller can allocate and try again.
    EXPECT_EQ(length, path.size() + 1);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(path.size(), 'x'));
}

// Monitors whose EDID gives the serial only as its number: a serial "1234" stays four characters.
class NumericSerialDisplays : public twqz::displays::SimDisplayService {
public:
    // Changes the returned copy only. Without the serial text, the number in the EDID is the only
    // serial left.
    std::optional<std::vector<std::uint8_t>> edid(std::uint32_t display) override
    {
        auto e = SimDisplayService::edid(display);
        // Byte 75 is the type of the second 18-byte descriptor, which starts at 72; 0xFF marks a
        // serial text. The size test makes sure that byte 127, the checksum, exists. Lowering the
        // type by 1 and raising the checksum by 1 keeps the block's sum at 0 modulo 256, and the
        // cast lets 255 wrap to 0.
        if (e && e->size() >= 128 && (*e)[75] == 0xFF) {
            (*e)[75] = 0xFE; // the serial descriptor becomes a plain text
            (*e)[127] = static_cast<std::uint8_t>((*e)[127] + 1);
        }
        return e;
    }
};

TEST_F(DisplayProfiles, ScreenSizeMatchesAZeroPaddedSerial)
{
    // Takes the place of the service from SetUp, so the screens must be detected again before the
    // lookups.
    twqz::displays::DisplayService::install(std::make_shared<NumericSerialDisplays>());
    vora::ScreenManager::Inst().detect();
    ASSERT_NO_THROW(vora::ScreenManager::Inst().getScreenFromScreenID("0x0"));
    // Confirms the premise: the screen reports four characters, so the match below can't come from
    // equal texts.
    EXPECT_EQ(vora::ScreenManager::Inst().getScreenFromScreenID("0x0").getSerial(), "1234");
    unsigned int width = 0, height = 0;
    ASSERT_TRUE(tw::GetMonitorResolution("00001234", "RK111", &width, &height));
    EXPECT_EQ(width, 1920u);
    EXPECT_EQ(height, 1200u);
    // A null product matches any, and an output that isn't wanted may be null.
    EXPECT_TRUE(tw::GetMonitorResolution("00001234", nullptr, nullptr, &height)) << "any product";
    // Values no screen has, to show that failed lookups leave the outputs alone.
    width = height = 7;
    // The serial fits but belongs to an RK111, so a given product must match as well.
    EXPECT_FALSE(tw::GetMonitorResolution("00001234", "RK122", &width, &height));
    EXPECT_FALSE(tw::GetMonitorResolution(nullptr, nullptr, &width, &height));
    EXPECT_EQ(width, 7u);
    EXPECT_EQ(height, 7u);
}

// Every tag of a profile as stored, by signature.
std::vector<std::pair<cmsTagSignature, std::vector<uint8_t>>> rawTags(const std::string& path)
{
    // If the file can't be opened the handle is null and the list stays empty; callers must check
    // for that, as two empty lists would compare equal.
    OpenedProfile p(path);
    std::vector<std::pair<cmsTagSignature, std::vector<uint8_t>>> tags;
    for (cmsInt32Number i = 0; p.h && i < cmsGetTagCount(p.h); ++i) {
        const cmsTagSignature sig = cmsGetTagSignature(p.h, static_cast<cmsUInt32Number>(i));
        // With a null buffer cmsReadRawTag returns the size of the tag, so the first call sizes
        // the vector and the second fills it.
        std::vector<uint8_t> bytes(cmsReadRawTag(p.h, sig, nullptr, 0));
        cmsReadRawTag(p.h, sig, bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
        tags.emplace_back(sig, bytes);
    }
    return tags;
}

// Each case changes the version number of a fresh source, copies it under a new name and checks
// the stored type, the texts and the dscm entries of the copy.
TEST_F(DisplayProfiles, CopyingReplacesTheDescriptionByVersion)
{
    // Above version 2.2 the description goes in as the localised (version 4) text in en-US and
    // ja-JP; a file of major version 2 can store only one text, so the engine writes the version 2
    // type there, and the localisations survive in files of version 4.
    struct Case {
        double version;
        const char* storedType;
    } cases[] = {{4.2, "mluc"}, {2.4, "desc"}, {2.2, "desc"}, {2.1, "desc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Written anew for each case under the same name, so no version change carries over from
        // the case before.
        const std::string source = profile("source.icc", "2.2");
        int32_t h = 0;
        ASSERT_EQ(IccProfOpen(source.c_str(), &h), IccProfErrNone);
        // Sets the version on the open profile and saves it over itself; the copy below reads it
        // from the file.
        ASSERT_EQ(IccProfSetVersion(h, c.version), IccProfErrNone);
        ASSERT_EQ(IccProfSave(h, source.c_str()), IccProfErrNone);
        IccProfClose(h);

        const std::string copy = icc + "/copy.icc";
        ASSERT_TRUE(tw::profile::CopyICCProfile(source.c_str(), copy.c_str(), "New name"));
        OpenedProfile p(copy);
        ASSERT_NE(p.h, nullptr);
        EXPECT_EQ(icctest::storedTagType(p.h, cmsSigProfileDescriptionTag), icctest::sig(c.storedType));
        EXPECT_EQ(icctest::mluText(p.h, cmsSigProfileDescriptionTag, "en", "US"), "New name");
        // Only the 4.2 case gets here: the other versions store a single text and have no
        // languages to check.
        if (c.version > 4) {
            EXPECT_EQ(mlucLanguages(p.h, cmsSigProfileDescriptionTag), "enUS jaJP");
            EXPECT_EQ(icctest::mluText(p.h, cmsSigProfileDescriptionTag, "ja", "JP"), "New name");
        }
        // Holds for every case, since this tag keeps both languages in version 2 files too.
        EXPECT_EQ(mlucLanguages(p.h, kDscm), "enUS jaJP");
        int32_t copied = 0;
        ASSERT_EQ(IccProfOpen(copy.c_str(), &copied), IccProfErrNone);
        // One entry for each of the two languages; both must carry the new name, with no old text
        // left behind.
        for (int32_t i = 0; i < 2; ++i) {
            char text[ICCPROF_TEXT_CAPACITY] = "";
            uint16_t language = 0, country = 0;
            EXPECT_EQ(IccProfGetDSCMtagByIndex(copied, i, &language, &country, text), IccProfErrNone);
            EXPECT_STREQ(text, "New name") << "dscm entry " << i << " is replaced";
        }
        IccProfClose(copied);
    }
}

// Compares signatures, order and stored bytes of the tags, so a tag that was decoded and written
// again differently would show. The profile header isn't part of the comparison.
TEST_F(DisplayProfiles, CopyingWithoutADescriptionKeepsEveryTag)
{
    const std::string source = profile("source.icc");
    const std::string copy = icc + "/copy.icc";
    ASSERT_TRUE(tw::profile::CopyICCProfile(source.c_str(), copy.c_str(), nullptr));
    const auto before = rawTags(source);
    // Guards against two unreadable files passing as equal.
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(rawTags(copy), before);
}

// The cases share one target path, checked once at the end, so a file left by any of the first
// three would be found.
TEST_F(DisplayProfiles, CopyingAMissingSourceWritesNothing)
{
    const std::string copy = icc + "/copy.icc";
    EXPECT_FALSE(tw::profile::CopyICCProfile((icc + "/none.icc").c_str(), copy.c_str(), "x"));
    EXPECT_FALSE(tw::profile::CopyICCProfile((icc + "/none.icc").c_str(), copy.c_str(), nullptr));
    EXPECT_FALSE(tw::profile::CopyICCProfile(nullptr, copy.c_str(), nullptr));
    // Here the source exists and only the target is null.
    EXPECT_FALSE(tw::profile::CopyICCProfile(profile("P.icc").c_str(), nullptr, nullptr));
    EXPECT_TRUE(icctest::fileBytes(copy).empty());
}

} // namespace
