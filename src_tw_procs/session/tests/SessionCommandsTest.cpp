/*
 * Runs the session commands for set-up, cleanup, application status and file permission against
 * private folders, and checks replies, files, locks and configuration. Most tests call a handler
 * object directly and read its answer from FrameRecorder; one goes through the registry by command
 * name. The configuration and the lock table are shared by the whole process, so the order of
 * set-up and cleanup within a test matters. Two connections, connA and connB, show that what one
 * releases does not touch the other.
 */
#include "session/tests/SessionFixture.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "TWProcs.h"
#include "TWProcsConfig.h"
#include "dxlock/dxlock.h"
#include "session/FlexTWCleanup.h"
#include "session/FlexTWNotifyAppStatus.h"
#include "session/FlexTWSetFilePermission.h"
#include "session/FlexTWSetup.h"
#include "session/SessionLocks.h"
#include "vora/OSUtilities.h"

namespace fs = std::filesystem;

namespace {

// The set-up reply in the order of its fields; decodeSetup must read them in the same order.
struct SetupReply {
    short admin;
    std::string dataFolder, commonIcc, userIcc, decimal, grouping;
};

SetupReply decodeSetup(const FrameRecorder::Message& m)
{
    vora::FlexByteArray r(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
    SetupReply s;
    s.admin = r.readShort();
    s.dataFolder = r.readString();
    s.commonIcc = r.readString();
    s.userIcc = r.readString();
    s.decimal = r.readString();
    s.grouping = r.readString();
    EXPECT_EQ(r.bytesAvailable(), 0u);
    return s;
}

// Sends the edition flag as the whole request body and passes on the handler's own result, which
// the tests expect to be false even though a reply was sent.
bool setup(void* conn, bool qz)
{
    vora::FlexByteArray a;
    a.writeBool(qz);
    FlexTWSetup h;
    return h(conn, a.data(), a.size());
}

} // namespace

class SessionCommandsTest : public SessionFixture {};

TEST_F(SessionCommandsTest, SetupMakesTheEditionFolderAndRepliesWithFoldersAndSeparators)
{
    // LC_ALL overrides the other locale variables, so a name that does not exist leaves the
    // handler without a usable locale whatever the machine's settings are.
    twqz_test::ScopedEnv locale("LC_ALL", "xx_XX.no-such-locale");
    for (bool qz : {true, false}) {
        FrameRecorder::clear();
        EXPECT_FALSE(setup(connA, qz));
        const std::string folder = dataDir() + "/VORA" + (qz ? "/Tintwise QZ" : "/Tintwise 6");
        // Nothing in the test creates this folder, so its presence shows that the set-up did.
        EXPECT_TRUE(fs::is_directory(folder));
        auto sent = sentTo(connA);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].kind, FrameRecorder::BytesAsync);
        EXPECT_EQ(sent[0].name, "ReturnFlexTWSetup");
        SetupReply r = decodeSetup(sent[0]);
        // Asked at run time, because the result depends on the account running the tests.
        EXPECT_EQ(r.admin, vora::HasAdminAuthority() ? 1 : 0);
        EXPECT_EQ(r.dataFolder, folder);
        EXPECT_EQ(r.commonIcc, dir_.path() + "/icc-common");
        EXPECT_EQ(r.userIcc, dir_.path() + "/icc-user");
        // No locale to ask: the fall-back separators.
        EXPECT_EQ(r.decimal, ".");
        EXPECT_EQ(r.grouping, ",");
        // The loop goes from true to false, so the second pass shows that a later set-up replaces
        // the edition.
        EXPECT_EQ(TWProcsConfig::Inst()->getIsQZ(), qz);
    }
}

