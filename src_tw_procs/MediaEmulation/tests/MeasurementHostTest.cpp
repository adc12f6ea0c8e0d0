// Device measurement through the real core host: a scripted browser on loopback shows the patches on a simulated
// display under the sensor, and the commands run as a front end sees them.
#include <gtest/gtest.h>

#include <lcms2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CoreMessage.h"
#include "CoreProcess.h"
#include "FlexTestPeer.h"
#include "HttpTestClient.h"
#include "PagePoller.h"
#include "TWResultCodes.h"
#include "sim/DisplayState.h"
#include "sim/Sensor.h"
#include "sim/World.h"
#include "testworld/SimJournal.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/ResultCodeAssert.h"
#include "twqz_test/ScopedEnv.h"
#include "vemu/LibVemu.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"
#include "vora/FlexHandshake.h"
#include "vora/Socket.h"

using twqz_test::Attributes;
using twqz_test::WorldBuilder;

namespace {

constexpr uint32_t kGeneral = vora::kErrorGeneral;
constexpr uint32_t kSensorFailure = TWCode::kSensorFailure;
constexpr uint32_t kTooClose = TWCode::kWhiteBlackTooClose;
constexpr uint32_t kCancelled = TWCode::kCancelled;
const char* const kReference = "SIM000001";

using Rgb = std::array<int, 3>;

// One patch as the host reports it. flag is 1 for a reading of the ahead list and 0 for one of the
// main list, and index counts from zero within each list. The -1 defaults are values no reading is
// expected to have.
struct Reading {
    int32_t flag = -1, index = -1;
    Rgb rgb{};
    double X = 0, Y = 0, Z = 0;
};

// Everything collect gathers from one run, in the order received. code starts at 1 because 0 means
// success: a run whose completion never arrives must not look like a good one. ahead tells whether
// the list message that follows the ahead readings came at all.
struct MeasuredRun {
    std::vector<Reading> progress;
    bool ahead = false;
    int32_t aheadType = -1;
    std::vector<Rgb> aheadMain, aheadTone;
    uint32_t code = 1;
    std::vector<Reading> complete; // flag and index unused
};

Rgb readRgb(vora::FlexByteArray& b)
{
    Rgb c{};
    for (int& v : c)
        v = b.readShort();
    return c;
}

std::vector<Rgb> readRgbList(vora::FlexByteArray& b)
{
    // A negative count is taken as zero and gives an empty list. The list is sized first and then
    // filled in place, three shorts to a colour.
    std::vector<Rgb> out(static_cast<std::size_t>(std::max(0, b.readInt())));
    for (Rgb& c : out)
        c = readRgb(b);
    return out;
}

vora::FlexByteArray bytesOf(const CoreMessage& m)
{
    return vora::FlexByteArray(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
}

// A second front end's connection, authorised as the first is.
std::unique_ptr<vora_test::FlexTestPeer> authorised(unsigned short port)
{
    auto peer = std::make_unique<vora_test::FlexTestPeer>(port);
    peer->sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
    // Reading the answer here also takes it off the connection, so the next frame a test reads
    // from this peer belongs to a command it sent itself.
    EXPECT_TRUE(peer->nextFrame().isBytes());
    return peer;
}

std::int32_t firstInt(const CoreMessage& m)
{
    vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
    return b.readInt();
}

// The session commands' monitor: the panel world's measured display.
vora::FlexByteArray monitorArgs()
{
    vora::FlexByteArray a;
    a.writeString("EMU00001");
    a.writeString("RK101");
    return a;
}

std::string localAddress()
{
    char address[64] = {0};
    unsigned length = sizeof address;
    // An empty result means that no local address was found. The set-up test then expects the
    // general error and an empty page address instead of success.
    return vora::Socket::GetLocalAddress(address, &length) ? address : "";
}

// RK101 on display 1 with a sensor of the given kind in its middle; waits take a twentieth of their time.
WorldBuilder panelWorld(int device = 1, const Attributes& sensor = {}, double scale = 0.05)
{
    WorldBuilder b = WorldBuilder::calibrationPanels();
    b.timeScale(scale).journal();
    b.monitor("EMU00001", "RK101", 1);
    // The noisy reference colorimeter unless the test asks for another.
    if (device != 1 || !sensor.empty()) {
        // The world's own sensors go first, so that the one added here is the sensor start opens.
        // A device other than 1 gets a serial of its own, which sensorSerial_ does not follow.
        b.withoutSensors();
        b.sensor(device == 1 ? kReference : "SIM000155", device == 1 ? "Reference" : "Spectroradiometer", device, 1,
                 sensor);
    }
    return b;
}

std::vector<Rgb> rgbOf(const std::vector<Reading>& list)
{
    std::vector<Rgb> out;
    for (const Reading& r : list)
        out.push_back(r.rgb);
    return out;
}

// The device XYZ of a synthetic display for each patch: sRGB-like primaries, one tone curve per channel.
using Tone = std::function<double(double)>;
// Adds the three primaries, each weighted by its channel's tone curve, to a black level of 0.2.
// With linear curves, {255, 0, 0} gives 41.44, 21.46, 2.13, and white gives a Y of 0.2 + 21.26 +
// 71.52 + 7.22 = 100.2. The result keeps the order of the patches, which callers rely on when they
// pair the two lists by index.
std::vector<std::array<double, 3>> syntheticXYZ(const std::vector<Rgb>& patches, const std::array<Tone, 3>& tone)
{
    const double primaries[3][3] = {{41.24, 21.26, 1.93}, {35.76, 71.52, 11.92}, {18.05, 7.22, 95.05}};
    std::vector<std::array<double, 3>> out;
    for (const Rgb& p : patches) {
        std::array<double, 3> xyz{0.2, 0.2, 0.2};
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                xyz[k] += primaries[c][k] * tone[c](p[c] / 255.0);
        out.push_back(xyz);
    }
    return out;
}

// Asks for the count first so that the buffer has its full size before the fill function writes
// into it. The tests compare the host's answers with the lists read here straight from the
// library.
std::vector<Rgb> libraryList(int (*count)(int*), int (*fill)(RGBColour*, int))
{
    int n = 0;
    count(&n);
    std::vector<RGBColour> list(static_cast<std::size_t>(n));
    fill(list.data(), n);
    std::vector<Rgb> out;
    for (const RGBColour& c : list)
        out.push_back({int(c.R), int(c.G), int(c.B)});
    return out;
}

// Writes the count and then three six-decimal numbers per entry, the layout that the estimate and
// profile requests share for their measurement lists.
void writeXYZList(vora::FlexByteArray& a, const std::vector<std::array<double, 3>>& list)
{
    a.writeInt(static_cast<int32_t>(list.size()));
    for (const auto& v : list)
        for (double c : v)
            a.writeDouble(c, 6);
}

} // namespace

// Runs one core process and one front-end connection for each test. A test calls start first,
// since the world, the port, the connection and the sensor are all set there. The usual path is
// then setup for a job handle and page address, openPage for the browser side, begin to start the
// run and collect to read its messages. The tests end by cleaning up the handle on the connection
// that created it.
class MeasurementHost : public ::testing::Test {
protected:
    MeasurementHost() : core_(std::map<std::string, std::string>{{"20-procs.so", TW_PROCS_MODULE}}) {}
    ~MeasurementHost() override
    {
        // The page poller goes first because it fetches from a server inside the core. Then the
        // connection closes, and only then is the core stopped, which must exit with 0. peer_ is
        // null when start was not reached or gave up early.
        poller_.reset();
        if (peer_)
            peer_->close();
        EXPECT_EQ(core_.stop(), 0);
    }

    // The order matters: the configuration, the profile folder and the simulated world are put in
    // place before core_.start, so the new process finds them when it looks. Only then can the
    // connection be opened and the sensor found, whose name begin later passes to the host.
    void start(const WorldBuilder& world)
    {
        // The measure log of the plug-in's configuration.
        const std::string config = core_.root() + "/common/VORA/Tintwise 6";
        ASSERT_EQ(std::system(("mkdir -p '" + config + "' '" + core_.root() + "/icc'").c_str()), 0);
        std::ofstream(config + "/config_twcore.xml") << "<config><measureLog>" << logPath() << "</measureLog></config>";
        twqz::sim::World::install(core_.simFolder(), world.xml());
        world_ = std::make_shared<twqz::sim::World>(core_.simFolder());
        const unsigned short port = core_.start();
        ASSERT_NE(port, 0) << core_.output();
        port_ = port;
        peer_ = std::make_unique<vora_test::FlexTestPeer>(port);
        sensor_ = OpenFirstSensor(*peer_);
        ASSERT_FALSE(sensor_.empty()) << core_.output();
    }

