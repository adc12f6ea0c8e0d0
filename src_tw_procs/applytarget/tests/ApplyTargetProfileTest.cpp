/*
 * Exercises ApplyTargetProfile::write through its two request forms: form 1 carries finished
 * profile bytes, and the other form values carry parameters from which a profile is built. The
 * fixture's request is cut down to the section that write expects. Each test then compares the two
 * result codes and looks at what really happened: the file in the user folder and the profile
 * applied to screen "2". Failure cases ask for the profile to be applied or plant an old file
 * first, so that an unwanted side effect would show.
 */
#include <gtest/gtest.h>

#include <lcms2.h>

#include <filesystem>
#include <fstream>

#include "applytarget/ApplyTargetProfile.h"
#include "profile/ProfileScreens.h"
#include "profile/tests/ProfileFixture.h"
#include "profile/tests/RealProfile.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

namespace {

using R = ApplyTargetProfile::Result;

// Adds to the profile fixture the two ways of calling write, one for each request form, and
// helpers for files in the user folder.
class ApplyProfile : public ProfileFixture {
protected:
    // The section of a profile request without the leading form flag of the profile commands.
    static vora::FlexByteArray section(vora::FlexByteArray request)
    {
        // The flag has to be read before bytesAvailable is asked, so that the count covers only
        // what follows it.
        request.readInt();
        vora::FlexByteArray rest;
        std::vector<unsigned char> bytes(request.bytesAvailable());
        request.readBytes(bytes.data(), static_cast<unsigned>(bytes.size()));
        rest.writeBytes(bytes.data(), bytes.size());
        return rest;
    }
    R formA(const std::vector<unsigned char>& bytes, const std::string& name, int apply)
    {
        // The request names serial 10000001 and screen "2", which is why the tests look at
        // appliedProfile("2").
        vora::FlexByteArray s = section(bytesRequest(bytes, name, "10000001", "2", apply));
        return ApplyTargetProfile::write(s, 1, "RK122", 0, false);
    }
    R formB(const ProfileRequest& request, uint32_t hlg = 0, int32_t form = 0)
    {
        // The parameter form takes the HLG value as an argument of write, not from the request
        // bytes.
        vora::FlexByteArray s = section(request.bytes());
        return ApplyTargetProfile::write(s, form, "RK122", hlg, false);
    }
    std::string inUser(const std::string& name) const { return userFolder() + "/" + name; }
    // The three letters are no profile, so a later read tells at once whether the file was
    // replaced.
    void oldFile(const std::string& name) { std::ofstream(inUser(name), std::ios::binary) << "old"; }
};

void expectResult(R got, int32_t error, int32_t profile)
{
    // The two codes are checked apart because failures differ in them: an unwritten file gives
    // general and invalid connection, an unknown screen gives general twice.
    EXPECT_EQ(got.error, error);
    EXPECT_EQ(got.profileResult, profile);
}

const std::vector<unsigned char> kProfileBytes = realProfileBytes();

} // namespace

TEST_F(ApplyProfile, BytesAreWrittenWholeAndAppliedWhenAsked)
{
    expectResult(formA(kProfileBytes, "A.icc", 0), 0, 0);
    EXPECT_EQ(readFile(inUser("A.icc")), kProfileBytes);
    EXPECT_EQ(appliedProfile("2"), "(none)");

    // Here the apply value is 1, so the same bytes under a new name also become the screen's
    // profile.
    expectResult(formA(kProfileBytes, "B.icc", 1), 0, 0);
    EXPECT_EQ(appliedProfile("2"), inUser("B.icc"));
    // Only the low 8 bits choose: 0x101 applies, 0x100 does not.
    expectResult(formA(kProfileBytes, "C.icc", 0x100), 0, 0);
    // C.icc was written but not applied, so the screen still has B.icc from the step before.
    EXPECT_EQ(appliedProfile("2"), inUser("B.icc"));
}

TEST_F(ApplyProfile, AFailedWriteIsReportedAndNothingIsApplied)
{
    // An old file of the name stays and is not applied in place of the profile that was not written.
    oldFile("Old.icc");
    // A directory that already has the wanted name makes the write fail even though the profile
    // bytes are good.
    std::filesystem::create_directory(inUser("Dir.icc"));
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"Old.icc", {}},                  // no profile bytes
        {"Old.icc", {1, 2, 3, 4}},        // bytes that are no profile
        {"Dir.icc", kProfileBytes},       // not a regular file
        {"../Escape.icc", kProfileBytes}, // client names are plain file names
        {"/tmp/Abs.icc", kProfileBytes},
        {"Name.txt", kProfileBytes},
        {"", kProfileBytes},
    };
    for (const Case& c : cases) {
        // Apply is 1 in every case, so "(none)" below proves that the failed write stopped the
        // applying.
        expectResult(formA(c.bytes, c.name, 1), static_cast<int32_t>(vora::kErrorGeneral),
                     static_cast<int32_t>(vora::kErrorInvalidConnection));
        EXPECT_EQ(appliedProfile("2"), "(none)") << c.name;
    }
    EXPECT_EQ(readFile(inUser("Old.icc")), std::vector<unsigned char>({'o', 'l', 'd'}));
    EXPECT_TRUE(std::filesystem::is_directory(inUser("Dir.icc")));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("Escape.icc")));
}

