// Every registered command, plug-in and framework alike, sent empty, truncated, random and
// absurd-count requests through the real core host: each answers or stays silent in time, the
// core falls back to idle and answers a fresh connection, and nothing outside its folders changes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ArgumentSyntax.h"
#include "CoreProcess.h"
#include "FlexTestPeer.h"
#include "TWProcs.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"
#include "vora/Exception.h"
#include "vora/FlexByteArray.h"
#include "vora/FlexHandshake.h"
#include "vora/FlexMediatorParamsFactory.h"

using vora_test::FlexTestPeer;

namespace {

namespace fs = std::filesystem;
typedef std::chrono::steady_clock Clock;
typedef std::vector<unsigned char> Bytes;

const std::map<std::string, std::string> kProcsOnly = {{"20-procs.so", TW_PROCS_MODULE}};
const char* const kSerial = "20000001";
const char* const kProduct = "RK111";
// The registry is walked by this many cores side by side, one ctest entry each.
const int kShards = 6;
// However many requests a command was sent, the next "Version" answers within this.
const auto kAnswerBound = std::chrono::seconds(30);

// One registered command: its name, and whether it is the plug-in's (bytes form but one).
struct Command {
    std::string name;
    bool plugin;
};

// The plug-in's registry and the framework's tables, read from the code itself.
std::vector<Command> registry()
{
    std::vector<Command> all;
    for (const TWProcs::Command& c : TWProcs::commands())
        all.push_back({c.name, true});
    // The framework's commands as the mediator registers them.
    vora::FlexMediatorParamsFactory::ProcTable table = vora::FlexMediatorParamsFactory().createProcs();
    for (auto& entry : table) {
        all.push_back({entry.first, false});
        delete entry.second;
    }
    return all;
}

Bytes bytesOf(const vora::FlexByteArray& a) { return Bytes(a.data(), a.data() + a.size()); }

// The argument layouts of the commands whose body is not the usual one (a monitor, then
// integers), in the command-line item form; BAIT stands for a file outside the core's folders.
const std::map<std::string, std::string> kLayouts = {
    {"FlexTWAgentCheckElapsedTime", "s:10000001 s:RK122 i:0 i:0 s:20000001 s:RK111 i:10 i:5"},
    {"FlexTWAgentCheckICCProfile", "s:10000001 s:RK122 i:0 s:1 s:BAIT s:20000001 s:RK111 i:0 s:2 s:BAIT"},
    {"FlexTWAgentCheckSignalMatching", "s:10000001 s:RK122 s:PQ s:20000001 s:RK111 s:HLG"},
    {"FlexTWAgentCheckVideoCardGammaIsLiner", "s:10000001 s:RK122 i:0 s:1 s:20000001 s:RK111 i:0 s:2"},
    {"FlexTWCheckMirroring", "i:2 s:1 s:2"},
    {"FlexTWScreenSetLinerVideoCardGamma", "s:1 s:2"},
    {"FlexTWSetFilePermission", "s:BAIT s:0777"},
    {"FlexTWOpenFileUsingDefaultApplication", "s:BAIT"},
    {"FlexTWOpenFileUsingAcrobatReaderOrDefaultApplication", "s:BAIT"},
    {"FlexTWGetICCProfileDesc", "s:BAIT"},
    {"FlexTWRemoveProfile", "s:1 s:BAIT"},
    {"FlexTWCreateAndApplyProfile", "i:1 i:4 x:01020304 s:hostile.icc s:20000001 s:1 i:0"},
    {"FlexTWGetCALData", "s:RK122 s:10000001 b:0"},
    {"FlexTWSetCALData", "s:RK122 s:10000001 i:4 x:01020304 b:0"},
    {"FlexTWGetCALDatabyRecordIndex", "s:RK122 s:10000001 b:0 i:1"},
    {"FlexTWSetCALDatabyRecordIndex", "s:RK122 s:10000001 i:1 b:0 x:" + std::string(64, '7') + " i:4 x:01020304"},
    {"FlexTWColorSensorGet10DegCorrectedXYZ", "i:301 s:RK122 h:258 h:2 d:1:6 d:2:6 d:3:6 d:4:6 d:5:6 d:6:6"},
    {"FlexTWGetSelfCalibrationDetailResultV2",
     "s:10000001 s:RK122 i:1 i:2 i:0 b:0 i:0 i:0 s:x i:2 i:2 i:0 b:0 i:0 i:0 s:y"},
    {"FlexTWGetSelfCalibrationDetailResultV5",
     "s:10000001 s:RK122 i:1 i:2 i:0 b:0 i:0 i:0 s:x i:2 i:2 i:0 b:0 i:0 i:0 s:y"},
    {"FlexTWFinishMain", "s:10000001 s:RK122 i:0 i:0 b:0 b:0 i:1 i:1 i:1 i:1 i:0 i:0 b:0 i:0 i:0"},
    {"FlexTWHeartbeat", "s:10000001 s:RK122 i:0 i:0 i:0 i:0"},
    {"FlexTWSetup", "b:0"},
    {"FlexTWGetICCProfiles", "h:0"},
    {"FlexTWNotifyAppStatus", "i:1"},
    {"FlexTWSetLoginItem", "i:0"},
    {"FlexTWHideSystemUI", "b:0"},
    {"FlexTWGamutUpdateCancelUpdate", "i:1"},
    {"FlexTWGamutUpdateEndUpdate", "i:1"},
    {"FlexTWGamutUpdateCleanup", "i:1 i:0"},
    {"FlexTWGamutUpdateBeginUpdate", "i:1 s:10000001 s:RK122 d:120:1 s:1 i:0 b:0 i:0 s:1 i:0 i:0"},
    {"FlexTWCreateTestPattern", "s:1 s:20000001 s:RK111 i:1"},
    {"FlexTWApplyMeasurementCorrection", "s:1 i:3 i:0 i:0"},
    {"FlexTWGetExCorrectionTable", "s:1"},
    {"FlexTWInitProfileForColorPatch", "s:1"},
};

// A well-formed body: the command's layout, or the usual one of a monitor and integers (1 each)
// for whatever follows.
Bytes validBody(const std::string& name, const std::string& bait)
{
    vora::FlexByteArray a;
    const auto layout = kLayouts.find(name);
    if (layout == kLayouts.end()) {
        a.writeString(kSerial);
        a.writeString(kProduct);
        for (int i = 0; i < 16; ++i)
            a.writeInt(1);
        return bytesOf(a);
    }
    std::istringstream items(layout->second);
    for (std::string item; items >> item;) {
        if (item == "s:BAIT")
            item = "s:" + bait;
        std::string error;
        EXPECT_TRUE(flexclient::appendArgument(item, a, error)) << name << ": " << error;
    }
    return bytesOf(a);
}

// Every request a bytes-form command is sent: empty, each truncation of its valid body and that
// body, random bytes, counts of -1 and 2^31-1, and paths outside the core's folders.
std::vector<Bytes> bytesCases(const std::string& name, const std::string& bait, unsigned seed)
{
    std::vector<Bytes> cases;
    const Bytes valid = validBody(name, bait);
    for (std::size_t n = 0; n <= valid.size(); ++n)
        cases.emplace_back(valid.begin(), valid.begin() + static_cast<long>(n));
    std::mt19937 random(seed);
    for (int i = 0; i < 4; ++i) {
        Bytes b(1 + random() % 48);
        for (unsigned char& c : b)
            c = static_cast<unsigned char>(random());
        cases.push_back(b);
    }
    for (int count : {-1, INT_MAX}) {
        vora::FlexByteArray alone, afterMonitor, asString;
        alone.writeInt(count);
        afterMonitor.writeString(kSerial);
        afterMonitor.writeString(kProduct);
        afterMonitor.writeInt(count);
        afterMonitor.writeInt(count);
        asString.writeInt(count);
        asString.writeString("x");
        cases.push_back(bytesOf(alone));
        cases.push_back(bytesOf(afterMonitor));
        cases.push_back(bytesOf(asString));
    }
    vora::FlexByteArray paths;
    paths.writeString(bait);
    paths.writeString(bait);
    paths.writeString("0777");
    paths.writeInt(1);
    cases.push_back(bytesOf(paths));
    return cases;
}

// The strings-form requests: none, too few, absurd counts and a path outside the core's folders.
std::vector<std::vector<std::string>> stringsCases(const std::string& bait)
{
    return {{},
            {kSerial},
            {kSerial, kProduct},
            {"-1"},
            {"2147483647"},
            {kSerial, kProduct, "-1", "2147483647"},
            {bait, "0777"},
            {std::string(300, 'x')}};
}

std::unique_ptr<FlexTestPeer> connect(unsigned short port)
{
    auto peer = std::make_unique<FlexTestPeer>(port);
    peer->sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
    peer->nextFrame();
    return peer;
}

// Reads frames until the answer to "Version"; false when it does not come within the bound.
bool versionAnswers(FlexTestPeer& peer)
{
    peer.sendStrings({"Version"});
    const auto deadline = Clock::now() + kAnswerBound;
    while (Clock::now() < deadline) {
        try {
            vora::FlexFrame f = peer.nextFrame();
            if (!f.isBytes()) {
                std::vector<std::string> s = f.strings();
                if (s.size() >= 2 && s[0] == "Return" && s[1] == "Version")
                    return true;
            }
        } catch (const vora::timeout_error&) {
            // One read waits as long as the longest FlexEchoDelay, so a clamped delay whose
            // request the core reached after the previous answer outlasts it: wait on.
        } catch (const std::exception&) {
            return false;
        }
    }
    return false;
}

// The core's user and system time so far, in clock ticks.
long cpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = all.rfind(')');
    if (at == std::string::npos)
        return -1;
    std::vector<std::string> fields;
    std::string field;
    for (std::size_t i = at + 2; i <= all.size(); ++i) {
        if (i == all.size() || all[i] == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += all[i];
        }
    }
    // After the name: state is field 3 of the line, utime 14 and stime 15.
    return fields.size() > 12 ? std::stol(fields[11]) + std::stol(fields[12]) : -1;
}

