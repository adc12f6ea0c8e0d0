// Failed saves, unreadable files, bad handles and bad arguments: each fails with its code and harms nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include <lcms2.h>

#include "IccCheck.h"
#include "profilekit/ProfileKit.h"
#include "twqz_test/TempDir.h"

namespace {

// Names come in the order readdir gives them, which is not sorted, so comparing the result with a
// fixed list works for folders of one entry. A folder that cannot be opened looks like an empty
// one.
std::vector<std::string> folderEntries(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

// A version 4.2 RGB display profile with the D50 white point and no tone curves, texts, luminance
// or adaptation matrix; later checks count on those being absent. The caller closes the handle.
// EXPECT does not stop on a failure, so a handle comes back even if a setter fails.
int32_t smallProfile()
{
    int32_t h = 0;
    EXPECT_EQ(IccProfCreate(&h), IccProfErrNone);
    EXPECT_EQ(IccProfSetProfClass(h, IccProfStrToSig("mntr")), IccProfErrNone);
    EXPECT_EQ(IccProfSetColorSpace(h, IccProfStrToSig("RGB ")), IccProfErrNone);
    EXPECT_EQ(IccProfSetPCS(h, IccProfStrToSig("XYZ ")), IccProfErrNone);
    EXPECT_EQ(IccProfSetVersion(h, 4.2), IccProfErrNone);
    EXPECT_EQ(IccProfSetWTPTtag(h, 0.9642, 1.0, 0.8249), IccProfErrNone);
    return h;
}

// The temporary stream is destroyed at the end of the statement, so the file is complete when the
// function returns.
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

} // namespace

// A missing parent folder must be told apart from a bad path: the first has its own code, while an
// empty, null or slash-ended path is a bad argument.
TEST(ProfileKitSave, MissingFolderFailsWithItsOwnCodeAndWritesNothing)
{
    twqz_test::TempDir dir;
    const int32_t h = smallProfile();
    const std::string path = dir.file("no/such/folder/p.icc");
    EXPECT_EQ(IccProfSave(h, path.c_str()), IccProfErrFolderNotFound);
    // An empty folder shows that no part of the missing path was created on the way to the
    // failure.
    EXPECT_TRUE(folderEntries(dir.path()).empty());
    EXPECT_EQ(IccProfSave(h, ""), IccProfErrBadArgument);
    EXPECT_EQ(IccProfSave(h, nullptr), IccProfErrBadArgument);
    EXPECT_EQ(IccProfSave(h, (dir.path() + "/").c_str()), IccProfErrBadArgument);
    IccProfClose(h);
}

TEST(ProfileKitSave, FailedReplaceLeavesTargetAndNoTemporaryFile)
{
    twqz_test::TempDir dir;
    const std::string target = dir.file("busy.icc");
    ASSERT_EQ(::mkdir(target.c_str(), 0755), 0); // a folder cannot be replaced by a profile
    // Gives the folder some content, so that the last check can tell whether the failed save
    // disturbed it.
    writeFile(target + "/keep", "x");
    const int32_t h = smallProfile();
    EXPECT_EQ(IccProfSave(h, target.c_str()), IccProfErrWrite);
    IccProfClose(h);
    // The target is the only name left, so no temporary file remains beside it.
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"busy.icc"});
    EXPECT_EQ(folderEntries(target), std::vector<std::string>{"keep"});
}

TEST(ProfileKitSave, SaveReplacesAnExistingFileThroughARename)
{
    twqz_test::TempDir dir;
    const std::string target = dir.file("p.icc");
    writeFile(target, "an old file that is not a profile");
    // A mode that differs from the usual 0644, so a new file that merely got default permissions
    // would be noticed.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    const int32_t h = smallProfile();
    ASSERT_EQ(IccProfSave(h, target.c_str()), IccProfErrNone);
    IccProfClose(h);
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    // A new inode number shows that another file took over the name; writing into the old file
    // would have kept the number.
    EXPECT_NE(before.st_ino, after.st_ino);
    // The mask drops the file type bits and leaves the permissions, which must carry over from the
    // replaced file.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"p.icc"});
    // Opened with LittleCMS directly, so the check does not depend on the library under test to
    // read its own output.
    cmsHPROFILE e = cmsOpenProfileFromFile(target.c_str(), "r");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(cmsIsTag(e, cmsSigMediaWhitePointTag));
    cmsCloseProfile(e);
}

