// Every kind of file the system replaces, saved in a child process killed at random moments: the file is the
// old one or the new one after each kill, never empty or part of either.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "AlertPort.h"
#include "EnglishTexts.h"
#include "InstallOptionPane.h"
#include "LinuxFileSystem.h"
#include "SystemVersionPort.h"
#include "WorkspacePort.h"
#include "colorsync/SimColorSync.h"
#include "config/Config.h"
#include "config/DetailConfig.h"
#include "config/SettingsFileWriters.h"
#include "device/CalDataRecords.h"
#include "profilekit/ProfileKit.h"
#include "sim/AtomicFile.h"
#include "tempfile/TemporaryFile.h"
#include "tempfile/WholeFile.h"
#include "testworld/TestWorld.h"
#include "utils/SHA256.h"

namespace {

namespace config = tw::netagent::config;
namespace device = tw::rizazoru::device;

const int kKillsPerKind = 40;
// A save takes a few milliseconds (it is flushed to disk): kills fall before, in and after saves.
const int kLongestDelayUs = 15000;

// Keeps a file that cannot be opened (nothing) apart from one that is empty (an empty string). The
// kill test counts both as broken, because neither saved variant may be empty.
std::optional<std::string> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The installer pane with the Linux file system, and nothing to start or show.
class QuietPane : public WorkspacePort, public AlertPort, public SystemVersionPort {
public:
    explicit QuietPane(const std::string& root) : files_(root, "/home/user/") {}
    std::vector<std::string> mountedLocalVolumePaths() override { return {}; }
    bool openFile(const std::string&) override { return true; }
    int run(const std::string&, const std::string&, const std::string&) override { return 1; }
    unsigned version() override { return 0x1100; }

    // Plays one visit to the pane: the choice is set, then leaving the pane puts it into effect.
    // The pane is built anew on each call and its log is dropped with it, so no state of the pane
    // carries over from one variant to the next.
    void leave(bool checkUpdate)
    {
        std::ostringstream log;
        InstallOptionPane pane(PanePorts{files_, *this, *this, texts_, *this, "/home/user/"}, kOptions, "/app", log);
        pane.setCheckUpdate(checkUpdate);
        pane.didExitPane();
    }

    // Below the root that kinds() passes in, this is the root/options folder the fixture creates
    // and lays the variants in.
    static constexpr const char* kOptions = "/options/";

private:
    LinuxFileSystem files_;
    EnglishTexts texts_;
};

// One row of the test's table. The closures hide the writers' different signatures, so one loop
// can drive them all. They run after kinds() has returned and therefore hold copies of its locals;
// the install option's save also captures the fixture, so a Kind must not outlive it.
struct Kind {
    const char* name;
    // The file, below the test's folder.
    std::string file;
    // Saves one of two variants; false when the save failed.
    std::function<bool(int variant)> save;
    // What the file holds as the system reads it; nothing when it cannot be read.
    std::function<std::optional<std::string>()> read;
};

// The two texts differ in content and in length, so a record cut short or mixed from both equals
// neither.
std::string calXml(int variant)
{
    return "<MonitorInfo Version=\"1\"><Name>" + std::string(variant ? "second" : "first") + "</Name></MonitorInfo>";
}

class WholeFileKillTest : public ::testing::Test {
protected:
    WholeFileKillTest()
    {
        world_.setFolder("TWQZ_COMMON_DATA_DIR", "common");
        world_.setFolder("TWQZ_COLORSYNC_DIR", "colorsync");
        world_.useFresh();
        records_ = file("records");
        options_ = file("root/options");
        std::filesystem::create_directories(records_);
        std::filesystem::create_directories(options_);
        // The configuration is one instance shared by the whole process: it is cleared before the
        // test's own data path is set, and the destructor clears it again so that path does not
        // reach later tests.
        config::DetailConfig::Inst().reset();
        config::DetailConfig::Inst().AdjustmentDataPath = {records_, true};
    }
    ~WholeFileKillTest() override
    {
        config::DetailConfig::Inst().reset();
        for (const std::int32_t handle : profiles_)
            IccProfClose(handle);
    }

    // A display profile whose description tells the variant.
    std::int32_t profile(int variant)
    {
        // EXPECT is used because ASSERT can only stand in a function that returns void. The handle
        // is recorded either way, and the destructor closes it, so callers must not.
        std::int32_t handle = 0;
        EXPECT_EQ(IccProfCreate(&handle), IccProfErrNone);
        EXPECT_EQ(IccProfV2SetDESCtag(handle, variant ? "Second" : "First"), IccProfErrNone);
        profiles_.push_back(handle);
        return handle;
    }