    std::string logPath() const { return core_.root() + "/measure.log"; }
    std::string iccFolder() const { return core_.root() + "/icc"; }

    void send(const char* name, const vora::FlexByteArray& args, vora_test::FlexTestPeer* peer = nullptr)
    {
        SendCommand(peer ? *peer : *peer_, name, args);
    }
    void handleCommand(const char* name, int32_t handle, vora_test::FlexTestPeer* peer = nullptr)
    {
        vora::FlexByteArray a;
        a.writeInt(handle);
        send(name, a, peer);
    }

    // The answer to a set-up. handle is filled even when code reports a failure, and such a handle
    // still has to be cleaned up; address is empty in that case.
    struct Setup {
        uint32_t code = 1;
        int32_t handle = 0;
        std::string address;
    };
    // Sends the set-up on the given connection, or on the test's own when peer is null, and reads
    // the answer from the same one. The two checks at the end pin the reply's exact length: code,
    // handle and address, with no byte missing or left over. Tests that do not care about the port
    // pass 0 and find the page through address.
    Setup setup(int32_t port, vora_test::FlexTestPeer* peer = nullptr)
    {
        vora::FlexByteArray a;
        a.writeInt(33);
        a.writeInt(33);
        a.writeInt(port);
        a.writeString("Hold the sensor against this page.");
        send("FlexTWMediaEmulationMeasureSetup", a, peer);
        vora::FlexByteArray b =
            bytesOf(CoreMessage::until(peer ? *peer : *peer_, "ReturnFlexTWMediaEmulationMeasureSetup"));
        Setup s;
        s.code = static_cast<uint32_t>(b.readInt());
        s.handle = b.readInt();
        s.address = b.readString();
        EXPECT_FALSE(b.shortRead());
        EXPECT_EQ(b.bytesAvailable(), 0u);
        return s;
    }

    // The page as the device's browser plays it, painting on display 1.
    void openPage(const Setup& s, PagePoller::Script script = {})
    {
        // The paint callback holds its own share of the world instead of a pointer to the fixture,
        // so the world lives at least as long as the poller that paints on it.
        std::shared_ptr<twqz::sim::World> world = world_;
        poller_ = std::make_unique<PagePoller>(
            s.address,
            [world](int r, int g, int b) {
                paint(*world, {r, g, b});
            },
            script);
        poller_->start();
    }

    static void paint(twqz::sim::World& world, const Rgb& c)
    {
        // Patches count from 0 to 255 and the simulated display takes 0 to 1, so a level of 128 is
        // painted as about 0.502.
        world.display(1)->setBackground({c[0] / 255.0, c[1] / 255.0, c[2] / 255.0});
    }

    // What a perfect instrument sees of that colour now.
    std::array<double, 3> trueXYZ(const Rgb& c)
    {
        // This changes what the display shows. Called while a page is painting or a run is
        // reading, it would disturb the measurement, so the tests stop the poller before they ask
        // for comparison values.
        paint(*world_, c);
        const auto v = world_->sensor(sensorSerial_)->trueXYZ();
        return {v[0], v[1], v[2]};
    }
    // What the sensor reads of that colour, but for its noise.
    std::array<double, 3> sensorXYZ(const Rgb& c)
    {
        paint(*world_, c);
        const auto sensor = world_->sensor(sensorSerial_);
        // Takes the light that truly falls on the sensor and passes it through the sensor's own
        // reading, so the instrument's systematic deviation is part of the expected value.
        const auto v = sensor->read(sensor->trueXYZ());
        return {v[0], v[1], v[2]};
    }

    // Only mode 0 carries a patch list: a count, then three shorts for each colour. The ahead run
    // of mode 1 sends none, because the host chooses its lists itself, and a list passed to begin
    // in that mode would be left out of the request.
    void begin(int32_t handle, int32_t mode, const std::vector<Rgb>& patches = {},
               vora_test::FlexTestPeer* peer = nullptr)
    {
        vora::FlexByteArray a;
        a.writeInt(handle);
        a.writeString(sensor_);
        a.writeInt(0);
        a.writeInt(0);
        a.writeInt(mode);
        if (mode == 0) {
            a.writeInt(static_cast<int32_t>(patches.size()));
            for (const Rgb& c : patches)
                for (int v : c)
                    a.writeShort(static_cast<short>(v));
        }
        send("FlexTWMediaEmulationBeginMeasurement", a, peer);
    }

    // Every message of one run up to its completion; onProgress may act after each reading.
    MeasuredRun collect(const std::function<void(const MeasuredRun&)>& onProgress = {})
    {
        MeasuredRun run;
        for (;;) {
            // Takes the messages one by one instead of skipping to a name, so the order and number
            // of the progress reports are kept. A message with another name is passed over.
            const CoreMessage m = CoreMessage::next(*peer_);
            // The loop has no limit of its own: it ends with the completion message or here.
            // HasFailure looks at the whole test so far, so an expectation that failed before
            // collect was called also ends it after one message.
            if (::testing::Test::HasFailure())
                return run;
            vora::FlexByteArray b = bytesOf(m);
            if (m.name == "FlexTWMediaEmulationMeasureProgress") {
                Reading r;
                r.flag = b.readInt();
                r.index = b.readInt();
                r.rgb = readRgb(b);
                r.X = b.readDouble();
                r.Y = b.readDouble();
                r.Z = b.readDouble();
                EXPECT_EQ(b.bytesAvailable(), 0u);
                run.progress.push_back(r);
                // The callback runs on the test's thread before the next message is read, and the
                // run it gets already holds the new reading. A command it sends therefore reaches
                // the host while the run is going on, and a test for an exact size, such as size()
                // == 2, fires just once.
                if (onProgress)
                    onProgress(run);
            } else if (m.name == "FlexTWMediaEmulationAheadMeasureComplete") {
                run.ahead = true;
                run.aheadType = b.readInt();
                run.aheadMain = readRgbList(b);
                run.aheadTone = readRgbList(b);
                EXPECT_EQ(b.bytesAvailable(), 0u);
            } else if (m.name == "FlexTWMediaEmulationMeasureComplete") {
                run.code = static_cast<uint32_t>(b.readInt());
                // The completion lists the patches of the run with or without a reading, so this
                // count can exceed the number of progress reports. A patch that was skipped or
                // never reached has zeros for its XYZ.
                run.complete.resize(static_cast<std::size_t>(b.readInt()));
                for (Reading& r : run.complete) {
                    r.rgb = readRgb(b);
                    r.X = b.readDouble();
                    r.Y = b.readDouble();
                    r.Z = b.readDouble();
                }
                EXPECT_FALSE(b.shortRead());
                EXPECT_EQ(b.bytesAvailable(), 0u);
                return run;
            }
        }
    }

    std::vector<std::string> logLines()
    {
        std::ifstream in(logPath());
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }

    // Asks the host for a patch list. For kind 0, rest holds the steps per channel and whether the
    // tone list is wanted: {2, 0} gives 2 * 2 * 2 = 8 colours. A second list is read only when
    // bytes follow the first, and left tells the caller how many bytes remain after that.
    std::vector<Rgb> patches(int32_t kind, const std::vector<int32_t>& rest, std::vector<Rgb>* tone = nullptr,
                             std::size_t* left = nullptr)
    {
        vora::FlexByteArray a;
        a.writeInt(kind);
        for (int32_t v : rest)
            a.writeInt(v);
        send("FlexTWMediaEmulationGetColorPatches", a);
        vora::FlexByteArray b = bytesOf(CoreMessage::until(*peer_, "ReturnFlexTWMediaEmulationGetColorPatches"));
        std::vector<Rgb> main = readRgbList(b);
        if (tone && b.bytesAvailable() > 0)
            *tone = readRgbList(b);
        if (left)
            *left = b.bytesAvailable();
        return main;
    }