TEST(ProfileKitOpen, FilesThatAreNotProfilesFailCleanly)
{
    twqz_test::TempDir dir;
    // A valid profile to cut short.
    const std::string good = dir.file("good.icc");
    const int32_t h = smallProfile();
    ASSERT_EQ(IccProfSave(h, good.c_str()), IccProfErrNone);
    IccProfClose(h);
    const auto bytes = icctest::fileBytes(good);
    // An ICC header is 128 bytes long, so 100 bytes end in the middle of it.
    std::string header(bytes.begin(), bytes.begin() + 100);
    std::string wrongMagic(bytes.begin(), bytes.end());
    // Bytes 36 to 39 of an ICC header hold the signature 'acsp'. Spoiling one of them leaves a
    // file that is right in every other byte.
    wrongMagic[36] = 'x';

    struct Case {
        const char* name;
        std::string content;
    };
    // The contents are std::string because several hold null bytes, which would end a C string
    // early. The names also serve as file names.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"text", "this is a text file, not a colour profile\n"},
        {"zeros", std::string(4096, '\0')},
        {"cut header", header},
        {"wrong signature", wrongMagic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".icc");
        writeFile(path, c.content);
        // A start value that shows whether a failed open writes to its output; it must still be
        // there afterwards.
        int32_t handle = -7;
        EXPECT_EQ(IccProfOpen(path.c_str(), &handle), IccProfErrOpen);
        EXPECT_EQ(handle, -7);
    }
    // A missing file, a folder, a null path and an empty path all count as failed opens. Only the
    // null handle pointer is a bad argument, and it is tried with a good file so that nothing else
    // can be the cause. Saving differs here: it reports null and empty paths as bad arguments.
    int32_t handle = -7;
    EXPECT_EQ(IccProfOpen(dir.file("missing.icc").c_str(), &handle), IccProfErrOpen);
    EXPECT_EQ(IccProfOpen(dir.path().c_str(), &handle), IccProfErrOpen);
    EXPECT_EQ(IccProfOpen(nullptr, &handle), IccProfErrOpen);
    EXPECT_EQ(IccProfOpen("", &handle), IccProfErrOpen);
    EXPECT_EQ(handle, -7);
    EXPECT_EQ(IccProfOpen(good.c_str(), nullptr), IccProfErrBadArgument);
}