TEST_F(SessionCommandsTest, CleanupStopsTheMeasureLogUntilTheNextSetupAndKeepsTheEdition)
{
    const std::string configDir = dataDir() + "/VORA/Tintwise 6";
    fs::create_directories(configDir);
    const std::string log = dir_.file("measure.log");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // set-up reads it. It lies in the Tintwise 6 folder although the set-ups below pass true.
    std::ofstream(configDir + "/config_twcore.xml") << "<config><measureLog>" << log << "</measureLog></config>";

    setup(connA, true);
    TWProcsConfig::Inst()->measureLog("A", "1");
    FlexTWCleanup cleanup;
    // Cleanup takes no body: null bytes and length 0.
    EXPECT_FALSE(cleanup(connA, static_cast<const unsigned char*>(nullptr), 0));
    EXPECT_TRUE(sentTo(connA).size() == 1); // the set-up's reply only
    // Written between cleanup and the next set-up, so this line must be absent from the log.
    TWProcsConfig::Inst()->measureLog("B", "2");
    EXPECT_TRUE(TWProcsConfig::Inst()->getIsQZ());
    setup(connA, true);
    TWProcsConfig::Inst()->measureLog("C", "3");

    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each entry is name, tab, value and newline. C follows A directly, so the second set-up
    // appended to the log and did not start it anew.
    EXPECT_EQ(text, "A\t1\nC\t3\n");
}

TEST_F(SessionCommandsTest, CleanupOfOneConnectionLeavesAnotherConnectionsLocksAndTheLockLibrary)
{
    setup(connA, false);
    setup(connB, false);
    SessionLocks& locks = SessionLocks::instance();
    // Each connection takes a long lock on a different monitor, so cleanup of connA has one lock
    // to release and one to leave alone.
    ASSERT_EQ(locks.longLock(connA, "11110001", "RK122"), DXL_OK);
    ASSERT_EQ(locks.longLock(connB, "22220002", "RK122"), DXL_OK);

    FlexTWCleanup cleanup;
    cleanup(connA, static_cast<const unsigned char*>(nullptr), 0);

    // A's monitor is free again; B's stays under its long lock; the library still answers.
    EXPECT_EQ(DXLShortProcLock("test", "11110001", "RK122", 0), DXL_OK);
    EXPECT_EQ(DXLShortProcUnlock("test", "11110001", "RK122"), DXL_OK);
    EXPECT_EQ(DXLShortProcLock("test", "22220002", "RK122", 0), DXL_ERR_LONG_HELD);
    // A successful unlock by connB shows that it still owned the lock after the other connection's
    // cleanup.
    EXPECT_EQ(locks.longUnlock(connB, "22220002", "RK122"), DXL_OK);
    cleanup(connB, static_cast<const unsigned char*>(nullptr), 0);
    // Even with both connections cleaned up, the lock library must still serve short locks.
    EXPECT_EQ(DXLShortProcLock("test", "22220002", "RK122", 0), DXL_OK);
    EXPECT_EQ(DXLShortProcUnlock("test", "22220002", "RK122"), DXL_OK);
}

TEST_F(SessionCommandsTest, NotifyAppStatusAnswersFalse)
{
    vora::FlexByteArray a;
    a.writeInt(3);
    FlexTWNotifyAppStatus h;
    EXPECT_FALSE(h(connA, a.data(), a.size()));
    auto sent = sentTo(connA);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "ReturnFlexTWNotifyAppStatus");
    // The answer is one byte, 0, for false.
    EXPECT_EQ(sent[0].bytes, std::vector<unsigned char>{0});
}