    CoreProcess core_;
    std::shared_ptr<twqz::sim::World> world_;
    std::unique_ptr<vora_test::FlexTestPeer> peer_;
    std::unique_ptr<PagePoller> poller_;
    std::string sensor_;
    // trueXYZ and sensorXYZ look the sensor up by this serial, so they fit only worlds whose
    // sensor is device 1. With another device, panelWorld places a sensor named SIM000155 instead.
    const std::string sensorSerial_ = kReference;
    unsigned short port_ = 0;
};

TEST_F(MeasurementHost, SetupServesThePageAndABoundPortFailsWithAHandleCleanupAccepts)
{
    start(panelWorld());
    const unsigned short port = FreePort();
    const Setup first = setup(port);
    const std::string local = localAddress();
    // A machine with nothing but loopback has no address to offer. Set-up then reports the general
    // error with an empty address but still hands out a handle, so the test passes on such a
    // machine only if exactly that happens.
    EXPECT_EQ(first.code, local.empty() ? kGeneral : 0u);
    EXPECT_NE(first.handle, 0);
    // The page lies under a token of 32 hex digits, which only the front end learns.
    const std::string base = "http://" + local + ":" + std::to_string(port) + "/";
    if (local.empty()) {
        EXPECT_EQ(first.address, "");
    } else {
        ASSERT_EQ(first.address.size(), base.size() + 33) << first.address;
        EXPECT_EQ(first.address.rfind(base, 0), 0u);
        EXPECT_EQ(first.address.back(), '/');
        // The search starts after the base, and the first character that is no lower-case hex
        // digit must be the last one, the slash. Together with the size of base plus 33, this
        // leaves exactly 32 digits for the token.
        EXPECT_EQ(first.address.find_first_not_of("0123456789abcdef", base.size()), first.address.size() - 1);
    }
    const std::string page = PathOf(first.address);
    EXPECT_EQ(HttpTestClient::get(port, "/").rfind("HTTP/1.1 403 Forbidden", 0), 0u);
    EXPECT_EQ(HttpTestClient::get(port, page).rfind("HTTP/1.1 200 OK", 0), 0u);

    // The port is taken: no server, so no address at all.
    const Setup second = setup(port);
    EXPECT_CODE(kGeneral, second.code);
    EXPECT_NE(second.handle, 0);
    EXPECT_NE(second.handle, first.handle);
    EXPECT_EQ(second.address, "");
    // A failed set-up has made a job too, with a handle of its own. Cleaning it up must not touch
    // the first job, which holds the port.
    handleCommand("FlexTWMediaEmulationMeasureCleanup", second.handle);
    // Handle 0 is nothing: the first job still serves its page.
    handleCommand("FlexTWMediaEmulationMeasureCleanup", 0);
    EXPECT_EQ(HttpTestClient::get(port, page).rfind("HTTP/1.1 200 OK", 0), 0u);

    // Cleanup stops the server: the port can be set up again.
    handleCommand("FlexTWMediaEmulationMeasureCleanup", first.handle);
    const Setup again = setup(port);
    EXPECT_EQ(again.code, first.code);
    handleCommand("FlexTWMediaEmulationMeasureCleanup", again.handle);
}

TEST_F(MeasurementHost, FullRunReportsEveryPatchWithReadingsOfTheSensorAndLogsThem)
{
    start(panelWorld());
    const std::vector<Rgb> grid = patches(0, {2, 0});
    ASSERT_EQ(grid.size(), 8u);
    const Setup s = setup(0);
    ASSERT_EQ(s.code, 0u) << "needs a network interface besides loopback";
    openPage(s);
    begin(s.handle, 0, grid);
    const MeasuredRun run = collect();
    handleCommand("FlexTWMediaEmulationEndMeasurement", s.handle);
    // From here on the test paints the display itself through sensorXYZ, so the page must have
    // stopped painting.
    poller_->stop();

    EXPECT_EQ(run.code, 0u);
    ASSERT_EQ(run.progress.size(), grid.size());
    ASSERT_EQ(run.complete.size(), grid.size());
    const std::vector<std::string> log = logLines();
    ASSERT_EQ(log.size(), grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) {
        SCOPED_TRACE(i);
        const Reading& p = run.progress[i];
        EXPECT_EQ(p.flag, 0);
        EXPECT_EQ(p.index, static_cast<int32_t>(i));
        EXPECT_EQ(p.rgb, grid[i]);
        EXPECT_EQ(run.complete[i].rgb, grid[i]);
        // Both values come from the same reading and travelled in the same format, so they must
        // agree exactly and not just within the sensor's noise.
        EXPECT_DOUBLE_EQ(run.complete[i].Y, p.Y);
        const auto expected = sensorXYZ(grid[i]);
        const double reading[3] = {p.X, p.Y, p.Z};
        // The margin is half a percent plus 0.01. At a Y of 100 that allows 0.51, mostly the
        // relative part for the noise; near black the relative part vanishes and the fixed 0.01 is
        // what keeps the check from being impossibly strict.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(reading[k], expected[k], 0.005 * expected[k] + 0.01);
        std::istringstream line(log[i]);
        std::string label;
        int index = -1;
        double X = 0, Y = 0, Z = 0;
        line >> label >> index >> X >> Y >> Z;
        EXPECT_EQ(label, "measure");
        // Reading the line through a stream accepts blanks of any kind, so this second check pins
        // the tabs around the index.
        EXPECT_EQ(log[i].find("measure\t" + std::to_string(i) + "\t"), 0u);
        EXPECT_NEAR(Y, p.Y, 1e-3 * p.Y + 1e-5);
    }
    handleCommand("FlexTWMediaEmulationMeasureCleanup", s.handle);
}

TEST_F(MeasurementHost, PositionCheckNeedsWhiteTenBrighterThanBlack)
{
    // The exact sensor is needed here: the cases lie within 0.1 of the limit, and noise could
    // carry a reading to the other side.
    start(panelWorld(1, twqz_test::kExactSensor));
    // Grey levels whose light lies just below and just above 10 cd/m2 over black.
    const double black = trueXYZ({0, 0, 0})[1];
    // Finds the grey by halving the range from 0 to 1. lo stays a level whose light over black is
    // below deltaY, and hi one that reaches it, so the caller picks the side by choosing which end
    // it gets. For 10.0 it takes hi, which shows that a difference of just 10 is accepted.
    auto levelFor = [&](double deltaY, bool below) {
        double lo = 0.0, hi = 1.0;
        // Sixty halvings shrink the range to the limit of a double, so lo and hi end up as close
        // neighbours around the wanted level.
        for (int i = 0; i < 60; ++i) {
            const double mid = (lo + hi) / 2;
            world_->display(1)->setBackground({mid, mid, mid});
            const double d = world_->sensor(kReference)->trueXYZ()[1] - black;
            (d < deltaY ? lo : hi) = mid;
        }
        return below ? lo : hi;
    };
    struct Case {
        double deltaY;
        bool below;
        uint32_t code;
    } cases[] = {{9.9, true, kTooClose}, {10.0, false, 0u}};
    const Setup s = setup(0);
    ASSERT_EQ(s.code, 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deltaY);
        const double level = levelFor(c.deltaY, c.below);
        world_->display(1)->setBackground({level, level, level});
        const double d = world_->sensor(kReference)->trueXYZ()[1] - black;
        EXPECT_NEAR(d, c.deltaY, 0.01);
        // Confirms that the level found lies on the side the case expects, before the host is
        // asked to judge it.
        EXPECT_EQ(d < 10.0, c.code == kTooClose);
        // The page shows the requested white as that grey.
        std::shared_ptr<twqz::sim::World> world = world_;
        poller_ = std::make_unique<PagePoller>(
            s.address,
            [world, level](int r, int g, int b) {
                // Only white is replaced. Black and the patch {128, 128, 128} are painted as
                // requested, so the white reading alone decides between the two outcomes.
                if (r == 255 && g == 255 && b == 255)
                    world->display(1)->setBackground({level, level, level});
                else
                    paint(*world, {r, g, b});
            },
            PagePoller::Script{});
        poller_->start();
        begin(s.handle, 0, {{128, 128, 128}});
        const MeasuredRun run = collect();
        handleCommand("FlexTWMediaEmulationEndMeasurement", s.handle);
        poller_.reset();
        EXPECT_EQ(run.code, c.code);
        // The check of white against black comes before the list, so a refused position reports no
        // patch at all, while an accepted one reports the single patch.
        EXPECT_EQ(run.progress.size(), c.code == 0 ? 1u : 0u);
    }
    handleCommand("FlexTWMediaEmulationMeasureCleanup", s.handle);
}

