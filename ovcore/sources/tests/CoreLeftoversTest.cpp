// What a core host killed, or a front end gone, in the middle of work leaves behind: no temporary profile
// beside the profiles after the next start, and no run that refuses the next connection's.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CoreMessage.h"
#include "CoreProcess.h"
#include "FlexTestPeer.h"
#include "caljob/tests/CalMessages.h"
#include "sim/World.h"
#include "tempfile/TemporaryFile.h"
#include "vora/FlexByteArray.h"
#include "vora/FlexHandshake.h"

namespace fs = std::filesystem;
using vora_test::FlexTestPeer;

namespace {

const std::map<std::string, std::string> kProcsOnly = {{"20-procs.so", TW_PROCS_MODULE}};

std::int32_t firstInt(const CoreMessage& m)
{
    vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
    return b.readInt();
}

std::vector<unsigned char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> temporariesIn(const std::string& folder)
{
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder))
        if (twqz::TemporaryFile::isProfileTemporary(entry.path().filename().string()))
            out.push_back(entry.path().filename().string());
    return out;
}

// Whether two video-card tables give the same curves, whatever their lengths.
bool sameCurves(const std::array<std::vector<float>, 3>& a, const std::array<std::vector<float>, 3>& b)
{
    auto at = [](const std::vector<float>& table, double t) {
        const double x = t * static_cast<double>(table.size() - 1);
        const std::size_t i = std::min(static_cast<std::size_t>(x), table.size() - 2);
        return table[i] + (table[i + 1] - table[i]) * (x - static_cast<double>(i));
    };
    for (std::size_t c = 0; c < 3; ++c)
        for (int k = 0; k <= 16; ++k)
            if (a[c].size() < 2 || b[c].size() < 2 || std::fabs(at(a[c], k / 16.0) - at(b[c], k / 16.0)) > 1e-3)
                return false;
    return true;
}

// A profile of that size the plug-in takes as one: a header and one private tag of fill bytes.
std::vector<unsigned char> paddedProfile(std::size_t size, unsigned char fill)
{
    std::vector<unsigned char> b(size, fill);
    auto put = [&](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + std::size_t(i)] = static_cast<unsigned char>(v >> (24 - 8 * i));
    };
    std::fill(b.begin(), b.begin() + 144, 0);
    put(0, static_cast<uint32_t>(size));
    put(8, 0x02100000u);  // version 2.1
    put(12, 0x6D6E7472u); // 'mntr'
    put(16, 0x52474220u); // 'RGB '
    put(20, 0x58595A20u); // 'XYZ '
    put(36, 0x61637370u); // 'acsp'
    put(68, 0x0000F6D6u); // D50
    put(72, 0x00010000u);
    put(76, 0x0000D32Du);
    put(128, 1);
    put(132, 0x7A7A7A7Au); // a private tag
    put(136, 144);
    put(140, static_cast<uint32_t>(size - 144));
    return b;
}

} // namespace

TEST(CoreLeftoversTest, AProfileSaveKilledHalfWayLeavesNoTemporaryAfterTheNextStart)
{
    CoreProcess core(kProcsOnly);
    const std::string icc = core.root() + "/icc";
    fs::create_directories(icc);
    const std::string profile = icc + "/Display.icc";
    const std::vector<unsigned char> before(300 * 1024, 0x11);
    writeFile(profile, before);
    // What a save killed before this start left: its temporary, half written, with nobody holding it.
    writeFile(profile + ".Ab12Cd", std::vector<unsigned char>(4096, 0x22));
    // And one a save of another program holds right now: it stays.
    std::string held;
    const int heldFd = twqz::TemporaryFile::create(icc + "/Other.icc", &held);
    ASSERT_GE(heldFd, 0);

    const std::vector<unsigned char> after = paddedProfile(1200 * 1024, 0x33);
    vora::FlexByteArray save;
    save.writeInt(1);
    save.writeInt(static_cast<int>(after.size()));
    save.writeBytes(after.data(), after.size());
    save.writeString("Display.icc");
    save.writeString("10000001");
    save.writeString("2");
    save.writeInt(0);

    // Killed at different points of the save; each next start finds whatever it left.
    for (int delayMs : {0, 1, 2, 4, 8, 16}) {
        SCOPED_TRACE(delayMs);
        const unsigned short port = core.start();
        ASSERT_NE(port, 0) << core.output();
        EXPECT_EQ(temporariesIn(icc), std::vector<std::string>{fs::path(held).filename().string()});
        const std::vector<unsigned char> now = readFile(profile);
        EXPECT_TRUE(now == before || now == after) << now.size() << " bytes";
        FlexTestPeer peer(port);
        peer.sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
        ASSERT_TRUE(peer.nextFrame().isBytes());
        SendCommand(peer, "FlexTWCreateAndApplyProfile", save);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        core.stop(SIGKILL);
    }
    ASSERT_NE(core.start(), 0) << core.output();
    EXPECT_EQ(temporariesIn(icc), std::vector<std::string>{fs::path(held).filename().string()});
    const std::vector<unsigned char> last = readFile(profile);
    EXPECT_TRUE(last == before || last == after) << last.size() << " bytes";
    ::close(heldFd);
    ::unlink(held.c_str());
}

TEST(CoreLeftoversTest, AFrontEndGoneMidRunDoesNotHoldTheNextConnectionsRun)
{
    struct Run {
        const char* what;
        const char* command;
        const char* started; // a message that shows the run is under way
        const char* complete;
        const char* end;
    };
    const Run runs[] = {
        {"measurement", "FlexTWDoMeasurement", "FlexTWMeasurementProgress", "FlexTWMeasurementComplete",
         "FlexTWMeasurementEnd"},
        {"calibration", "FlexTWDoCalibration", "FlexTWCalibrationProgress", "FlexTWCalibrationComplete",
         "FlexTWCalibrationEnd"},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        CoreProcess core(kProcsOnly);
        twqz::sim::World world(core.simFolder());
        world.placeSensor("SIM000001", 2, -1, -1);
        const auto gammaBefore = world.display(2)->gammaTable();
        // Readings in real time: the first run is still going when its front end goes.
        world.setTimeScale(1);
        world.setMeasurementMs(1000);
        const unsigned short port = core.start();
        ASSERT_NE(port, 0) << core.output();
        auto request = [&](const std::string& sensor) {
            return std::string(run.command) == "FlexTWDoCalibration" ? CalibrationOfTheRK122(sensor).bytes()
                                                                     : MeasurementRequest(sensor, "10000001", "RK122");
        };
        {
            FlexTestPeer gone(port);
            const std::string sensor = OpenFirstSensor(gone);
            ASSERT_FALSE(sensor.empty());
            SendCommand(gone, run.command, request(sensor));
            CoreMessage::until(gone, run.started);
        }
        world.setTimeScale(0);
        world.setMeasurementMs(0);

        FlexTestPeer next(port);
        const std::string sensor = OpenFirstSensor(next);
        ASSERT_FALSE(sensor.empty());
        SendCommand(next, run.command, request(sensor));
        EXPECT_EQ(firstInt(CoreMessage::until(next, run.complete)), 0);
        SendCommand(next, run.end, vora::FlexByteArray());
        // The abandoned run put the display back as a cancel does, and the next one as its end does.
        EXPECT_TRUE(sameCurves(world.display(2)->gammaTable(), gammaBefore));
        EXPECT_EQ(core.stop(), 0);
    }
}