TEST(ProfileKitHandles, BadHandlesFailCleanly)
{
    // A handle that was valid once: closing it again must be reported instead of being accepted
    // silently.
    int32_t closed = 0;
    ASSERT_EQ(IccProfCreate(&closed), IccProfErrNone);
    ASSERT_EQ(IccProfClose(closed), IccProfErrNone);
    EXPECT_EQ(IccProfClose(closed), IccProfErrInvalidHandle);

    // Shared storage for the getters and setters below. Only the returned codes are checked, so
    // the calls may reuse it freely.
    double d = 0, m[9] = {0}, params[7] = {0}, entries[4] = {0};
    uint32_t u = 0;
    int32_t n = 0;
    uint16_t a = 0, b = 0;
    char buf[ICCPROF_TEXT_CAPACITY];
    // The wrappers bring functions with different parameters down to one that takes just a handle,
    // so each can be run against each bad value. A new function that takes a handle belongs in
    // this list.
    const std::vector<std::pair<const char*, std::function<IccProfError(int32_t)>>> calls = {
        {"Save", [](int32_t h) { return IccProfSave(h, "/tmp/never-written.icc"); }},
        {"Close", [](int32_t h) { return IccProfClose(h); }},
        {"SetProfClass", [](int32_t h) { return IccProfSetProfClass(h, 1); }},
        {"SetCMMType", [](int32_t h) { return IccProfSetCMMType(h, 1); }},
        {"SetVersion", [](int32_t h) { return IccProfSetVersion(h, 2.2); }},
        {"GetVersion", [&](int32_t h) { return IccProfGetVersion(h, &d); }},
        {"SetCurrentDateTime", [](int32_t h) { return IccProfSetCurrentDateTime(h); }},
        {"GetProfClass", [&](int32_t h) { return IccProfGetProfClass(h, &u); }},
        {"V2SetDESCtag", [](int32_t h) { return IccProfV2SetDESCtag(h, "x"); }},
        {"V4SetDESCtag", [](int32_t h) { return IccProfV4SetDESCtag(h, 0x656E, 0x5553, "x"); }},
        {"SetDSCMtag", [](int32_t h) { return IccProfSetDSCMtag(h, 0x656E, 0x5553, "x"); }},
        {"GetNumDSCMtag", [&](int32_t h) { return IccProfGetNumDSCMtag(h, &n); }},
        {"GetDSCMtagByIndex", [&](int32_t h) { return IccProfGetDSCMtagByIndex(h, 0, &a, &b, buf); }},
        {"V2GetDESCtag", [&](int32_t h) { return IccProfV2GetDESCtag(h, buf); }},
        {"DeleteTag", [](int32_t h) { return IccProfDeleteTag(h, IccProfStrToSig("desc")); }},
        {"SetWTPTtag", [](int32_t h) { return IccProfSetWTPTtag(h, 1, 1, 1); }},
        {"GetLUMItag", [&](int32_t h) { return IccProfGetLUMItag(h, nullptr, &d, nullptr); }},
        {"SetCHADtag", [&](int32_t h) { return IccProfSetCHADtag(h, m); }},
        {"GetCHADtag", [&](int32_t h) { return IccProfGetCHADtag(h, m); }},
        {"SetRedXYZtag", [](int32_t h) { return IccProfSetRedXYZtag(h, 1, 1, 1); }},
        {"SetGreenTRCtagGamma", [](int32_t h) { return IccProfSetGreenTRCtagGamma(h, 2.2); }},
        {"SetBlueTRCtagEntries", [&](int32_t h) { return IccProfSetBlueTRCtagEntries(h, 2, entries); }},
        {"SetRedTRCtagParam", [&](int32_t h) { return IccProfSetRedTRCtagParam(h, 2, params); }},
        {"GetRedTRCtagInfo", [&](int32_t h) { return IccProfGetRedTRCtagInfo(h, &n, &u); }},
        {"GetBlueTRCtagParams", [&](int32_t h) { return IccProfGetBlueTRCtagParams(h, &a, params); }},
        {"SetVCGTTagLiner", [](int32_t h) { return IccProfSetVCGTTagLiner(h); }},
    };
    // Covers zero, a negative number, a handle already closed and a large number that this test
    // was not given.
    for (int32_t bad : {0, -1, closed, 0x7FFFFFF0}) {
        for (const auto& [name, call] : calls)
            EXPECT_EQ(call(bad), IccProfErrInvalidHandle) << name << " " << bad;
    }
}

