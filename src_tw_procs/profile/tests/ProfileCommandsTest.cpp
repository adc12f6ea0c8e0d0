/*
 * Calls the profile command handlers directly and checks the recorded replies, the files in the
 * fixture's user and system folders, and what reached the display. Small helpers build the
 * arguments of a command, run it and read its last reply; the fields of a byte reply must be read
 * in the order they were written. Several tests first create Display.icc through the create
 * command and use it as a known good profile for copies, links and refusals. Applying goes to a
 * replaceable helper, which one test swaps for the real program.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "TWProcs.h"
#include "profile/FlexTWCreateAndApplyProfile.h"
#include "profile/FlexTWGetCMMs.h"
#include "profile/FlexTWGetICCProfileData.h"
#include "profile/FlexTWGetICCProfileDesc.h"
#include "profile/FlexTWGetICCProfiles.h"
#include "profile/FlexTWRemoveProfile.h"
#include "profile/ICCProfileInfo.h"
#include "profile/IccProfHelpers.h"
#include "profile/ProfileList.h"
#include "profile/ProfileScreens.h"
#include "profile/tests/ProfileFixture.h"
#include "profilekit/ProfileKit.h"
#include "twqz_test/ResultCodeAssert.h"
#include "utility/TWProfileHelperProcess.h"
#include "vora/ColorManagement.h"
#include "vora/ErrorCode.h"

namespace fs = std::filesystem;

namespace {
// Any non-null value will do: the tests only compare the pointer and never read through it.
void* const kMediator = reinterpret_cast<void*>(0x5150);

class ProfileCommands : public ProfileFixture {
protected:
    int create(const ProfileRequest& request)
    {
        vora::FlexByteArray bytes = request.bytes();
        FlexTWCreateAndApplyProfile()(kMediator, bytes.data(), bytes.size());
        return lastReply("FlexTWCreateAndApplyProfileComplete").readInt();
    }
    // Sends the bytes as they are, for requests that are malformed on purpose.
    int createBytes(const vora::FlexByteArray& bytes)
    {
        FlexTWCreateAndApplyProfile()(kMediator, bytes.data(), bytes.size());
        return lastReply("FlexTWCreateAndApplyProfileComplete").readInt();
    }
    std::vector<std::string> data(const std::string& name)
    {
        // The array borrows the name's buffer, and a C string ends at its first NUL, so names
        // containing one cannot be tested this way.
        const char* argv[] = {name.c_str()};
        FlexTWGetICCProfileData()(kMediator, argv, 1);
        return lastStrings("ReturnFlexTWGetICCProfileData");
    }
    struct Listed {
        std::string name;
        int deviceClass, colorSpace;
        std::string path;
    };
    // A refresh of 0 accepts the cached list, 1 asks for a new one. The reply starts with the
    // number of entries, which sizes the result before the four fields of each entry are read.
    std::vector<Listed> list(short refresh)
    {
        vora::FlexByteArray args;
        args.writeShort(refresh);
        FlexTWGetICCProfiles()(kMediator, args.data(), args.size());
        vora::FlexByteArray reply = lastReply("ReturnFlexTWGetICCProfiles");
        std::vector<Listed> out(static_cast<size_t>(reply.readInt()));
        for (Listed& l : out) {
            l.name = reply.readString();
            l.deviceClass = reply.readInt();
            l.colorSpace = reply.readInt();
            l.path = reply.readString();
        }
        return out;
    }
    int remove(const std::string& screen, const std::string& name)
    {
        vora::FlexByteArray args;
        args.writeString(screen);
        args.writeString(name);
        FlexTWRemoveProfile()(kMediator, args.data(), args.size());
        return lastReply("FlexTWRemoveProfileComplete").readInt();
    }
    // Saves a small RGB monitor profile, to which the callback adds the tags a test is about. A
    // failed ASSERT leaves only this function, and the calling test goes on.
    void saveProfile(const std::string& path, const std::function<void(int32_t)>& texts)
    {
        int32_t h = 0;
        ASSERT_EQ(IccProfCreate(&h), IccProfErrNone);
        IccProfSetProfClass(h, IccProfStrToSig("mntr"));
        IccProfSetColorSpace(h, IccProfStrToSig("RGB "));
        IccProfSetPCS(h, IccProfStrToSig("XYZ "));
        texts(h);
        ASSERT_EQ(IccProfSave(h, path.c_str()), IccProfErrNone);
        IccProfClose(h);
    }
};

// Gives the items between the bars, so "0|2.2" has two. An empty text gives none.
std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream s(text);
    std::string item;
    while (std::getline(s, item, '|'))
        out.push_back(item);
    return out;
}

} // namespace

// Covers both ways to apply a profile: through the helper, and directly to the screen when the
// helper does not succeed. The result is a failure only when neither works.
TEST_F(ProfileCommands, CreatedProfileIsAppliedToTheDisplayOfItsScreen)
{
    ProfileRequest request;
    EXPECT_EQ(create(request), 0);
    const std::string path = userFolder() + "/Display.icc";
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(appliedProfile("2"), path);
    const auto messages = FrameRecorder::messages();
    // One command sends exactly one reply, and it carries the mediator the command was called
    // with.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].mediator, kMediator);

    // Through the helper program when it succeeds: named by the serial and an empty product, never null.
    std::vector<std::string> helperCalls;
    ProfileScreens::setHelperApply([&](const char* serial, const char* product, const char* p) {
        helperCalls.push_back(std::string(serial) + "|" + (product ? product : "(null)") + "|" + p);
        return true;
    });
    request.name = "Other.icm";
    EXPECT_EQ(create(request), 0);
    EXPECT_EQ(helperCalls, (std::vector<std::string>{"10000001||" + userFolder() + "/Other.icm"}));
    // The replacement only records its call, so display 2 must still have the first profile.
    // Finding Other.icm there would mean that the direct way ran as well.
    EXPECT_EQ(appliedProfile("2"), path) << "not applied a second time directly";

    // Neither the helper nor an unknown screen: written, but the result tells the failure.
    ProfileScreens::setHelperApply([](const char*, const char*, const char*) { return false; });
    request.name = "Third.icc";
    request.screen = "9";
    EXPECT_CODE(vora::kErrorGeneral, create(request));
    // Writing comes before applying, and a failure to apply does not take the file back.
    EXPECT_TRUE(fs::is_regular_file(userFolder() + "/Third.icc"));
    // Without the apply flag the unknown screen no longer matters.
    request.apply = 0;
    EXPECT_EQ(create(request), 0);
}

TEST_F(ProfileCommands, ProfileBytesAreWrittenWholeAndReplaceTheFileOfThatName)
{
    ProfileRequest request;
    request.apply = 0;
    ASSERT_EQ(create(request), 0);
    const std::vector<unsigned char> profile = readFile(userFolder() + "/Display.icc");

    // The first round creates Copy.icc and the second replaces it. existed starts as the opposite
    // of the expected answer, so a call that never sets it fails the test.
    for (bool before : {false, true}) {
        vora::FlexByteArray bytes = bytesRequest(profile, "Copy.icc", "10000001", "2", 1);
        std::string path;
        bool existed = !before;
        ASSERT_EQ(IccProf_WriteTWProfileFromFlexByteArray(bytes, path, existed), 0);
        EXPECT_EQ(existed, before);
        EXPECT_EQ(path, userFolder() + "/Copy.icc");
        EXPECT_EQ(readFile(path), profile);
        EXPECT_EQ(appliedProfile("2"), path);
    }
    // Nothing but the two profiles: no temporary file stays behind.
    size_t files = 0;
    // Each regular file adds one; Display.icc and Copy.icc make two.
    for (const auto& entry : fs::directory_iterator(userFolder()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 2u);

    // Counts that do not match the bytes sent are refused, the file stays as it was.
    for (int n : {0, -1, static_cast<int>(profile.size()) + 1}) {
        // A count of 0 or -1 names no bytes, and the size plus one asks for a byte more than was
        // sent.
        vora::FlexByteArray bad;
        bad.writeInt(1);
        bad.writeInt(n);
        bad.writeBytes(profile.data(), profile.size());
        EXPECT_CODE(vora::kErrorGeneral, createBytes(bad)) << n;
    }
    EXPECT_EQ(readFile(userFolder() + "/Copy.icc"), profile);
}

// Profiles are named by a file name of the profile folders, never by a path.
TEST_F(ProfileCommands, NamesThatAreNotPlainProfileFileNamesAreRefusedEverywhere)
{
    ProfileRequest made;
    made.apply = 0;
    ASSERT_EQ(create(made), 0);
    // A valid profile in a forbidden place, so a refusal can only be due to where it is and not to
    // its content.
    const std::string outside = dir_.file("outside.icc");
    fs::copy_file(userFolder() + "/Display.icc", outside);
    fs::create_symlink(outside, userFolder() + "/Link.icc");
    fs::create_directory(userFolder() + "/Folder.icc");
    {
        // The inner scope closes the stream before the file is resized.
        std::ofstream big(userFolder() + "/Big.icc");
    }
    // 67108865 bytes, one more than kMaxProfileBytes allows.
    fs::resize_file(userFolder() + "/Big.icc", 64ull * 1024 * 1024 + 1);

    // The last name needs its explicit length of 14, which is 11 characters, the NUL and two more;
    // without it the string would stop at the NUL and be the valid Display.icc.
    const std::vector<std::string> names = {
        "",
        ".icc",
        "Display",
        "Display.txt",
        "../outside.icc",
        outside,
        "sub/Display.icc",
        "./Display.icc",
        "Link.icc",
        "Folder.icc",
        "Big.icc",
        std::string("Display.icc\0.x", 14),
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // A strings-form argument ends at its first NUL.
        if (name.find('\0') == std::string::npos) {
            // A failure is this single string in place of the twelve of a good reply.
            EXPECT_EQ(data(name), (std::vector<std::string>{"2147483648"}));
        }

        vora::FlexByteArray args;
        args.writeString(name);
        FlexTWGetICCProfileDesc()(kMediator, args.data(), args.size());
        EXPECT_CODE(vora::kErrorGeneral, lastReply("ReturnFlexTWGetICCProfileDesc").readInt());

        EXPECT_CODE(vora::kErrorGeneral, remove("2", name));

        if (name == "Big.icc")
            continue; // a regular file of the user's folder: it may be replaced
        ProfileRequest request;
        request.name = name;
        EXPECT_CODE(vora::kErrorGeneral, create(request));
    }
    // The names must be refused before the frame is asked to remove anything.
    EXPECT_TRUE(ScreenCalls::removed.empty());
    EXPECT_TRUE(fs::is_symlink(userFolder() + "/Link.icc"));
    // The link is still a link and its target still has the original content, so no write went
    // through it.
    EXPECT_EQ(readFile(outside), readFile(userFolder() + "/Display.icc"));
    EXPECT_TRUE(fs::is_directory(userFolder() + "/Folder.icc"));
    EXPECT_FALSE(fs::exists(dir_.file("Display.icc")));
}

TEST_F(ProfileCommands, ProfileDataGivesTwelveStrings)
{
    ProfileRequest request;
    request.apply = 0;
    // Only blue gets a different gamma, so a reply that repeated one curve for all three channels
    // would be noticed.
    request.curves[2] = {0, 0, {1.8}};
    ASSERT_EQ(create(request), 0);
    const std::vector<std::string> reply = data("Display.icc");
    ASSERT_EQ(reply.size(), 12u);
    EXPECT_EQ(reply[0], "0");
    EXPECT_EQ(reply[1], "Display Calibrated");
    // The signature 'mntr' as a decimal number: 0x6D6E7472, its four ASCII letters with the first
    // in the high byte.
    EXPECT_EQ(reply[2], "1835955314");
    EXPECT_EQ(reply[3], std::to_string(static_cast<int32_t>(IccProfStrToSig("RGB "))));
    EXPECT_EQ(reply[4], "100");
    const std::vector<std::string> white = split(reply[5]);
    ASSERT_EQ(white.size(), 2u);
    // White is shown as chromaticity: x = X / (X + Y + Z) = 95.05 / 303.95, about 0.3127. The
    // tolerance leaves room for the rounding of stored values.
    EXPECT_NEAR(std::stod(white[0]), 95.05 / (95.05 + 100 + 108.9), 1e-4);
    for (int i = 6; i <= 8; ++i)
        EXPECT_EQ(split(reply[i]).size(), 2u) << i;
    // Gammas are stored in 8.8 fixed point and shown as the shortest decimal of the stored value.
    EXPECT_EQ(reply[9], "0|2.2");
    EXPECT_EQ(reply[10], "0|2.2");
    // 1.8 * 256 = 460.8 is stored as 460, and 460 / 256 = 1.796875 is shown as 1.797. For 2.2 the
    // stored 563 stands for 2.19921875, which is still shown as 2.2.
    EXPECT_EQ(reply[11], "0|1.797");

    // A parametric type 3 curve and a table of 256 entries.
    const std::string path = userFolder() + "/Curves.icc";
    // In the order g, a, b, c, d, these are the values of the sRGB curve: a = 1 / 1.055, b = 0.055
    // / 1.055 and c = 1 / 12.92.
    const double p3[5] = {2.4, 0.947867, 0.052133, 0.077399, 0.04045};
    std::vector<double> table(256);
    // Dividing by 255 and not 256 makes the last entry exactly 1, which the reply shows as "1".
    for (int i = 0; i < 256; ++i)
        table[i] = i / 255.0;
    saveProfile(path, [&](int32_t h) {
        IccProfSetVersion(h, 4.2); // a version 2 profile would hold the parametric curve as a table
        IccProfV2SetDESCtag(h, "Curves");
        IccProfSetRedXYZtag(h, 0.4361, 0.2225, 0.0139);
        IccProfSetGreenXYZtag(h, 0.3851, 0.7169, 0.0971);
        IccProfSetBlueXYZtag(h, 0.1431, 0.0606, 0.7141);
        IccProfSetWTPTtag(h, 0.9642, 1.0, 0.8249);
        IccProfSetRedTRCtagParam(h, 3, p3);
        IccProfSetGreenTRCtagEntries(h, 256, table.data());
        IccProfSetBlueTRCtagGamma(h, 1.0);
    });
    const std::vector<std::string> curves = data("Curves.icc");
    ASSERT_EQ(curves.size(), 12u);
    EXPECT_EQ(curves[4], "0") << "no luminance tag";
    const std::vector<std::string> para = split(curves[9]);
    // The kind, the function type and five parameters make seven items, so index 6 is d, the
    // 0.04045 given above.
    ASSERT_EQ(para.size(), 7u);
    EXPECT_EQ(para[0], "2");
    EXPECT_EQ(para[1], "3");
    EXPECT_NEAR(std::stod(para[6]), 0.04045, 1e-4);
    const std::vector<std::string> sampled = split(curves[10]);
    // The kind comes before the 256 outputs, so index 1 is the output at 0 and index 256 the
    // output at 1.
    ASSERT_EQ(sampled.size(), 257u);
    EXPECT_EQ(sampled[0], "1");
    EXPECT_EQ(sampled[1], "0");
    EXPECT_EQ(sampled[256], "1");
    // A gamma of 1 is exactly 256 in 8.8 fixed point, so nothing is lost in storing it.
    EXPECT_EQ(curves[11], "0|1");

    // A profile in the system's folder is found by its name too; a missing one fails.
    fs::copy_file(path, systemFolder() + "/System.icc");
    EXPECT_EQ(data("System.icc").size(), 12u);
    EXPECT_EQ(data("Missing.icc"), (std::vector<std::string>{"2147483648"}));
    // Without any argument.
    FlexTWGetICCProfileData()(kMediator, static_cast<const char**>(nullptr), 0);
    // A null argument array with a count of 0 must still be answered, with the usual failure
    // string.
    EXPECT_EQ(lastStrings("ReturnFlexTWGetICCProfileData"), (std::vector<std::string>{"2147483648"}));
}

TEST_F(ProfileCommands, DescriptionsComeFromDscmThenV4ThenV2)
{
    // Language and country are two ASCII letters each: 0x6465 0x4445 is de DE and 0x656E 0x5553 is
    // en US. The English text is added second and must still win over the German one and the plain
    // description.
    saveProfile(userFolder() + "/Dscm.icc", [](int32_t h) {
        IccProfSetDSCMtag(h, 0x6465, 0x4445, "Bildschirm");
        IccProfSetDSCMtag(h, 0x656E, 0x5553, "Screen");
        IccProfV2SetDESCtag(h, "plain");
    });
    // Without an English text the first one added is taken, here the one for ja JP.
    saveProfile(userFolder() + "/First.icc", [](int32_t h) {
        IccProfSetDSCMtag(h, 0x6A61, 0x4A50, "first");
        IccProfSetDSCMtag(h, 0x6465, 0x4445, "second");
    });
    saveProfile(userFolder() + "/Plain.v2.icc", [](int32_t h) { IccProfV2SetDESCtag(h, "Plain display"); });
    // A profile without any description is no error: the result is 0 and the text is empty.
    saveProfile(userFolder() + "/None.icc", [](int32_t) {});
    struct Case {
        const char* name;
        const char* desc;
    };
    for (const Case& c : {Case{"Dscm.icc", "Screen"}, Case{"First.icc", "first"}, Case{"Plain.v2.icc", "Plain display"},
                          Case{"None.icc", ""}}) {
        vora::FlexByteArray args;
        args.writeString(c.name);
        FlexTWGetICCProfileDesc()(kMediator, args.data(), args.size());
        vora::FlexByteArray reply = lastReply("ReturnFlexTWGetICCProfileDesc");
        EXPECT_EQ(reply.readInt(), 0) << c.name;
        EXPECT_EQ(reply.readString(), c.desc) << c.name;
        EXPECT_EQ(reply.readInt(), static_cast<int>(IccProfStrToSig("mntr")));
        EXPECT_EQ(reply.readInt(), static_cast<int>(IccProfStrToSig("RGB ")));
    }
    ICCProfileInfo info;
    ASSERT_TRUE(info.init(userFolder() + "/Plain.v2.icc"));
    // Only the last extension is cut off, so the inner ".v2" stays.
    EXPECT_EQ(info.fileName, "Plain.v2");
    EXPECT_FALSE(info.init(dir_.file("missing.icc")));
    EXPECT_EQ(info.fileName, "Plain.v2") << "a failed initialisation leaves the record";
}

TEST_F(ProfileCommands, ProfileListIsCachedUntilRefreshed)
{
    saveProfile(userFolder() + "/A.icc", [](int32_t h) { IccProfV2SetDESCtag(h, "Alpha"); });
    // With no description tag the list shows the file name without its extension, hence "NoDesc"
    // below.
    saveProfile(systemFolder() + "/NoDesc.icc", [](int32_t) {});
    {
        std::ofstream junk(systemFolder() + "/Junk.icc");
        junk << "not a profile";
    }
    std::vector<Listed> first = list(0);
    ASSERT_EQ(first.size(), 2u) << "the unreadable file is left out";
    std::vector<std::string> names;
    for (const Listed& l : first) {
        names.push_back(l.name);
        EXPECT_EQ(l.deviceClass, static_cast<int>(IccProfStrToSig("mntr")));
        EXPECT_EQ(l.colorSpace, static_cast<int>(IccProfStrToSig("RGB ")));
    }
    // Sorted because the test does not rely on the order in which the system lists its files.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "NoDesc"}));

    saveProfile(userFolder() + "/B.icc", [](int32_t h) { IccProfV2SetDESCtag(h, "Beta"); });
    // B.icc is already on disk, but without a refresh the two cached entries are given again.
    EXPECT_EQ(list(0).size(), 2u);
    EXPECT_EQ(list(1).size(), 3u);
}

// Connections list and refresh at the same time: every reply is one whole list.
TEST_F(ProfileCommands, ListsRebuiltFromTwoConnectionsAtOnceStayWhole)
{
    for (const char* name : {"A.icc", "B.icc", "C.icc"})
        saveProfile(userFolder() + "/" + name, [](int32_t) {});
    // Each thread fills only its own vector, and both are read after the join, so the test needs
    // no lock of its own.
    std::vector<size_t> sizes[2];
    std::thread other([&] {
        for (int i = 0; i < 20; ++i)
            sizes[0].push_back(ProfileList::get(true).size());
    });
    // Alternates between rebuilding and taking the cached list while the other thread rebuilds
    // every time.
    for (int i = 0; i < 20; ++i)
        sizes[1].push_back(ProfileList::get(i % 2 == 0).size());
    other.join();
    // The three files never change during the run, so another size would mean a list seen half
    // built or filled twice.
    for (const auto& run : sizes)
        for (size_t n : run)
            EXPECT_EQ(n, 3u);
}

TEST_F(ProfileCommands, ModulesAreListedWithSignatureAndName)
{
    FlexTWGetCMMs()(kMediator, static_cast<const unsigned char*>(nullptr), 0);
    vora::FlexByteArray reply = lastReply("ReturnFlexTWGetCMMs");
    const unsigned n = vora::CMMGetCMMCount();
    ASSERT_GT(n, 0u);
    std::vector<vora::CMMCMMInfo> modules(n);
    ASSERT_CODE(vora::kErrorSuccess, vora::CMMGetCMMs(modules.data(), n));
    ASSERT_EQ(reply.readInt(), static_cast<int>(n));
    // The reply must keep the order of CMMGetCMMs, because the entries are compared one by one.
    for (const vora::CMMCMMInfo& m : modules) {
        EXPECT_EQ(reply.readInt(), static_cast<int>(m.signature));
        EXPECT_EQ(reply.readString(), m.name);
    }
    // Nothing may follow the last name; bytes left over would mean a field that this test does not
    // read.
    EXPECT_EQ(reply.bytesAvailable(), 0u);
}

TEST_F(ProfileCommands, RemovingNamesTheProfileFileToTheFrame)
{
    ProfileRequest request;
    request.apply = 0;
    ASSERT_EQ(create(request), 0);
    EXPECT_EQ(remove("2", "Display.icc"), 0);
    // The frame gets the full path although the client sent only the file name.
    EXPECT_EQ(ScreenCalls::removed, (std::vector<std::string>{"2 " + userFolder() + "/Display.icc"}));
    EXPECT_FALSE(fs::exists(userFolder() + "/Display.icc"));
    // The file is gone, so the same name no longer leads to a profile.
    EXPECT_CODE(vora::kErrorGeneral, remove("2", "Display.icc"));
}

// The real helper program beside the test: the profile reaches the display of the monitor with that serial.
TEST_F(ProfileCommands, HelperProgramAppliesTheProfileToTheDisplayOfTheMonitor)
{
    // A null function counts as empty, so applyThroughHelper falls through to the real helper
    // program.
    ProfileScreens::setHelperApply(nullptr);
    ProfileRequest request;
    request.screen = "unknown"; // no direct way: only the helper can apply it
    ASSERT_EQ(create(request), 0);
    char buffer[1024] = "";
    // Asks for the applied profile by serial and product, so the test sees the display's state and
    // not just the result of the create command.
    ASSERT_TRUE(TW_CMMGetAppliedProfileWithSerialWith64bitProcess("10000001", "RK122", buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), userFolder() + "/Display.icc");

    // No monitor has this serial and the screen is still "unknown", so neither way of applying can
    // succeed.
    request.serial = "99999999";
    request.name = "Nobody.icc";
    EXPECT_CODE(vora::kErrorGeneral, create(request));
}

// Tests the command table and not the behaviour: each name must be present with the right argument
// form and create a handler of the right class.
TEST(ProfileCommandsRegistry, TheSixCommandsAreLiveInTheirForms)
{
    struct Expected {
        const char* name;
        bool strings;
        // A failed dynamic_cast gives null, which converts to false, so the class is tested
        // without running the handler.
        std::function<bool(ProcInterface*)> isOurs;
    };
    const std::vector<Expected> expected = {
        {"FlexTWGetICCProfiles", false, [](ProcInterface* p) { return dynamic_cast<FlexTWGetICCProfiles*>(p); }},
        {"FlexTWGetICCProfileData", true, [](ProcInterface* p) { return dynamic_cast<FlexTWGetICCProfileData*>(p); }},
        {"FlexTWGetICCProfileDesc", false, [](ProcInterface* p) { return dynamic_cast<FlexTWGetICCProfileDesc*>(p); }},
        {"FlexTWGetCMMs", false, [](ProcInterface* p) { return dynamic_cast<FlexTWGetCMMs*>(p); }},
        {"FlexTWCreateAndApplyProfile", false,
         [](ProcInterface* p) { return dynamic_cast<FlexTWCreateAndApplyProfile*>(p); }},
        {"FlexTWRemoveProfile", false, [](ProcInterface* p) { return dynamic_cast<FlexTWRemoveProfile*>(p); }},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        bool found = false;
        for (const auto& command : TWProcs::commands()) {
            // The loop does not stop at a match, so a second entry of the same name would be
            // checked too.
            if (std::string(command.name) != e.name)
                continue;
            found = true;
            EXPECT_EQ(command.form, e.strings ? TWProcs::Strings : TWProcs::Bytes);
            std::unique_ptr<ProcInterface> handler(command.create());
            EXPECT_TRUE(e.isOurs(handler.get()));
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(ProfileCommands, ListedPathsAreTakenWhenTheyResolveInsideTheProfileFolders)
{
    ProfileRequest made;
    made.apply = 0;
    ASSERT_EQ(create(made), 0);
    fs::copy_file(userFolder() + "/Display.icc", systemFolder() + "/System.icc");
    const std::string outside = dir_.file("outside.icc");
    fs::copy_file(userFolder() + "/Display.icc", outside);
    // Two links inside the user's folder with different ends: Out.icc leads outside and must be
    // refused, In.icc leads to Display.icc and must be accepted.
    fs::create_symlink(outside, userFolder() + "/Out.icc");
    fs::create_symlink(userFolder() + "/Display.icc", userFolder() + "/In.icc");

    std::vector<std::string> listed;
    for (const Listed& l : list(1))
        listed.push_back(l.path);
    std::sort(listed.begin(), listed.end());
    // Display.icc, System.icc and both links. Being listed is therefore not enough to be readable,
    // as Out.icc shows below.
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0], systemFolder() + "/System.icc");

    auto describe = [&](const std::string& path) {
        vora::FlexByteArray args;
        args.writeString(path);
        FlexTWGetICCProfileDesc()(kMediator, args.data(), args.size());
        return lastReply("ReturnFlexTWGetICCProfileDesc").readInt();
    };
    // Every listed path reads; so do other spellings and links that end inside.
    for (const std::string& path :
         std::vector<std::string>{listed[0], userFolder() + "/Display.icc", userFolder() + "/../user-icc/Display.icc",
                                  userFolder() + "/In.icc"}) {
        SCOPED_TRACE(path);
        // The first string of a good reply is the result code 0.
        EXPECT_EQ(data(path).at(0), "0");
        EXPECT_EQ(describe(path), 0);
    }
    // Paths that end outside, and relative ones, are refused as before.
    for (const std::string& path :
         std::vector<std::string>{userFolder() + "/Out.icc", outside, "user-icc/Display.icc", "/Display.icc"}) {
        SCOPED_TRACE(path);
        // Out.icc is refused by where it ends, and the relative path because it would depend on
        // the working folder.
        EXPECT_EQ(data(path), (std::vector<std::string>{"2147483648"}));
        EXPECT_CODE(vora::kErrorGeneral, describe(path));
        EXPECT_CODE(vora::kErrorGeneral, remove("2", path));
    }

    // Writing takes a path into the user's folder only.
    ProfileRequest again;
    again.apply = 0;
    // The file does not exist yet; only its folder has to resolve inside the user's.
    again.name = userFolder() + "/Again.icc";
    EXPECT_EQ(create(again), 0);
    EXPECT_TRUE(fs::exists(userFolder() + "/Again.icc"));
    // The system's folder is accepted for reading but not for writing, and no file may appear
    // there.
    again.name = systemFolder() + "/Again.icc";
    EXPECT_CODE(vora::kErrorGeneral, create(again));
    EXPECT_FALSE(fs::exists(systemFolder() + "/Again.icc"));

    EXPECT_EQ(remove("2", userFolder() + "/Again.icc"), 0);
    EXPECT_FALSE(fs::exists(userFolder() + "/Again.icc"));
    // The refused removals through Out.icc and the outside path left the outside copy unchanged.
    EXPECT_EQ(readFile(outside), readFile(userFolder() + "/Display.icc"));
}