TEST_F(SessionCommandsTest, SetFilePermissionChangesOnlyDataFolderFilesAndSendsNothing)
{
    const std::string folder = dataDir() + "/VORA/Tintwise QZ";
    fs::create_directories(folder);
    // Quotes, a semicolon and spaces test that the path is taken whole. neighbour is the part
    // before the first space, so a path split there would change that file instead.
    const std::string odd = folder + "/it's \"a\"; file";
    const std::string neighbour = folder + "/it's";
    const std::string outside = dir_.file("outside");
    const std::string link = folder + "/link";
    // A second name of the outside file inside the folder, and a folder link leading out.
    const std::string hard = folder + "/hard";
    const std::string through = folder + "/through";
    for (const std::string& f : {odd, neighbour, outside})
        std::ofstream(f) << "x";
    // The outside file must exist before the hard link to it can be made.
    fs::create_symlink(outside, link);
    fs::create_hard_link(outside, hard);
    fs::create_directory_symlink(dir_.path(), through);
    // Sets a known start of 0600, independent of the umask in force when the files were created.
    for (const std::string& f : {odd, neighbour, outside})
        ::chmod(f.c_str(), 0600);

    struct Case {
        std::string path, mode;
        bool changed;
        mode_t expected; // the odd file's bits after the call
    };
    // The cases run in order on the same file, so each expected mode builds on the one before.
    // From 0644, "u+x,g=u" first gives the owner 7 and then copies that to the group: 0774. A
    // refused case leaves 0775 as it was.
    const Case cases[] = {
        {odd, "640", true, 0640},
        {odd, "a+r", true, 0644},
        {odd, "u+x,g=u", true, 0774},
        {odd, "go-rwx", true, 0700},
        {odd, "4777", true, 0775}, // neither setuid nor world-write is added
        {odd, "a+rw", true, 0775},
        {odd, "u+s", true, 0775},
        {odd, "rw-r", false, 0775}, // not a mode
        {odd, "", false, 0775},
        {odd, "99", false, 0775},
        {outside, "666", false, 0775},
        {link, "666", false, 0775},
        {hard, "640", false, 0775},
        {through + "/outside", "640", false, 0775},
        {"relative/path", "666", false, 0775},
        {folder + "/missing", "666", false, 0775},
    };
    FlexTWSetFilePermission h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.mode);
        vora::FlexByteArray a = args({c.path, c.mode});
        EXPECT_EQ(h(connA, a.data(), a.size()), c.changed);
        struct stat st;
        // Looks at the odd file even when the case names another path, so a refused call that
        // changed it would show.
        ASSERT_EQ(::stat(odd.c_str(), &st), 0);
        // The mask 07777 keeps the setuid, setgid and sticky bits, so one added by "4777" or "u+s"
        // would fail the comparison.
        EXPECT_EQ(st.st_mode & 07777, c.expected);
    }
    struct stat st;
    ASSERT_EQ(::stat(neighbour.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The symbolic link, the hard link and the path through the folder link all lead to this file,
    // so one check covers those cases too.
    ASSERT_EQ(::stat(outside.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_TRUE(sentTo(connA).empty());
}

TEST_F(SessionCommandsTest, SessionCommandsAreLiveInTheRegistry)
{
    // What CreateProcs returns is given back through DeleteProcs, hence the custom deleter.
    std::unique_ptr<TWProcs, void (*)(TWProcs*)> procs(CreateProcs(), DeleteProcs);
    vora::FlexByteArray a;
    a.writeBool(false);
    EXPECT_FALSE(procs->willProcBytes(connA, "FlexTWSetup", a.data(), a.size()));
    EXPECT_FALSE(procs->willProcBytes(connA, "FlexTWCleanup", nullptr, 0));
    auto sent = sentTo(connA);
    // One message for two commands: cleanup is dispatched but sends no reply.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "ReturnFlexTWSetup");
}

TEST_F(SessionCommandsTest, ALocaleWithoutGroupingAnswersTheUsualGroupingSeparator)
{
    // The C locale exists but has an empty grouping separator, unlike the missing locale tested
    // above; the reply must still carry a comma.
    twqz_test::ScopedEnv locale("LC_ALL", "C");
    FrameRecorder::clear();
    EXPECT_FALSE(setup(connA, false));
    auto sent = sentTo(connA);
    ASSERT_EQ(sent.size(), 1u);
    SetupReply r = decodeSetup(sent[0]);
    EXPECT_EQ(r.decimal, ".");
    EXPECT_EQ(r.grouping, ",");
}