// Each case has one bad value among otherwise usable arguments, so the expected code can be traced
// to that value. All of them work on one profile, which is examined afterwards for leftovers.
TEST(ProfileKitArguments, BadValuesAreRefusedAndChangeNothing)
{
    const int32_t h = smallProfile();
    // The first entry is fine and the second is not, so the check has to go past the start of the
    // table.
    const double outOfRange[2] = {0.0, 1.5};
    // Four values, the number function type 2 takes, with the bad one first.
    const double nan[4] = {std::nan(""), 1, 0, 0};
    // Seven values are enough for the longest function type, so the call with type 5 fails because
    // of the type and not for want of parameters.
    const double ok[7] = {2.2, 1, 0, 0, 0, 0, 0};
    const std::vector<std::pair<const char*, std::function<IccProfError()>>> cases = {
        {"gamma 0", [&] { return IccProfSetRedTRCtagGamma(h, 0.0); }},
        {"gamma 300", [&] { return IccProfSetRedTRCtagGamma(h, 300.0); }},
        {"one entry", [&] { return IccProfSetRedTRCtagEntries(h, 1, ok); }},
        {"entry above 1", [&] { return IccProfSetRedTRCtagEntries(h, 2, outOfRange); }},
        {"null entries", [&] { return IccProfSetRedTRCtagEntries(h, 256, nullptr); }},
        {"function type 5", [&] { return IccProfSetRedTRCtagParam(h, 5, ok); }},
        {"NaN parameter", [&] { return IccProfSetRedTRCtagParam(h, 2, nan); }},
        {"version 1.0", [&] { return IccProfSetVersion(h, 1.0); }},
        {"version 5.0", [&] { return IccProfSetVersion(h, 5.0); }},
        {"intent 4", [&] { return IccProfSetRenderingIntent(h, 4); }},
        {"flags over 16 bits", [&] { return IccProfSetFlags(h, 0x10000, 0); }},
        {"class 0", [&] { return IccProfSetProfClass(h, 0); }},
        {"language 0", [&] { return IccProfV4SetDESCtag(h, 0, 0x5553, "x"); }},
        {"country digits", [&] { return IccProfSetDSCMtag(h, 0x656E, 0x3132, "x"); }},
        {"null text", [&] { return IccProfV2SetDESCtag(h, nullptr); }},
        {"broken UTF-8", [&] { return IccProfSetDSCMtag(h, 0x656E, 0x5553, "abc\xE3\x83"); }},
        {"overlong UTF-8", [&] { return IccProfV2SetCPRTtag(h, "\xC0\xAF"); }},
        {"NaN XYZ", [&] { return IccProfSetWTPTtag(h, std::nan(""), 1, 1); }},
        {"white without luminance",
         [&] {
             // A valid place for the result, which leaves the zero in the white as the only reason
             // to refuse.
             double m[9];
             return IccProfGetChromaticAdaptationTransformsByBradford(1, 0, 1, m);
         }},
        {"null chad", [&] { return IccProfSetCHADtag(h, nullptr); }},
    };
    // The lambdas hold references to the locals above, the handle included, so the profile must
    // stay open until this loop is done.
    for (const auto& [name, call] : cases)
        EXPECT_EQ(call(), IccProfErrBadArgument) << name;
    int32_t count = -1;
    uint32_t type = 0;
    // Seven refused calls aimed at the red curve; a tag found now would mean that one of them had
    // stored something.
    EXPECT_EQ(IccProfGetRedTRCtagInfo(h, &count, &type), IccProfErrTagNotFound);
    // Having no such texts is not an error: the call succeeds and the count goes from -1 to 0.
    EXPECT_EQ(IccProfGetNumDSCMtag(h, &count), IccProfErrNone);
    EXPECT_EQ(count, 0);
    double m[9], lumi = -1;
    EXPECT_EQ(IccProfGetCHADtag(h, m), IccProfErrTagNotFound);
    EXPECT_EQ(IccProfGetLUMItag(h, nullptr, &lumi, nullptr), IccProfErrTagNotFound);
    // The start value survives, so a getter that finds no tag leaves its output alone.
    EXPECT_EQ(lumi, -1);
    char buf[ICCPROF_TEXT_CAPACITY];
    EXPECT_EQ(IccProfV2GetDESCtag(h, buf), IccProfErrTagNotFound);
    // A signature needs four characters. "RGB" without its trailing space gives 0, and so does a
    // null pointer.
    EXPECT_EQ(IccProfStrToSig("RGB"), 0u);
    EXPECT_EQ(IccProfStrToSig(nullptr), 0u);
    IccProfClose(h);
}

// Four threads each create, save, reopen and read a profile 20 times. Each thread has its own file
// and its own text, so a mix-up between handles would show as a wrong text or a failed call.
TEST(ProfileKitHandles, ProfilesOnSeveralThreadsStayApart)
{
    twqz_test::TempDir dir;
    std::vector<std::thread> workers;
    // Sized in advance with one slot per thread: each thread changes only its own element, so no
    // lock is needed.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop variable changes while the thread runs; the rest is
        // captured by reference and outlives the threads thanks to the joins.
        workers.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                int32_t h = 0;
                const std::string path = dir.file("t" + std::to_string(t) + ".icc");
                const std::string text = "thread " + std::to_string(t);
                // The chain stops at the first failing call, and the close below runs either way,
                // so a failed round does not leave its profile open.
                bool ok = IccProfCreate(&h) == IccProfErrNone && IccProfSetVersion(h, 4.2) == IccProfErrNone &&
                          IccProfSetDSCMtag(h, 0x656E, 0x5553, text.c_str()) == IccProfErrNone &&
                          IccProfSave(h, path.c_str()) == IccProfErrNone;
                IccProfClose(h);
                int32_t r = 0;
                char buf[ICCPROF_TEXT_CAPACITY] = {0};
                uint16_t l, c;
                // Reads the saved file through a second handle; the text must be the one this
                // thread wrote.
                ok = ok && IccProfOpen(path.c_str(), &r) == IccProfErrNone &&
                     IccProfGetDSCMtagByIndex(r, 0, &l, &c, buf) == IccProfErrNone && text == buf;
                IccProfClose(r);
                if (!ok)
                    ++failures[size_t(t)];
            }
        });
    }
    // Joining comes before the counts are read and before the folder object is destroyed, since
    // the threads use both.
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}