// True once a one-second window finds the core using less than a third of one processor.
bool fallsBackToIdle(pid_t pid)
{
    const long hz = ::sysconf(_SC_CLK_TCK);
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
        const long before = cpuTicks(pid);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long after = cpuTicks(pid);
        if (before >= 0 && after >= 0 && after - before < hz / 3)
            return true;
    }
    return false;
}

// Path, size, mode and modification time of everything under a folder.
std::map<std::string, std::string> snapshot(const std::string& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        struct stat st = {};
        ::lstat(e.path().c_str(), &st);
        out[e.path().string()] = std::to_string(st.st_size) + " " + std::to_string(st.st_mode) + " " +
                                 std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    }
    return out;
}

// A core host on a private world, with HOME and every folder it may write inside its tree, and a
// bait folder outside that tree that the requests name.
class HostileRequestTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        std::ofstream(bait_.file("bait.icc")) << "bait";
        ::chmod(bait_.file("bait.icc").c_str(), 0644);
        before_ = snapshot(bait_.path());
        port_ = core_.start();
        ASSERT_NE(port_, 0) << core_.output();
    }

    // Sends every case of one command on a fresh connection; true when "Version" answers after them.
    bool walk(const Command& c, unsigned seed)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FlexTestPeer> peer;
        try {
            peer = connect(port_);
            for (const Bytes& body : bytesCases(c.name, bait_.file("bait.icc"), seed)) {
                vora::FlexByteArray message;
                message.writeString(c.name);
                message.writeBytes(body.data(), body.size());
                peer->sendBytes(message);
            }
            if (!c.plugin || c.name == "FlexTWGetICCProfileData") {
                for (std::vector<std::string> strings : stringsCases(bait_.file("bait.icc"))) {
                    strings.insert(strings.begin(), c.name);
                    peer->sendStrings(strings);
                }
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.name << ": the connection failed while sending: " << e.what();
            return false;
        }
        return versionAnswers(*peer);
    }

    void judgeAfterwards()
    {
        EXPECT_TRUE(fallsBackToIdle(core_.pid())) << "the core keeps a processor busy";
        auto fresh = connect(port_);
        EXPECT_TRUE(versionAnswers(*fresh)) << "a fresh connection is not answered";
        fresh.reset();
        EXPECT_EQ(snapshot(bait_.path()), before_) << "a request changed a file outside the core's folders";
        // A leak check runs as the core ends: anything a request left unreachable fails its exit.
        EXPECT_EQ(core_.stop(), 0) << "the core did not end cleanly: " << core_.output();
    }

    twqz_test::TempDir bait_;
    CoreProcess core_{kProcsOnly};
    // The core inherits these; the core tree's own variables are set by CoreProcess.
    twqz_test::ScopedEnv home_{"HOME", core_.root() + "/home"};
    twqz_test::ScopedEnv tmp_{"TMPDIR", core_.root() + "/home"};
    twqz_test::ScopedEnv sysfs_{"TWQZ_SYSFS_DIR", core_.root() + "/sysfs"};
    twqz_test::ScopedEnv commonIcc_{"TWQZ_COMMON_ICC_DIR", core_.root() + "/common-icc"};
    twqz_test::ScopedEnv colourSync_{"TWQZ_COLORSYNC_DIR", core_.root() + "/colorsync"};
    twqz_test::ScopedEnv shared_{"TWQZ_SHARED_DIR", core_.root() + "/shared"};
    std::map<std::string, std::string> before_;
    unsigned short port_ = 0;
};

TEST_P(HostileRequestTest, EveryCommandOfTheShardSurvivesHostileRequests)
{
    const std::vector<Command> all = registry();
    ASSERT_GT(all.size(), 169u) << "the plug-in's and the framework's commands";
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (static_cast<int>(i % kShards) != GetParam() || all[i].name == "Exit")
            continue;
        EXPECT_TRUE(walk(all[i], static_cast<unsigned>(40 + i)))
            << all[i].name << " held its connection past the bound";
    }
    judgeAfterwards();
}

INSTANTIATE_TEST_SUITE_P(Shards, HostileRequestTest, ::testing::Range(0, kShards));

// "Exit" ends the connection or the core: walked on its own, it may end either, but never hangs
// and never leaves a file outside the core's folders changed.
class HostileExitTest : public HostileRequestTest {};

TEST_P(HostileExitTest, ExitSurvivesHostileRequests)
{
    if (walk({"Exit", false}, 40))
        judgeAfterwards();
    EXPECT_EQ(snapshot(bait_.path()), before_);
}

INSTANTIATE_TEST_SUITE_P(Alone, HostileExitTest, ::testing::Values(0));

} // namespace