TEST_F(MeasurementHost, SpectroradiometerHasItsSynchronisationResetOncePerRunBeforeTheWhiteReading)
{
    start(panelWorld(155, twqz_test::kExactSensor));
    const Setup s = setup(0);
    ASSERT_EQ(s.code, 0u);
    openPage(s);
    const twqz_test::SimJournal journal(world_);
    for (int runIndex = 0; runIndex < 2; ++runIndex) {
        SCOPED_TRACE(runIndex);
        // The journal keeps growing over both runs, so each pass looks only at the calls added
        // since this point. That is how the test tells one reset per run from one per job.
        const std::size_t from = journal.calls().size();
        begin(s.handle, 0, {{255, 0, 0}, {0, 255, 0}});
        const MeasuredRun run = collect();
        handleCommand("FlexTWMediaEmulationEndMeasurement", s.handle);
        EXPECT_EQ(run.code, 0u);
        EXPECT_EQ(run.progress.size(), 2u);
        const std::vector<twqz_test::SimJournal::Call> calls = journal.calls();
        int resets = 0, readingsBefore = 0, readings = 0;
        for (std::size_t i = from; i < calls.size(); ++i) {
            if (calls[i].function == "MDSetDeviceOptionValue") {
                EXPECT_NE(calls[i].args.find("OPT_SYNCSET 0"), std::string::npos) << calls[i].args;
                ++resets;
                // Keeps the number of readings seen up to the reset. Zero at the end means that
                // the reset came before the first reading, the one of white.
                readingsBefore = readings;
            }
            if (calls[i].function == "MDMeasureXYZ")
                ++readings;
        }
        EXPECT_EQ(resets, 1);
        EXPECT_EQ(readingsBefore, 0);
        EXPECT_EQ(readings, 4) << "white, black and the two patches";
    }
    handleCommand("FlexTWMediaEmulationMeasureCleanup", s.handle);
}

TEST_F(MeasurementHost, APageNeverOpenedTimesOutAfterThreeHundredPollsOfTwoHundredMilliseconds)
{
    // Virtual time: the polls cost nothing and every wait is journalled.
    start(panelWorld(1, {}, 0.0));
    const Setup s = setup(0);
    begin(s.handle, 0, {{10, 20, 30}});
    const MeasuredRun run = collect();
    handleCommand("FlexTWMediaEmulationEndMeasurement", s.handle);
    EXPECT_CODE(kSensorFailure, run.code);
    EXPECT_TRUE(run.progress.empty());
    // The run fails, yet its completion still lists the requested patch, with zeros in place of a
    // reading.
    ASSERT_EQ(run.complete.size(), 1u);
    EXPECT_EQ(run.complete[0].rgb, (Rgb{10, 20, 30}));
    EXPECT_EQ(run.complete[0].Y, 0.0);
    const twqz_test::SimJournal journal(world_);
    // Three hundred waits of 200 ms make up one minute for one patch. If the run had gone on to
    // black or to the list after white timed out, the count would be a multiple of that.
    EXPECT_EQ(journal.count("wait", "200"), 300) << "the white reading alone, then the run ends";
    EXPECT_EQ(journal.count("MDMeasureXYZ"), 0);
    handleCommand("FlexTWMediaEmulationMeasureCleanup", s.handle);
}

TEST_F(MeasurementHost, AMainListPatchThePageDoesNotFetchIsSkippedAndTheRunGoesOn)
{
    start(panelWorld());
    const std::vector<Rgb> list = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
    const Setup s = setup(0);
    ASSERT_EQ(s.code, 0u);
    PagePoller::Script script;
    // The page never fetches the second patch, so the host has to give up on it after its polls
    // and move on to the third.
    script.ignored = {list[1]};
    // Junk from the page's own address and from a stranger between the fetches costs only time.
    script.junk = true;
    openPage(s, script);
    begin(s.handle, 0, list);
    const MeasuredRun run = collect();
    handleCommand("FlexTWMediaEmulationEndMeasurement", s.handle);
    EXPECT_EQ(run.code, 0u);
    ASSERT_EQ(run.progress.size(), 2u);
    EXPECT_EQ(run.progress[0].index, 0);
    EXPECT_EQ(run.progress[0].rgb, list[0]);
    // The index is the place in the requested list, not a running number: after the skip the
    // second report carries 2, so a front end can still match readings to patches.
    EXPECT_EQ(run.progress[1].index, 2);
    EXPECT_EQ(run.progress[1].rgb, list[2]);
    // The skipped patch leaves no line in the log either.
    EXPECT_EQ(logLines().size(), 2u);
    ASSERT_EQ(run.complete.size(), 3u);
    EXPECT_EQ(run.complete[1].rgb, list[1]);
    EXPECT_EQ(run.complete[1].Y, 0.0);
    EXPECT_GT(run.complete[2].Y, 0.0);
    handleCommand("FlexTWMediaEmulationMeasureCleanup", s.handle);
}

TEST_F(MeasurementHost, CancelEndsTheRunWithTheReadingsSoFar)
{
    start(panelWorld());
    const std::vector<Rgb> list = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {128, 128, 128}, {64, 64, 64}};
    const Setup s = setup(0);
    ASSERT_EQ(s.code, 0u);
    openPage(s);
    begin(s.handle, 0, list);
    const MeasuredRun run = collect([&](const MeasuredRun& r) {
        if (r.progress.size() == 2)
            handleCommand("FlexTWMediaEmulationMeasureCancelMeasurement", s.handle);
    });
    handleCommand("FlexTWMediaEmulationEndMeasurement", s.handle);
    EXPECT_CODE(kCancelled, run.code);
    ASSERT_GE(run.progress.size(), 2u);
    // The cancel is sent when the second reading arrives, and by then the third may already be
    // under way. Two or three readings are both right; more would mean that the run ignored the
    // cancel.
    ASSERT_LE(run.progress.size(), 3u);
    ASSERT_EQ(run.complete.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(run.complete[i].rgb, list[i]);
        // The completion must carry the readings already reported and zeros for the rest, so what
        // was measured before the cancel is not lost.
        if (i < run.progress.size())
            EXPECT_DOUBLE_EQ(run.complete[i].Y, run.progress[i].Y);
        else
            EXPECT_EQ(run.complete[i].Y, 0.0);
    }
    handleCommand("FlexTWMediaEmulationMeasureCleanup", s.handle);
}

TEST_F(MeasurementHost, CleanupDuringARunEndsItJoinsItAndFreesThePort)
{
    start(panelWorld());
    const unsigned short port = FreePort();
    const Setup s = setup(port);
    ASSERT_EQ(s.code, 0u);
    openPage(s);
    begin(s.handle, 0, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}});
    const MeasuredRun run = collect([&](const MeasuredRun& r) {
        // Cleanup arrives while the job is measuring. The front end must still get the completion,
        // with the cancelled code and the list of all four patches, before the job is gone.
        if (r.progress.size() == 1)
            handleCommand("FlexTWMediaEmulationMeasureCleanup", s.handle);
    });
    EXPECT_CODE(kCancelled, run.code);
    EXPECT_LE(run.progress.size(), 2u);
    ASSERT_EQ(run.complete.size(), 4u);
    EXPECT_EQ(run.complete[3].Y, 0.0);
    poller_.reset();
    // The job is gone: its handle names nothing, and its port is free again.
    handleCommand("FlexTWMediaEmulationMeasureCancelMeasurement", s.handle);
    // Setting up the same port again succeeds only if the cleanup really stopped the old server.
    // The new handle must differ, so that a late command with the old one cannot reach the new
    // job.
    const Setup again = setup(port);
    EXPECT_EQ(again.code, 0u);
    EXPECT_NE(again.handle, s.handle);
    handleCommand("FlexTWMediaEmulationMeasureCleanup", again.handle);
}

