// The calibration commands through the real core host and its procs plug-in, over a Flex connection.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CoreMessage.h"
#include "CoreProcess.h"
#include "FlexTestPeer.h"
#include "caljob/tests/CalMessages.h"
#include "caljob/tests/SwingMonitor.h"
#include "sim/DisplayState.h"
#include "sim/Hooks.h"
#include "sim/World.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/ResultCodeAssert.h"
#include "twqz_test/ScopedEnv.h"
#include "vora/FlexByteArray.h"
#include "vora/FlexHandshake.h"

namespace {

// The journal's lines of calls that answered a failure code.
std::vector<std::string> failedCalls(const CoreProcess& core)
{
    std::vector<std::string> failed;
    for (const std::string& line : twqz::sim::World(core.simFolder()).hooks().journal())
        if (line.find("\t0x8") != std::string::npos)
            failed.push_back(line);
    return failed;
}

// A front end that draws the patches it is asked for on the display under the sensor, as the front ends do
// on a system without the native patch window, and answers each request.
class DrawingFrontEnd {
public:
    DrawingFrontEnd(unsigned short port, const std::string& simFolder, int display)
        : peer(port), world_(simFolder), display_(display)
    {
    }

    // The next message that is not a request; requests on the way are drawn and answered.
    CoreMessage next()
    {
        for (;;) {
            vora::FlexFrame f = peer.nextFrame();
            if (::testing::Test::HasFailure())
                return CoreMessage();
            if (!f.isBytes()) {
                CoreMessage m;
                m.strings = f.strings();
                m.name = m.strings.empty() ? "" : m.strings.front();
                return m;
            }
            vora::FlexByteArray b(f.payload.data(), static_cast<unsigned>(f.payload.size()));
            CoreMessage m;
            m.name = b.readString();
            m.bytes.assign(f.payload.end() - static_cast<long>(b.bytesAvailable()), f.payload.end());
            if (!f.replyFlag)
                return m;
            if (m.name == "FlexTWShowColorPatch") {
                const double r = b.readDouble(), g = b.readDouble(), bl = b.readDouble();
                if (beforeShow)
                    beforeShow();
                world_.display(display_)->setBackground({r, g, bl});
            }
            vora::FlexByteArray answer;
            answer.writeString("Return" + m.name);
            peer.socket.send(vora::FlexFrame::encodeBytes(answer.data(), answer.size(), f.threadId, true));
        }
    }

    vora_test::FlexTestPeer peer;
    std::function<void()> beforeShow; // runs before a patch is drawn and its request answered

private:
    twqz::sim::World world_;
    int display_;
};

} // namespace

TEST(CalibrationHost, ACalibrationRightAfterAFrontEndDropsInItsBrightnessSettleIsNotRefusedAsBusy)
{
    // A stable panel, whose brightness search settles 7 s at the lowest brightness, under the reference sensor;
    // patches drawn by the front end, so the test knows where the run is when it turns the clock to real time.
    const std::map<std::string, std::string> plugins = {{"20-procs.so", TW_PROCS_MODULE}};
    CoreProcess core(plugins);
    twqz::sim::World::install(core.simFolder(),
                              twqz_test::WorldBuilder::calibrationPanels().monitor("30000001", "RK101", 1).xml());
    const std::string settings = core.root() + "/common/VORA/Tintwise 6";
    std::filesystem::create_directories(settings);
    std::ofstream(settings + "/config_twcore.xml") << "<config><useSoftwarePatch>true</useSoftwarePatch></config>\n";
    twqz_test::ScopedEnv oldSystem("TWQZ_SYSTEM_VERSION", "0x1070");
    twqz::sim::World world(core.simFolder());
    const unsigned short port = core.start();
    ASSERT_NE(port, 0) << core.output();
    auto request = [](const std::string& sensor) {
        CalRequest r;
        r.sensor = sensor;
        r.serial = "30000001";
        r.product = "RK101";
        r.display = "0x0";
        return r.bytes();
    };

    // The run goes by in virtual time up to its brightness step, then in real time: the front end drops
    // right after the white at full brightness was read, when the run settles for 7 s at the lowest.
    {
        DrawingFrontEnd first(port, core.simFolder(), 1);
        const std::string sensor = OpenFirstSensor(first.peer);
        ASSERT_FALSE(sensor.empty());
        bool nativeDone = false, realTime = false;
        first.beforeShow = [&] {
            if (nativeDone && !realTime) {
                world.setTimeScale(1);
                realTime = true;
            }
        };
        SendCommand(first.peer, "FlexTWDoCalibration", request(sensor));
        for (;;) {
            const CoreMessage m = first.next();
            ASSERT_FALSE(::testing::Test::HasFailure());
            ASSERT_NE(m.name, "FlexTWCalibrationComplete") << "the run ended before its brightness step";
            if (m.name == "FlexTWDoCalibrationResult") {
                vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
                ASSERT_EQ(b.readInt(), 0);
            }
            if (m.name != "FlexTWCalibrationProgress")
                continue;
            vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
            const int32_t phase = b.readInt();
            b.readInt();
            b.readInt();
            const int32_t patch = b.readInt();
            nativeDone = nativeDone || phase == 5; // the native colours are measured
            if (realTime && phase == 6 && patch == 0xFFFFFF)
                break; // the white at full brightness, read in the brightness step
        }
        first.peer.abort();
    }

    // The next front end's calibration starts: the dropped run is over within its cancel.
    DrawingFrontEnd second(port, core.simFolder(), 1);
    const std::string sensor = OpenFirstSensor(second.peer);
    ASSERT_FALSE(sensor.empty());
    SendCommand(second.peer, "FlexTWDoCalibration", request(sensor));
    CoreMessage m;
    do
        m = second.next();
    while (m.name != "FlexTWDoCalibrationResult" && !::testing::Test::HasFailure());
    vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
    EXPECT_CODE(0, b.readInt()) << "refused while the dropped front end's run settled";
    world.setTimeScale(0);
    second.peer.close();
    EXPECT_EQ(core.stop(), 0);
}