TEST_F(ApplyProfile, ACountBeyondTheRequestWritesNothing)
{
    vora::FlexByteArray s;
    // The count announces 1000 bytes, but the section ends after the profile bytes, with no name
    // or screen behind them.
    s.writeInt(1000);
    s.writeBytes(kProfileBytes.data(), kProfileBytes.size());
    expectResult(ApplyTargetProfile::write(s, 1, "RK122", 0, false), static_cast<int32_t>(vora::kErrorGeneral),
                 static_cast<int32_t>(vora::kErrorInvalidConnection));
    EXPECT_TRUE(std::filesystem::is_empty(userFolder()));
}

TEST_F(ApplyProfile, HelperToolFirstThenTheSystem)
{
    std::string helperSaw;
    bool helperResult = true;
    // The lambda captures both locals by reference, so changing helperResult later changes the
    // helper's answer without installing it again.
    ProfileScreens::setHelperApply([&](const char* serial, const char* product, const char* path) {
        helperSaw = std::string(serial) + " " + product + " " + path;
        return helperResult;
    });
    expectResult(formA(kProfileBytes, "H.icc", 1), 0, 0);
    EXPECT_EQ(helperSaw, "10000001 RK122 " + inUser("H.icc"));
    EXPECT_EQ(appliedProfile("2"), "(none)"); // the helper did it

    // When the helper refuses, the system route is tried, and the overall result is still success.
    helperResult = false;
    expectResult(formA(kProfileBytes, "S.icc", 1), 0, 0);
    EXPECT_EQ(appliedProfile("2"), inUser("S.icc"));

    // A screen the system does not know refuses the profile.
    vora::FlexByteArray s = section(bytesRequest(kProfileBytes, "U.icc", "10000001", "9", 1));
    // The helper still refuses here, so the answer comes from the system; the second code is now
    // general, not the invalid connection of a failed write.
    expectResult(ApplyTargetProfile::write(s, 1, "RK122", 0, false), static_cast<int32_t>(vora::kErrorGeneral),
                 static_cast<int32_t>(vora::kErrorGeneral));
}

TEST_F(ApplyProfile, ParametersBuildAProfileWithOrWithoutTheHLGTable)
{
    ProfileRequest request;
    for (uint32_t hlg : {0u, 3u}) {
        request.name = "P" + std::to_string(hlg) + ".icc";
        expectResult(formB(request, hlg), 0, 0);
        cmsHPROFILE icc = cmsOpenProfileFromFile(inUser(request.name).c_str(), "r");
        ASSERT_NE(icc, nullptr);
        // The AToB0 tag holds the table: value 0 must leave it out and value 3 must add it.
        EXPECT_EQ(cmsIsTag(icc, cmsSigAToB0Tag), hlg != 0) << hlg;
        cmsCloseProfile(icc);
    }
    // Any form other than 1 in the low 8 bits is the parameter form.
    request.name = "P257.icc";
    // 0x102 has 2 in its low 8 bits, so the parameter form is chosen although higher bits are set.
    expectResult(formB(request, 0, 0x102), 0, 0);
    EXPECT_TRUE(std::filesystem::exists(inUser("P257.icc")));
}

TEST_F(ApplyProfile, AnHLGValueAboveFiveBuildsNothing)
{
    ProfileRequest request;
    oldFile(request.name);
    // 6 is the first value past the range; 0xFFFFFFFF would be -1 in a signed comparison and slip
    // under an upper limit of 5.
    for (uint32_t hlg : {6u, 7u, 0xFFFFFFFFu}) {
        expectResult(formB(request, hlg), static_cast<int32_t>(vora::kErrorInvalidArgument),
                     static_cast<int32_t>(vora::kErrorInvalidArgument));
        // The old content survives, so the value is refused before the file is touched.
        EXPECT_EQ(readFile(inUser(request.name)), std::vector<unsigned char>({'o', 'l', 'd'}));
        EXPECT_EQ(appliedProfile("2"), "(none)");
    }
}

TEST_F(ApplyProfile, AProfileThatCannotBeSavedIsNotApplied)
{
    std::filesystem::create_directory(inUser("Dir.icc"));
    ProfileRequest request;
    request.name = "Dir.icc";
    // Both values are tried because a profile with a table and one without must report a failed
    // save alike.
    for (uint32_t hlg : {0u, 2u}) {
        expectResult(formB(request, hlg), static_cast<int32_t>(vora::kErrorGeneral),
                     static_cast<int32_t>(vora::kErrorInvalidConnection));
        EXPECT_TRUE(std::filesystem::is_directory(inUser("Dir.icc")));
        EXPECT_EQ(appliedProfile("2"), "(none)");
    }
}