TEST_F(MeasurementHost, AheadRunMeasuresTheAheadListThenTheMainAndToneListsFromIndexZero)
{
    start(panelWorld());
    std::vector<Rgb> tone;
    const std::vector<Rgb> ahead = patches(2, {});
    ASSERT_EQ(ahead.size(), 16u);
    const Setup s = setup(0);
    ASSERT_EQ(s.code, 0u);
    openPage(s);
    begin(s.handle, 1);
    const MeasuredRun run = collect([&](const MeasuredRun& r) {
        // Stops after the 16 ahead readings and three more. This is enough to see the second phase
        // start, and a grid of 17 steps would otherwise mean 17 * 17 * 17 = 4913 patches.
        if (r.progress.size() == ahead.size() + 3)
            handleCommand("FlexTWMediaEmulationMeasureCancelMeasurement", s.handle);
    });
    handleCommand("FlexTWMediaEmulationEndMeasurement", s.handle);
    EXPECT_CODE(kCancelled, run.code);
    ASSERT_TRUE(run.ahead);
    ASSERT_GE(run.progress.size(), ahead.size() + 3);
    for (std::size_t i = 0; i < run.progress.size(); ++i) {
        SCOPED_TRACE(i);
        const bool aheadPhase = i < ahead.size();
        EXPECT_EQ(run.progress[i].flag, aheadPhase ? 1 : 0);
        // The index starts again with the main list: the reading at position 16 of the run has
        // flag 0 and index 0.
        EXPECT_EQ(run.progress[i].index, static_cast<int32_t>(aheadPhase ? i : i - ahead.size()));
        EXPECT_EQ(run.progress[i].rgb, aheadPhase ? ahead[i] : run.aheadMain[i - ahead.size()]);
    }
    // The main list the device's ahead readings chose, on the grid of 17 when it is a grid.
    std::vector<Rgb> main = run.aheadType == 0 ? patches(0, {17, 0}) : patches(1, {0, run.aheadType == 4 ? 0 : 1, 0});
    // Type 0 leads to the grid list; the other types lead to the list of kind 1, whose second
    // number is 0 for type 4 and 1 otherwise. The test does not fix the type, it only checks that
    // the list fits the one announced.
    EXPECT_EQ(run.aheadMain, main);
    const std::vector<Rgb> expectedTone =
        libraryList(LIBVEMU_DevEmu_GetNumToneMeasurePatch, LIBVEMU_DevEmu_GetToneMeasurePatchList);
    EXPECT_EQ(run.aheadTone, expectedTone);
    // The completion holds the main list followed by the tone list. The ahead patches are not
    // repeated in it.
    main.insert(main.end(), expectedTone.begin(), expectedTone.end());
    EXPECT_EQ(rgbOf(run.complete), main);
    handleCommand("FlexTWMediaEmulationMeasureCleanup", s.handle);
}

TEST_F(MeasurementHost, AnAheadPatchThePageDoesNotFetchFailsTheRun)
{
    start(panelWorld());
    const Setup s = setup(0);
    ASSERT_EQ(s.code, 0u);
    PagePoller::Script script;
    // Pure red is never fetched. In a main list that patch would just be skipped, but the ahead
    // readings decide which list comes next, so the run cannot go on without one.
    script.ignored = {{255, 0, 0}};
    openPage(s, script);
    begin(s.handle, 1);
    const MeasuredRun run = collect();
    handleCommand("FlexTWMediaEmulationEndMeasurement", s.handle);
    EXPECT_CODE(kSensorFailure, run.code);
    EXPECT_FALSE(run.ahead);
    // The run ended before a main list was chosen, so there are no patches to list and the ahead
    // message is not sent.
    EXPECT_TRUE(run.complete.empty());
    handleCommand("FlexTWMediaEmulationMeasureCleanup", s.handle);
}

TEST_F(MeasurementHost, ASecondBeginAndAnotherConnectionsHandleAreRefusedDuringARun)
{
    start(panelWorld());
    const std::vector<Rgb> list = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    const Setup s = setup(0);
    ASSERT_EQ(s.code, 0u);
    const std::unique_ptr<vora_test::FlexTestPeer> other = authorised(port_);
    openPage(s);
    begin(s.handle, 0, list);
    const MeasuredRun run = collect([&](const MeasuredRun& r) {
        // Sends the four commands once, while the run is busy. The first is a second start by the
        // owner, and the rest come from another connection that knows the right handle but did not
        // create the job.
        if (r.progress.size() != 1)
            return;
        begin(s.handle, 0, {{1, 2, 3}});
        begin(s.handle, 0, {{1, 2, 3}}, other.get());
        handleCommand("FlexTWMediaEmulationMeasureCancelMeasurement", s.handle, other.get());
        handleCommand("FlexTWMediaEmulationMeasureCleanup", s.handle, other.get());
    });
    EXPECT_EQ(run.code, 0u);
    EXPECT_EQ(rgbOf(run.complete), list);
    // All three readings arriving with code 0 shows that neither the foreign cancel nor the
    // foreign cleanup took effect and that no second list was mixed in.
    EXPECT_EQ(run.progress.size(), list.size());
    handleCommand("FlexTWMediaEmulationEndMeasurement", s.handle);
    // Nothing else was started: the next message is the answer to this request.
    patches(5, {});
    handleCommand("FlexTWMediaEmulationMeasureCleanup", s.handle);
}