    std::string file(const std::string& name) const { return world_.root() + "/" + name; }

    std::vector<Kind> kinds()
    {
        const std::string connection = file("Connection.xml"), proxy = file("Proxy.xml");
        const std::string registration = file("config.xml"), detail = file("detail_config.xml");
        const std::string option = options_ + "/InstallOption.xml";
        const std::string paneRoot = world_.root() + "/root";
        const std::string display = file("Display.icc");
        const std::string store = file("world-store.txt");
        // Made once, before any fork: each child inherits both handles, and its loop spends its
        // time on saving, not on building profiles.
        const std::int32_t profiles[2] = {profile(0), profile(1)};
        const std::string uuid = twqz::colorsync::SimColorSync().displayUUID(1).value_or("");
        const std::string assignments = twqz::colorsync::SimColorSync::assignmentFolder() + "/displays.txt";
        // The inner lambda copies the path, because the reference parameter is no longer valid
        // when the read finally runs.
        auto bytesOf = [](const std::string& path) { return [path] { return readFile(path); }; };
        return {
            {"connection file", connection,
             [connection](int v) {
                 return tw::netagent::WriteConnectionFile(connection.c_str(),
                                                          v ? "https://b.test/x" : "https://a.test/x",
                                                          v ? "CODE-B" : "CODE-A", "Group", v ? 2 : 1);
             },
             bytesOf(connection)},
            {"proxy file", proxy,
             [proxy](int v) {
                 return tw::netagent::WriteProxyFile(proxy.c_str(), v ? "b.test" : "a.test", v ? 8080 : 3128);
             },
             bytesOf(proxy)},
            {"registration file", registration,
             [registration](int v) {
                 config::Config record;
                 record.Version = {1u, true};
                 record.PCCode = {v ? "PC-B" : "PC-A", true};
                 record.ConnectionCode = {"CODE", true};
                 return record.save(registration);
             },
             bytesOf(registration)},
            {"option file", detail,
             [detail](int v) {
                 config::DetailConfig options;
                 options.HttpsVerification = {false, true};
                 options.CertificateFile = {v ? "/b.pem" : "/a.pem", true};
                 return options.save(detail);
             },
             bytesOf(detail)},
            {"CAL-data record file", device::CreateExternalFilePath("12345678", "RK119", 3),
             [](int v) {
                 // The record is saved together with the SHA-256 digest of its XML. The digest is
                 // 32 bytes, and the vector has to have that size before get writes through the
                 // bare pointer.
                 const std::string xml = calXml(v);
                 std::vector<unsigned char> digest(32);
                 tw::rizazoru::SHA256::get(digest.data(), xml.data(), xml.size());
                 // This writer reports success as 0, so the result is turned into the true that
                 // save promises.
                 return device::SaveCALDataToExternalFile("12345678", "RK119", 3, digest, xml) == 0;
             },
             []() -> std::optional<std::string> {
                 std::string xml;
                 // Compares the XML the record reader returns, not the raw bytes. A record the
                 // reader refuses gives nothing, which the test counts as broken.
                 if (!device::GetCALDataXMLStringByRecordIndexFromExternalFile("12345678", "RK119", 3, xml))
                     return std::nullopt;
                 return xml;
             }},
            {"install option", option,
             [this, paneRoot](int v) {
                 // The package lays the variant down whole; the pane puts it in place.
                 const std::string variant = options_ + (v ? "/InstallOption_true.xml" : "/InstallOption_false.xml");
                 if (!twqz::WholeFile::replace(variant, v ? "<Option>true</Option>\n" : "<Option>false</Option>\n",
                                               0644))
                     return false;
                 // leave() returns nothing, so true here only says the variant was laid down.
                 // Whether the pane put it in place shows when the option file is read back and
                 // the two variants have to differ.
                 QuietPane(paneRoot).leave(v != 0);
                 return true;
             },
             bytesOf(option)},
            {"display profile", display,
             [display, profiles](int v) { return IccProfSave(profiles[v], display.c_str()) == IccProfErrNone; },
             bytesOf(display)},
            // Not flushed to disk: a killed process must still leave the old store or the new.
            {"simulated world's store", store,
             [store](int v) {
                 try {
                     // 262144 bytes of a single letter: a store that is short or holds both
                     // letters matches neither variant.
                     twqz::sim::AtomicFile::replace(store, std::string(256 * 1024, v ? 'b' : 'a'));
                     return true;
                 } catch (const std::exception&) {
                     // Failure arrives as an exception here; it becomes false so that the child
                     // ends with its own exit code, as for the other kinds.
                     return false;
                 }
             },
             bytesOf(store)},
            {"display-profile assignments", assignments,
             [uuid, connection, proxy](int v) {
                 // The variants only need two different URLs. The connection and proxy files
                 // serve, and both have been saved by the time this kind has its turn.
                 return twqz::colorsync::SimColorSync().setCustomProfiles(
                     uuid, {{"1", twqz::colorsync::DictValue::url(v ? proxy : connection)}});
             },
             bytesOf(assignments)},
        };
    }

