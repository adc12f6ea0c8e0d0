// The network settings save through the real core host, killed while it writes: the connection and proxy files
// a front end saved are always the old ones or the new ones, never empty or cut.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CoreMessage.h"
#include "CoreProcess.h"
#include "FlexTestPeer.h"
#include "sim/World.h"
#include "testworld/WorldBuilder.h"
#include "vora/FlexByteArray.h"
#include "vora/FlexHandshake.h"

namespace fs = std::filesystem;

namespace {

const int kKills = 12;
// Saves sent at once: the core is still writing them when the kill comes.
const int kSavesPerRun = 200;

// A file that cannot be opened gives an empty string, so a missing file and an empty one look the
// same to the comparisons below.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The strings go out in this fixed order: the two target paths, then the connection values, then
// the proxy values. Numbers travel as text, and any variant other than 0 selects the second set.
vora::FlexByteArray saveArguments(const std::string& folder, int variant)
{
    vora::FlexByteArray a;
    for (const std::string& v :
         {folder + "/Connection.xml", folder + "/Proxy.xml",
          std::string(variant ? "https://second.test/api" : "https://first.test/api"),
          std::string(variant ? "CODE-2" : "CODE-1"), std::string(variant ? "2" : "1"), std::string("Group"),
          std::string(variant ? "proxy2.test" : "proxy1.test"), std::string(variant ? "8080" : "3128")})
        a.writeString(v);
    return a;
}

// The check is an EXPECT because gtest's ASSERT macros need a function that returns void. A
// refused handshake is therefore recorded, but the peer is still returned.
std::unique_ptr<vora_test::FlexTestPeer> connect(unsigned short port)
{
    auto peer = std::make_unique<vora_test::FlexTestPeer>(port);
    peer->sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
    EXPECT_TRUE(peer->nextFrame().isBytes());
    return peer;
}

} // namespace

TEST(SaveKilledHost, TheSavedSettingsFilesAreOldOrNewAfterEachKill)
{
    // One CoreProcess serves the whole test: it is started again after each kill, and each run
    // writes over the files the last one left.
    CoreProcess core(std::map<std::string, std::string>{{"20-procs.so", TW_PROCS_MODULE}});
    twqz::sim::World::install(core.simFolder(), twqz_test::WorldBuilder::standard().xml());
    const std::string data = core.root() + "/common/VORA/Tintwise RizAzoru";
    fs::create_directories(data);
    const std::string files[] = {data + "/Connection.xml", data + "/Proxy.xml"};

    // Each file as the two saves write it.
    std::string variants[2][2];
    {
        // A reference run takes the expected contents from the core itself, so the test needs no
        // knowledge of the file format. Each pair of files is read only after the reply to its
        // save.
        const unsigned short port = core.start();
        ASSERT_NE(port, 0) << core.output();
        auto peer = connect(port);
        for (int v = 0; v < 2; ++v) {
            SendCommand(*peer, "FlexTWSaveNetworkSettingFiles", saveArguments(data, v));
            const CoreMessage reply = CoreMessage::until(*peer, "ReturnFlexTWSaveNetworkSettingFiles");
            ASSERT_EQ(reply.bytes, std::vector<unsigned char>(4, 0));
            for (int f = 0; f < 2; ++f)
                variants[f][v] = readFile(files[f]);
        }
        peer->close();
        ASSERT_EQ(core.stop(), 0);
    }
    // Were both variants to read alike, a save that ignored its arguments would pass unnoticed.
    ASSERT_NE(variants[0][0], variants[0][1]);
    ASSERT_NE(variants[1][0], variants[1][1]);

    // The trace prints the seed with a failure. The same seed repeats the delays, up to 20000
    // microseconds each, but not the scheduling of the processes.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int broken = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const unsigned short port = core.start();
        ASSERT_NE(port, 0) << core.output();
        auto peer = connect(port);
        for (int i = 0; i < kSavesPerRun; ++i)
            SendCommand(*peer, "FlexTWSaveNetworkSettingFiles", saveArguments(data, i % 2));
        // The first answer: the saves have begun.
        CoreMessage::until(*peer, "ReturnFlexTWSaveNetworkSettingFiles");
        ::usleep(std::uniform_int_distribution<int>(0, 20000)(random));
        // SIGKILL cannot be caught, so the core gets no chance to finish a write or tidy up.
        core.stop(SIGKILL);
        peer->close();
        for (int f = 0; f < 2; ++f) {
            const std::string now = readFile(files[f]);
            // Either variant is right, as the kill may fall before or after a replacement. The
            // files are judged separately: one may be old while the other is new.
            if (now != variants[f][0] && now != variants[f][1]) {
                ++broken;
                ADD_FAILURE() << files[f] << " after kill " << kill << ": " << now.size() << " bytes";
            }
        }
    }
    EXPECT_EQ(broken, 0);
}