TEST_F(MeasurementHost, AFrontEndGoneAbruptlyEndsItsJobsAndLocksWithinASecondWithoutAnotherConnection)
{
    start(panelWorld());
    // Front end A holds the monitor's session and runs a measurement; the test's own front end, B, is
    // refused the session meanwhile.
    std::unique_ptr<vora_test::FlexTestPeer> a = authorised(port_);
    send("FlexTWSetupMain", monitorArgs(), a.get());
    ASSERT_EQ(firstInt(CoreMessage::until(*a, "ReturnFlexTWSetupMain")), 0);
    send("FlexTWSetupMain", monitorArgs());
    ASSERT_NE(firstInt(CoreMessage::until(*peer_, "ReturnFlexTWSetupMain")), 0) << "the session is A's";
    const unsigned short port = FreePort();
    const Setup s = setup(port, a.get());
    ASSERT_EQ(s.code, 0u);
    openPage(s);
    // Forty patches make the run long enough to be still going when the connection is dropped.
    const std::vector<Rgb> list(40, Rgb{200, 100, 50});
    begin(s.handle, 0, list, a.get());
    // Waits for the first reading, so that A disappears during a measurement and not before it
    // began.
    CoreMessage::until(*a, "FlexTWMediaEmulationMeasureProgress");

    // A goes as a killed process does, with messages still unread, and nobody connects after it.
    a->abort();
    a.reset();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point gone = Clock::now();
    bool listening = true;
    while (listening && Clock::now() - gone < std::chrono::seconds(1)) {
        // Each try is a new client that connects and closes at once. connected turns false as soon
        // as the port refuses, which shows that the server has stopped.
        listening = HttpTestClient(port).connected();
        if (listening)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(listening) << "the patch server of the gone front end still listens";
    // The job is deleted before its server stops, so no reading comes after this.
    const twqz_test::SimJournal journal(world_);
    // Taken once the port has closed; the count is compared again after the pause below.
    const int readings = journal.count("MDMeasureXYZ");
    int32_t session = -1;
    // This loop shares its starting time with the one above, so the port and the session together
    // have one second to come free, not one second each.
    while (session != 0 && Clock::now() - gone < std::chrono::seconds(1)) {
        // B, refused before, asks again on the same connection.
        send("FlexTWSetupMain", monitorArgs());
        session = firstInt(CoreMessage::until(*peer_, "ReturnFlexTWSetupMain"));
        if (session != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(session, 0) << "the refused front end never got the session of the gone one";
    // At a time scale of 0.05 a wait of 200 ms lasts 10 ms, so a run that had survived would have
    // had ample time to read the sensor again.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(journal.count("MDMeasureXYZ"), readings) << "the sensor is still read for the gone front end";
    poller_.reset();
    // B now holds the session and gives it back, which must succeed because the session is really
    // B's.
    send("FlexTWCleanupMain", monitorArgs());
    EXPECT_EQ(firstInt(CoreMessage::until(*peer_, "ReturnFlexTWCleanupMain")), 0);
}

TEST_F(MeasurementHost, CancelEndsARunWithinASecondWhenThePageHasStoppedFetching)
{
    // Real time: the polls of the run wait as long as they do for a user.
    start(panelWorld(1, {}, 1.0));
    const Setup s = setup(0);
    ASSERT_EQ(s.code, 0u);
    openPage(s);
    const std::vector<Rgb> list = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    begin(s.handle, 0, list);
    using Clock = std::chrono::steady_clock;
    Clock::time_point cancelled{};
    const MeasuredRun run = collect([&](const MeasuredRun& r) {
        if (r.progress.size() != 1)
            return;
        // The device's browser goes away: nothing fetches the next patch.
        poller_->stop();
        cancelled = Clock::now();
        handleCommand("FlexTWMediaEmulationMeasureCancelMeasurement", s.handle);
    });
    // collect returns when the completion is read, so this is the time from the cancel to the end
    // of the run. If no reading ever came, cancelled would keep its zero value and the check below
    // would fail.
    const Clock::duration took = Clock::now() - cancelled;
    handleCommand("FlexTWMediaEmulationEndMeasurement", s.handle);
    EXPECT_CODE(kCancelled, run.code);
    EXPECT_EQ(run.progress.size(), 1u);
    EXPECT_LT(took, std::chrono::seconds(1));
    handleCommand("FlexTWMediaEmulationMeasureCleanup", s.handle);
}

TEST_F(MeasurementHost, HostileAndMistakenRequestsFailCleanly)
{
    start(panelWorld());
    // Set-ups whose server cannot start answer no address.
    const unsigned short taken = FreePort();
    const Setup holder = setup(taken);
    ASSERT_EQ(holder.code, 0u);
    // The first port is already held by the job above, and the others lie outside the range of 0
    // to 65535. A port cut down to 16 bits would turn 65536 into 0 and succeed, which the test
    // would notice.
    for (int32_t port : {int32_t(taken), -1, 65536, 0x7fffffff}) {
        SCOPED_TRACE(port);
        const Setup failed = setup(port);
        EXPECT_CODE(kGeneral, failed.code);
        EXPECT_NE(failed.handle, 0);
        EXPECT_EQ(failed.address, "");
        handleCommand("FlexTWMediaEmulationMeasureCleanup", failed.handle);
    }

    // Requests of the page without its token, from anywhere, are forbidden and bind nothing.
    const std::string page = PathOf(holder.address);
    // Strips the slash at each end: from "/abc/" this takes three characters starting at the
    // second and leaves "abc".
    const std::string token = page.substr(1, page.size() - 2);
    // Besides paths with no token, the list holds one token that is a digit short and one of the
    // right length whose first character is wrong, so a near match must not be enough.
    for (const std::string& url :
         {std::string("/"), std::string("/prepare.html"), std::string("/Patch(255.255.255).html"),
          "/" + token.substr(1) + "/", "/x" + token.substr(1) + "/prepare.html", std::string("/favicon.ico")}) {
        SCOPED_TRACE(url);
        for (const char* source : {"127.0.0.1", "127.0.0.9"})
            EXPECT_EQ(HttpTestClient::get(taken, url, source).rfind("HTTP/1.1 403 Forbidden\n", 0), 0u);
    }
    // The one given the address binds the page; another peer with it is still forbidden.
    EXPECT_EQ(HttpTestClient::get(taken, page, "127.0.0.9").rfind("HTTP/1.1 200 OK\n", 0), 0u);
    EXPECT_EQ(HttpTestClient::get(taken, page + "prepare.html", "127.0.0.9").rfind("HTTP/1.1 200 OK\n", 0), 0u);
    EXPECT_EQ(HttpTestClient::get(taken, page, "127.0.0.1").rfind("HTTP/1.1 403 Forbidden\n", 0), 0u);
    handleCommand("FlexTWMediaEmulationMeasureCleanup", holder.handle);

    // Estimates of grids whose patch list cannot exist answer the failure alone.
    const std::vector<Rgb> grid = patches(0, {2, 0});
    const std::array<Tone, 3> linear = {[](double d) { return d; }, [](double d) { return d; },
                                        [](double d) { return d; }};
    const std::vector<std::array<double, 3>> measured = syntheticXYZ(grid, linear);
    auto estimate = [&](int32_t n) {
        vora::FlexByteArray a;
        a.writeInt(n);
        a.writeInt(0);
        writeXYZList(a, measured);
        send("FlexTWMediaEmulationEstimate3DLUT", a);
        return CoreMessage::until(*peer_, "ReturnFlexTWMediaEmulationEstimate3DLUT").bytes;
    };
    // 102 is one step above the largest size accepted below. The others are larger still or
    // negative, and the reply to each is a bare count of zero, four zero bytes.
    for (int32_t n : {102, 128, 256, 1 << 20, -101}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(estimate(n), (std::vector<unsigned char>{0, 0, 0, 0}));
    }
    // The largest grid whose list exists still gets every entry with its patch.
    const std::vector<unsigned char> largest = estimate(101);
    vora::FlexByteArray b(largest.data(), static_cast<unsigned>(largest.size()));
    const int32_t count = b.readInt();
    EXPECT_EQ(count, 101 * 101 * 101);
    // An entry takes three shorts and three doubles, 6 + 24 = 30 bytes. With 101 * 101 * 101 =
    // 1030301 entries and the four bytes of the count, the answer has 30909034 bytes.
    EXPECT_EQ(largest.size(), 4u + static_cast<std::size_t>(count) * (3 * 2 + 3 * 8));
}

TEST_F(MeasurementHost, ColorPatchListsByKind)
{
    start(panelWorld());
    const std::vector<Rgb> tone =
        libraryList(LIBVEMU_DevEmu_GetNumToneMeasurePatch, LIBVEMU_DevEmu_GetToneMeasurePatchList);
    // For kind 0 the count is the cube of the steps, so 3 gives 27, and one step gives nothing.
    // For kind 1 the second number selects 12 or 26 patches. The tone list follows only when the
    // last number asks for it, and unknown kinds answer an empty list.
    struct Case {
        int32_t kind;
        std::vector<int32_t> rest;
        std::size_t count;
        bool withTone;
    } cases[] = {
        {0, {2, 0}, 8, false}, {0, {2, 1}, 8, true},      {0, {3, 1}, 27, true},
        {0, {1, 0}, 0, false}, {1, {7, 0, 0}, 12, false}, {1, {7, 1, 1}, 26, true},
        {2, {1}, 16, false},   {5, {}, 0, false},         {-1, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " count " << c.count);
        std::vector<Rgb> gotTone;
        std::size_t left = 99;
        const std::vector<Rgb> main = patches(c.kind, c.rest, &gotTone, &left);
        EXPECT_EQ(main.size(), c.count);
        EXPECT_EQ(gotTone, c.withTone ? tone : std::vector<Rgb>{});
        EXPECT_EQ(left, 0u);
    }
    // Fixes the order as well as the content: blue changes fastest and red slowest. Measurements
    // are matched to grid patches by position, so another order would pair them wrongly.
    const std::vector<Rgb> corners = {{0, 0, 0},   {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                      {255, 0, 0}, {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
    EXPECT_EQ(patches(0, {2, 0}), corners);
    // Kind 5 answers the count 0 and nothing more.
    send("FlexTWMediaEmulationGetColorPatches", [] {
        vora::FlexByteArray a;
        a.writeInt(5);
        return a;
    }());
    EXPECT_EQ(CoreMessage::until(*peer_, "ReturnFlexTWMediaEmulationGetColorPatches").bytes,
              (std::vector<unsigned char>{0, 0, 0, 0}));
}

TEST_F(MeasurementHost, TheFrontEndsProgressAndCompleteGetNoReplyAndTheEstimatePairsGridAndXYZ)
{
    start(panelWorld());
    // The host itself sends these two names during a run. Coming from a front end they must be
    // ignored, which the request after them proves: its answer has to be the first message to
    // arrive.
    send("FlexTWMediaEmulationMeasureProgress", vora::FlexByteArray());
    send("FlexTWMediaEmulationMeasureComplete", vora::FlexByteArray());
    vora::FlexByteArray kind5;
    kind5.writeInt(5);
    send("FlexTWMediaEmulationGetColorPatches", kind5);
    EXPECT_EQ(CoreMessage::next(*peer_).name, "ReturnFlexTWMediaEmulationGetColorPatches") << "nothing before it";
    const std::vector<Rgb> grid = patches(0, {2, 0});
    auto estimate = [&](int32_t n, int32_t type, const std::vector<std::array<double, 3>>& measured) {
        vora::FlexByteArray a;
        a.writeInt(n);
        a.writeInt(type);
        writeXYZList(a, measured);
        send("FlexTWMediaEmulationEstimate3DLUT", a);
        return CoreMessage::until(*peer_, "ReturnFlexTWMediaEmulationEstimate3DLUT").bytes;
    };
    const std::array<Tone, 3> gamma = {[](double d) { return std::pow(d, 2.2); },
                                       [](double d) { return std::pow(d, 2.2); },
                                       [](double d) { return std::pow(d, 2.2); }};
    const std::vector<std::array<double, 3>> measured = syntheticXYZ(grid, gamma);
    const std::vector<unsigned char> zero = {0, 0, 0, 0};
    EXPECT_EQ(estimate(1, 0, measured), zero) << "grid too small";
    EXPECT_EQ(estimate(257, 0, measured), zero) << "grid too large";
    EXPECT_EQ(estimate(2, 0, {}), zero) << "no measurements";
    // Two steps per channel need eight measurements, and five cannot be spread over the grid.
    EXPECT_EQ(estimate(2, 0, {measured.begin(), measured.begin() + 5}), zero) << "not a whole grid";

    const std::vector<unsigned char> bytes = estimate(2, 0, measured);
    vora::FlexByteArray b(bytes.data(), static_cast<unsigned>(bytes.size()));
    ASSERT_EQ(b.readInt(), 8);
    for (std::size_t i = 0; i < grid.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(readRgb(b), grid[i]);
        // The values travel with six decimals, so they come back rounded and are compared within
        // 1e-5.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(b.readDouble(), measured[i][k], 1e-5);
    }
    EXPECT_EQ(b.bytesAvailable(), 0u);
    // A count beyond the bytes sent is refused before anything is read.
    vora::FlexByteArray hostile;
    hostile.writeInt(2);
    hostile.writeInt(0);
    // The request ends with this count, although it announces more than two thousand million
    // entries.
    hostile.writeInt(0x7fffffff);
    send("FlexTWMediaEmulationEstimate3DLUT", hostile);
    EXPECT_EQ(CoreMessage::until(*peer_, "ReturnFlexTWMediaEmulationEstimate3DLUT").bytes, zero);
}

// Adds profile requests to the measuring fixture. The tests build a request from synthetic or
// measured values, send it with createProfile and then look at the reply and at the files in the
// profile folders.
class ProfileHost : public MeasurementHost {
protected:
    // The classes start at 99, which lies outside the expected results of -1 to 2, so a value that
    // was never filled in cannot pass for an answer.
    struct Reply {
        uint32_t code = 1;
        std::string path;
        int32_t toneClass = 99, highlightClass = 99;
    };

    // A matrix profile request of the measurements on the matrix list of the gamma type.
    static vora::FlexByteArray matrixRequest(const std::string& path, const std::vector<Rgb>& list,
                                             const std::vector<std::array<double, 3>>& measured,
                                             const std::vector<std::array<double, 3>>& tone, bool perChannel)
    {
        vora::FlexByteArray a;
        a.writeString(path);
        a.writeDouble(4.3, 6);
        a.writeString("Measured device");
        a.writeInt(33);
        // A 1 here asks for the matrix kind of profile; the LUT requests built further down write
        // 0 in this place.
        a.writeInt(1);
        // Primaries, white and black from the list's full-level patches.
        auto at = [&](const Rgb& c) {
            // Finds the measurement by the patch's exact colour, so measured must have the order
            // of list, and the list has to contain the five colours asked for below.
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i] == c)
                    return measured[i];
            // An ASSERT cannot be used in a function that returns a value, so a missing colour is
            // recorded as a failure and zeros are returned.
            ADD_FAILURE() << "not in the list";
            return std::array<double, 3>{};
        };
        // The order red, green, blue, white, black is that of the request; swapping two would give
        // a valid message with the wrong colours.
        for (const Rgb& c : {Rgb{255, 0, 0}, Rgb{0, 255, 0}, Rgb{0, 0, 255}, Rgb{255, 255, 255}, Rgb{0, 0, 0}})
            for (double v : at(c))
                a.writeDouble(v, 6);
        // Tables: per channel three levels, else only the fourth with two.
        for (int t = 0; t < 4; ++t) {
            // Per channel the four counts are 3, 3, 3, 0, otherwise 0, 0, 0, 2. Three entries get
            // the levels 0, 127 and 255 with the values 0, 0.5 and 1. For a count of 0 the loop
            // below does not run, so the division by count - 1 is not reached.
            const int count = perChannel ? (t < 3 ? 3 : 0) : (t < 3 ? 0 : 2);
            a.writeInt(count);
            for (int i = 0; i < count; ++i) {
                a.writeInt(i * 255 / (count - 1));
                a.writeDouble(i / double(count - 1), 6);
            }
        }
        // The grid size of a LUT request stands in this place. A matrix profile has no grid, so it
        // is 0.
        a.writeInt(0);
        writeXYZList(a, measured);
        writeXYZList(a, tone);
        return a;
    }

    Reply createProfile(const vora::FlexByteArray& request)
    {
        send("FlexTWMediaEmulationCreateProfile", request);
        vora::FlexByteArray b = bytesOf(CoreMessage::until(*peer_, "ReturnFlexTWMediaEmulationCreateProfile"));
        Reply r;
        r.code = static_cast<uint32_t>(b.readInt());
        r.path = b.readString();
        r.toneClass = b.readInt();
        r.highlightClass = b.readInt();
        EXPECT_FALSE(b.shortRead());
        EXPECT_EQ(b.bytesAvailable(), 0u);
        return r;
    }

    static bool exists(const std::string& path)
    {
        // lstat looks at the name itself and not at what a link points to, so a link counts as
        // existing even when its target does not.
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0;
    }
};

TEST_F(ProfileHost, ToneDataIsClassifiedTwice)
{
    start(panelWorld());
    const std::vector<Rgb> list = patches(1, {0, 0, 0});
    const std::vector<Rgb> toneList =
        libraryList(LIBVEMU_DevEmu_GetNumToneMeasurePatch, LIBVEMU_DevEmu_GetToneMeasurePatchList);
    const Tone power = [](double d) { return std::pow(d, 2.2); };
    // Starts and ends like a straight line but lies below it first and above it later: 0.25 gives
    // 0.15625 and 0.75 gives 0.84375.
    const Tone sCurve = [](double d) { return d * d * (3 - 2 * d); };
    // Follows the power law but drops to 0.05 between 0.5 and 0.6. The law gives about 0.22 at
    // 0.5, so the output falls while the input rises.
    const Tone falling = [](double d) { return d > 0.5 && d < 0.6 ? 0.05 : std::pow(d, 2.2); };
    struct Case {
        const char* name;
        std::array<Tone, 3> tone;
        int32_t toneClass, highlightClass;
    } cases[] = {
        // Tone outputs (0, 0, 0), highlight (0, 0, 0).
        {"power laws", {power, power, power}, 2, 2},
        // Tone (0, 1, 0), highlight (0, 2, 0).
        {"green s-curve", {power, sCurve, power}, 1, 1},
        // Tone (1, 3, 1), highlight (2, 0, 2).
        {"green falls", {sCurve, falling, sCurve}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply r = createProfile(
            matrixRequest("Tone.icc", list, syntheticXYZ(list, c.tone), syntheticXYZ(toneList, c.tone), false));
        EXPECT_EQ(r.path, "Tone.icc");
        EXPECT_EQ(r.toneClass, c.toneClass);
        EXPECT_EQ(r.highlightClass, c.highlightClass);
    }
    // Without tone measurements there is nothing to classify: both classes are -1, and the profile
    // is written all the same.
    const Reply none =
        createProfile(matrixRequest("NoTone.icc", list, syntheticXYZ(list, {power, power, power}), {}, false));
    EXPECT_EQ(none.code, 0u);
    EXPECT_EQ(none.toneClass, -1);
    EXPECT_EQ(none.highlightClass, -1);
    EXPECT_TRUE(exists(iccFolder() + "/NoTone.icc"));
}

TEST_F(ProfileHost, OnlyPathsInsideTheProfileFoldersAreWritten)
{
    // The core inherits the system profile folder from here.
    const std::string system = core_.root() + "/system-icc";
    ASSERT_EQ(std::system(("mkdir -p '" + system + "'").c_str()), 0);
    const twqz_test::ScopedEnv systemFolder("TWQZ_COMMON_ICC_DIR", system);
    start(panelWorld());
    const std::vector<Rgb> list = patches(1, {0, 0, 0});
    const Tone power = [](double d) { return std::pow(d, 2.2); };
    const std::vector<std::array<double, 3>> measured = syntheticXYZ(list, {power, power, power});
    const std::string icc = iccFolder();
    const std::string outside = core_.root() + "/outside";
    ASSERT_EQ(std::system(("mkdir -p '" + outside + "' '" + icc + "/sub'").c_str()), 0);
    // One link leads to a folder outside and one to a file there that does not exist yet.
    // Following either would create a file beyond the profile folders.
    ASSERT_EQ(::symlink(outside.c_str(), (icc + "/link").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/target.icc").c_str(), (icc + "/file-link.icc").c_str()), 0);
    // A bare name goes to the user's profile folder, and a full path is accepted inside either
    // folder, also in a subfolder that exists. A path with ".." is refused even when it would end
    // up inside again, as is a relative path with a folder in it.
    struct Case {
        std::string requested;
        std::string written; // empty: refused
    } cases[] = {
        {"Plain.icc", icc + "/Plain.icc"},
        {icc + "/Whole.icc", icc + "/Whole.icc"},
        {icc + "/sub/Deeper.icc", icc + "/sub/Deeper.icc"},
        {system + "/System.icc", system + "/System.icc"},
        {system + "/../icc/Around.icc", ""},
        {icc + "/sub/../Up.icc", ""},
        {"../Escape.icc", ""},
        {"sub/Relative.icc", ""},
        {outside + "/Outside.icc", ""},
        {icc + "/link/Linked.icc", ""},
        {icc + "/file-link.icc", ""},
        {icc + "/", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        const Reply r = createProfile(matrixRequest(c.requested, list, measured, {}, false));
        // The reply repeats the path as it was requested, for refused requests too.
        EXPECT_EQ(r.path, c.requested);
        EXPECT_EQ(r.code, c.written.empty() ? kGeneral : 0u);
        if (!c.written.empty()) {
            EXPECT_TRUE(exists(c.written));
        }
    }
    // Looks in the three places where a refused request might have left its file: the outside
    // folder, the profile folder and the root above them.
    for (const char* name :
         {"Up.icc", "Escape.icc", "Relative.icc", "Outside.icc", "Linked.icc", "target.icc", "Around.icc"})
        EXPECT_FALSE(exists(outside + "/" + name) || exists(icc + "/" + name) || exists(core_.root() + "/" + name))
            << name;
    // Nothing half-written stays behind.
    EXPECT_EQ(std::system(("test -z \"$(find '" + icc + "' -name '*.tmp*')\"").c_str()), 0);
}

TEST_F(ProfileHost, HostileCountsAndGridsAreRefusedBeforeAnythingIsAllocated)
{
    start(panelWorld());
    const std::vector<Rgb> list = patches(1, {0, 0, 0});
    const Tone power = [](double d) { return std::pow(d, 2.2); };
    const std::vector<std::array<double, 3>> measured = syntheticXYZ(list, {power, power, power});
    // Shows first that a request of this form is accepted, so that the refusals below come from
    // the changed counts.
    const vora::FlexByteArray good = matrixRequest("Good.icc", list, measured, {}, false);
    ASSERT_EQ(createProfile(good).code, 0u);
    // The request up to its tables, then a table count far beyond the bytes.
    vora::FlexByteArray table;
    // Has the same fields in the same order as matrixRequest, with 1.0 for all fifteen values of
    // the primaries, white and black.
    table.writeString("Table.icc");
    table.writeDouble(4.3, 6);
    table.writeString("x");
    table.writeInt(33);
    table.writeInt(1);
    for (int i = 0; i < 15; ++i)
        table.writeDouble(1.0, 6);
    table.writeInt(0x10000000);
    const Reply r = createProfile(table);
    EXPECT_CODE(kGeneral, r.code);
    // The path was read before the bad count, and the reply still names it, with -1 for the class
    // that was never worked out.
    EXPECT_EQ(r.path, "Table.icc");
    EXPECT_EQ(r.toneClass, -1);
    // A LUT profile whose measured grid is no whole grid, or out of range, writes nothing.
    for (int32_t n : {1, 3, 257}) {
        SCOPED_TRACE(n);
        vora::FlexByteArray lut;
        lut.writeString("Lut.icc");
        lut.writeDouble(2.2, 6);
        lut.writeString("x");
        lut.writeInt(9);
        lut.writeInt(0);
        for (int i = 0; i < 15; ++i)
            lut.writeDouble(1.0, 6);
        for (int t = 0; t < 4; ++t)
            lut.writeInt(0);
        lut.writeInt(n);
        writeXYZList(lut, syntheticXYZ(patches(0, {2, 0}), {power, power, power}));
        lut.writeInt(0);
        EXPECT_CODE(kGeneral, createProfile(lut).code);
        EXPECT_FALSE(exists(iccFolder() + "/Lut.icc"));
    }
}

TEST_F(ProfileHost, AMeasuredDeviceProfileMatchesFreshReadingsOfTestColours)
{
    // With the exact sensor, a colour difference found below stems from the profile and not from
    // noise in the readings.
    start(panelWorld(1, twqz_test::kExactSensor));
    // The list of a device with a tone curve per channel.
    const std::vector<Rgb> list = patches(1, {0, 1, 0});
    ASSERT_EQ(list.size(), 26u);
    const Setup s = setup(0);
    ASSERT_EQ(s.code, 0u);
    openPage(s);
    begin(s.handle, 0, list);
    const MeasuredRun run = collect();
    handleCommand("FlexTWMediaEmulationEndMeasurement", s.handle);
    poller_->stop();
    ASSERT_EQ(run.code, 0u);
    std::vector<std::array<double, 3>> measured;
    // The completion lists the patches in the order of the request, so measured lines up with
    // list, as matrixRequest requires.
    for (const Reading& r : run.complete)
        measured.push_back({r.X, r.Y, r.Z});
    const std::string path = iccFolder() + "/Device.icc";
    const Reply reply = createProfile(matrixRequest(path, list, measured, {}, true));
    ASSERT_EQ(reply.code, 0u);

    cmsHPROFILE device = cmsOpenProfileFromFile(path.c_str(), "r");
    ASSERT_NE(device, nullptr);
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    cmsHTRANSFORM toXYZ = cmsCreateTransform(device, TYPE_RGB_DBL, xyz, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(toXYZ, nullptr);
    const auto white = trueXYZ({255, 255, 255});
    // Dividing by the white's Y sets white to 1, the scale on which the colour library expresses
    // XYZ; the fresh readings below are divided by the same number.
    const cmsCIEXYZ whiteXYZ = {white[0] / white[1], 1.0, white[2] / white[1]};
    for (const Rgb& c : {Rgb{128, 128, 128}, Rgb{200, 60, 30}, Rgb{40, 180, 90}, Rgb{90, 90, 220}, Rgb{240, 240, 20}}) {
        SCOPED_TRACE(testing::Message() << c[0] << " " << c[1] << " " << c[2]);
        const double in[3] = {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0};
        cmsCIEXYZ predicted;
        cmsDoTransform(toXYZ, in, &predicted, 1);
        // Shows the colour on the display and reads it anew. None of the five is a full-level
        // primary, white or black, so the match depends on the tone curves too.
        const auto fresh = trueXYZ(c);
        const cmsCIEXYZ seen = {fresh[0] / white[1], fresh[1] / white[1], fresh[2] / white[1]};
        // The profile adapts the device's white to D50 by Bradford; so does the fresh reading here.
        cmsCIEXYZ adapted;
        ASSERT_TRUE(cmsAdaptToIlluminant(&adapted, &whiteXYZ, cmsD50_XYZ(), &seen));
        cmsCIELab a, b;
        cmsXYZ2Lab(cmsD50_XYZ(), &a, &predicted);
        cmsXYZ2Lab(cmsD50_XYZ(), &b, &adapted);
        // The difference is the distance between the two colours in Lab, and each of the five must
        // stay below 2.
        EXPECT_LT(cmsDeltaE(&a, &b), 2.0)
            << a.L << " " << a.a << " " << a.b << " / " << b.L << " " << b.a << " " << b.b;
    }
    cmsDeleteTransform(toXYZ);
    cmsCloseProfile(xyz);
    cmsCloseProfile(device);
    handleCommand("FlexTWMediaEmulationMeasureCleanup", s.handle);
}