    // Saves in a child, the variants in turn, until it is killed a random while after it started.
    void killWhileSaving(const Kind& kind, std::mt19937& random)
    {
        // The pipe tells the parent that the child is running, so the random delay counts from
        // there and not from the fork, whose cost varies.
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(started[0]);
            (void)!::write(started[1], "s", 1);
            // i % 2 gives 0, 1, 0, 1 and so on, so each save replaces the other variant. The loop
            // ends only by the kill or by a failed save, and _exit then leaves without running the
            // fixture's cleanup in the child.
            for (int i = 0;; ++i) {
                if (!kind.save(i % 2))
                    ::_exit(3);
            }
        }
        ::close(started[1]);
        char byte = 0;
        ASSERT_EQ(::read(started[0], &byte, 1), 1);
        ::close(started[0]);
        ::usleep(std::uniform_int_distribution<int>(0, kLongestDelayUs)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child whose save failed has exited with code 3 before the signal could end it. Without
        // this check such rounds would pass as kills that did no harm.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saving child ended by itself";
    }

    // The temporaries of the file in its folder.
    static std::size_t temporariesOf(const std::string& path)
    {
        // For /a/Proxy.xml the last slash is at 2, giving the folder /a and the name Proxy.xml;
        // the path has to contain a slash.
        const std::size_t slash = path.find_last_of('/');
        DIR* dir = ::opendir(path.substr(0, slash).c_str());
        std::size_t found = 0;
        // A folder that cannot be opened ends the loop at once and counts as holding no
        // temporaries.
        while (const struct dirent* entry = dir ? ::readdir(dir) : nullptr)
            found += twqz::TemporaryFile::isTemporaryOf(entry->d_name, path.substr(slash + 1)) ? 1 : 0;
        if (dir)
            ::closedir(dir);
        return found;
    }

    // Still in place while the destructor's body closes the profiles, since members are destroyed
    // after it.
    twqz_test::TestWorld world_;
    std::string records_;
    std::string options_;
    std::vector<std::int32_t> profiles_;
};

TEST_F(WholeFileKillTest, AKilledSaveLeavesTheOldFileOrTheNew)
{
    // A new seed on every run varies the kill times; the trace prints it on failure, so the same
    // delays can be drawn again.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        std::optional<std::string> variants[2];
        // Both variants are first saved undisturbed to learn how each one reads. The file thus
        // holds variant 1 when the first child starts.
        for (int v = 0; v < 2; ++v) {
            ASSERT_TRUE(kind.save(v));
            variants[v] = kind.read();
            // A missing or empty variant would let a lost or emptied file pass as a good one later
            // on.
            ASSERT_TRUE(variants[v] && !variants[v]->empty());
        }
        // Equal variants would mean that a save changes nothing visible, and the comparison below
        // would prove little.
        ASSERT_NE(*variants[0], *variants[1]);
        int broken = 0;
        for (int kill = 0; kill < kKillsPerKind; ++kill) {
            killWhileSaving(kind, random);
            // A failed ASSERT in the helper returns only from the helper, so the test has to stop
            // itself here.
            if (HasFatalFailure())
                return;
            // Either variant is right, as the kill may fall before or after any rename. An
            // unreadable file gives nothing, which differs from both because both hold a value.
            const std::optional<std::string> now = kind.read();
            if (now != variants[0] && now != variants[1])
                ++broken;
        }
        EXPECT_EQ(broken, 0) << "of " << kKillsPerKind << " kills, the file was neither old nor new: " << kind.file;
        // The next save removes what the killed ones left beside the file.
        ASSERT_TRUE(kind.save(0));
        EXPECT_EQ(kind.read(), variants[0]);
        EXPECT_EQ(temporariesOf(kind.file), 0u);
    }
}

} // namespace