TEST(CalibrationHost, ACalibrationRightAfterAFrontEndDropsInTheSwingSensorsSettleIsNotRefusedAsBusy)
{
    // A monitor with a swing sensor alone, in real time until the drop.
    const std::map<std::string, std::string> plugins = {{"20-procs.so", TW_PROCS_MODULE}};
    CoreProcess core(plugins);
    twqz_test::WorldBuilder builder;
    builder.timeScale(1).journal().display(1, 0, 1920, 1200, true);
    caljob_test::addSwingMonitor(builder, 1);
    twqz::sim::World::install(core.simFolder(), builder.xml());
    twqz::sim::World world(core.simFolder());
    const unsigned short port = core.start();
    ASSERT_NE(port, 0) << core.output();
    // The built-in sensor as a front end opens it: its handle.
    auto openSwingSensor = [](vora_test::FlexTestPeer& peer) {
        peer.sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
        if (!peer.nextFrame().isBytes())
            return std::string();
        peer.sendStrings({"FlexMDOpenWithMonitorSerialProduct", "swing", caljob_test::kSwingS, caljob_test::kSwingP});
        const CoreMessage opened = CoreMessage::until(peer, "ReturnFlexMDOpen");
        return opened.strings.size() >= 3 && opened.strings[2] != "Error" ? opened.strings[2] : std::string();
    };
    auto request = [](const std::string& sensor) {
        CalRequest r;
        r.sensor = sensor;
        r.serial = caljob_test::kSwingS;
        r.product = caljob_test::kSwingP;
        r.display = "0x0";
        r.withLightness = true;
        return r.bytes();
    };

    // The front end drops once the run rests in the 10 s after the sensor's dark calibration (the patch hidden
    // with the backlight back on); from there on the clock is virtual again.
    {
        vora_test::FlexTestPeer first(port);
        const std::string sensor = openSwingSensor(first);
        ASSERT_FALSE(sensor.empty());
        SendCommand(first, "FlexTWDoCalibration", request(sensor));
        bool settling = false;
        for (int polls = 0; !settling && polls < 3000; ++polls) {
            bool lit = false;
            for (const std::string& line : world.hooks().journal()) {
                lit = lit || line.find("\tDxCtrlSetBackLightState\t" + std::string(caljob_test::kSwingS) + " " +
                                       caljob_test::kSwingP + " 1\t") != std::string::npos;
                settling = settling || (lit && line.find("\tDxCtrlHideColorPatch\t") != std::string::npos);
            }
            if (!settling)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(settling) << "the run never reached the settle";
        first.abort();
        world.setTimeScale(0);
    }

    // The next front end's calibration starts: the dropped run is over within its cancel.
    vora_test::FlexTestPeer second(port);
    const std::string sensor = openSwingSensor(second);
    ASSERT_FALSE(sensor.empty());
    SendCommand(second, "FlexTWDoCalibration", request(sensor));
    const CoreMessage m = CoreMessage::until(second, "FlexTWDoCalibrationResult");
    vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
    EXPECT_CODE(0, b.readInt()) << "refused while the dropped front end's run settled";
    second.close();
    EXPECT_EQ(core.stop(), 0);
}

TEST(CalibrationHost, ACalibrationOverAFlexConnection)
{
    const std::map<std::string, std::string> plugins = {{"20-procs.so", TW_PROCS_MODULE}};
    CoreProcess core(plugins);
    {
        // The reference colorimeter hangs on the monitor with its own patch and 6-colour lightness.
        twqz::sim::World world(core.simFolder());
        world.placeSensor("SIM000001", 2, -1, -1);
        world.setJournal(true);
    }
    const unsigned short port = core.start();
    ASSERT_NE(port, 0) << core.output();
    auto peer = std::make_unique<vora_test::FlexTestPeer>(port);

    const std::string handle = OpenFirstSensor(*peer);
    ASSERT_FALSE(handle.empty());

    CalRequest r = CalibrationOfTheRK122(handle);
    r.brightnessType = 2;
    r.brightness = 120.0;
    SendCommand(*peer, "FlexTWDoCalibration", r.bytes());

    std::vector<CoreMessage> progress;
    std::vector<int32_t> started;
    CoreMessage done;
    for (;;) {
        CoreMessage f = CoreMessage::next(*peer);
        if (f.name == "FlexTWDoCalibrationResult") {
            vora::FlexByteArray b(f.bytes.data(), static_cast<unsigned>(f.bytes.size()));
            started.push_back(b.readInt());
        } else if (f.name == "FlexTWCalibrationProgress") {
            progress.push_back(f);
        } else if (f.name == "FlexTWCalibrationComplete") {
            done = f;
            break;
        }
        if (::testing::Test::HasFailure())
            return;
    }
    EXPECT_EQ(started, std::vector<int32_t>{0});
    EXPECT_FALSE(progress.empty());
    const Completion c = Completion::parse(done.bytes, true, false);
    if (c.result != 0) {
        twqz::sim::World world(core.simFolder());
        auto j = world.hooks().journal();
        for (std::size_t i = j.size() > 40 ? j.size() - 40 : 0; i < j.size(); ++i)
            std::fprintf(stderr, "%s\n", j[i].c_str());
    }
    ASSERT_EQ(c.result, 0);
    EXPECT_EQ(c.left, 0u);
    EXPECT_EQ(c.product, "RK122");
    EXPECT_EQ(c.serialPart, "001");
    EXPECT_EQ(c.deviceId, 1);
    EXPECT_EQ(c.brightnessText, "120.000000\n");
    EXPECT_NEAR(c.whiteLuminance, 120.0, 5.0);

    // The end joins the run; the connection goes on answering.
    SendCommand(*peer, "FlexTWCalibrationEnd", vora::FlexByteArray());
    peer->sendStrings({"Version"});
    CoreMessage f;
    do
        f = CoreMessage::next(*peer);
    while (f.name != "Return" && !::testing::Test::HasFailure());
    peer->close();
    EXPECT_EQ(core.stop(), 0);
}

TEST(CalibrationHost, AMeasurementRightAfterACalibrationCompletesWithTheFiveColours)
{
    const std::map<std::string, std::string> plugins = {{"20-procs.so", TW_PROCS_MODULE}};
    CoreProcess core(plugins);
    twqz::sim::World(core.simFolder()).setJournal(true); // the reference colorimeter hangs on display 1
    const unsigned short port = core.start();
    ASSERT_NE(port, 0) << core.output();
    auto peer = std::make_unique<vora_test::FlexTestPeer>(port);
    const std::string handle = OpenFirstSensor(*peer);
    ASSERT_FALSE(handle.empty());

    // Done when the frame of that name comes; its bytes.
    auto until = [&](const std::string& name) {
        for (;;) {
            CoreMessage f = CoreMessage::next(*peer);
            if (f.name == name || ::testing::Test::HasFailure())
                return f.bytes;
        }
    };
    // The edition that calibrates colour-mode monitors such as the RK111.
    vora::FlexByteArray setup;
    setup.writeBool(true);
    SendCommand(*peer, "FlexTWSetup", setup);
    until("ReturnFlexTWSetup");
    CalRequest r;
    r.sensor = handle;
    r.display = "0x0";
    SendCommand(*peer, "FlexTWDoCalibration", r.bytes());
    const int32_t calibrated = Completion::parse(until("FlexTWCalibrationComplete"), false, false).result;
    ASSERT_EQ(calibrated, 0) << ::testing::PrintToString(failedCalls(core));
    SendCommand(*peer, "FlexTWCalibrationEnd", vora::FlexByteArray());

    twqz::sim::World(core.simFolder()).hooks().clearJournal();
    SendCommand(*peer, "FlexTWDoMeasurement", MeasurementRequest(handle, r.serial, r.product));
    const std::vector<unsigned char> done = until("FlexTWMeasurementComplete");
    vora::FlexByteArray b(done.data(), static_cast<unsigned>(done.size()));
    const int32_t result = b.readInt();
    // The monitor's state is read back after the colours: every table read must be one the monitor has.
    EXPECT_EQ(result, 0) << ::testing::PrintToString(failedCalls(core));
    double xyz[15];
    for (double& v : xyz)
        v = b.readDouble();
    EXPECT_GT(xyz[9 + 1], xyz[12 + 1]) << "white is brighter than black";
    SendCommand(*peer, "FlexTWMeasurementEnd", vora::FlexByteArray());
    peer->close();
    EXPECT_EQ(core.stop(), 0);
}
