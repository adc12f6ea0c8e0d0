// The validation commands and job through the real core host and its procs plug-in, as a front end sees them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CoreMessage.h"
#include "CoreProcess.h"
#include "FlexTestPeer.h"
#include "JobRecord.h"
#include "TWResultCodes.h"
#include "TestProfiles.h"
#include "sim/Pipeline.h"
#include "sim/Sensor.h"
#include "sim/World.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/ResultCodeAssert.h"
#include "twqz_test/ScopedEnv.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"
#include "vora/FlexHandshake.h"

namespace {

constexpr uint32_t kFailed = vora::kErrorGeneral;
const char* const kSerial = "20000001";
const char* const kProduct = "RK111";
// The main display, where the viewers' windows open.
const char* const kScreen = "0x0";

// The decoded completion message of a run. Results are read only after a code of 0; otherwise the
// other fields keep their defaults, apart from left, which counts the bytes not read.
struct Complete {
    uint32_t code = 0;
    int32_t hours = 0, second = 0;
    double white[3] = {0, 0, 0};
    std::vector<std::vector<double>> patches; // X, Y, Z, dE76, dH76, dE94, dE2000
    unsigned long left = 0;
};

Complete parse(const std::vector<unsigned char>& bytes)
{
    vora::FlexByteArray b(bytes.data(), static_cast<unsigned>(bytes.size()));
    Complete c;
    c.code = static_cast<uint32_t>(b.readInt());
    // A failed run has its code alone read here, so anything sent after it shows up in left.
    if (c.code == 0) {
        c.hours = b.readInt();
        c.second = b.readInt();
        for (double& v : c.white)
            v = b.readDouble();
        const int32_t n = b.readInt();
        // shortRead() ends the loop when the message is shorter than its count claims, so a wrong
        // count cannot run on. Four patches take 28 doubles.
        for (int32_t i = 0; i < n && !b.shortRead(); ++i) {
            std::vector<double> p;
            for (int k = 0; k < 7; ++k)
                p.push_back(b.readDouble());
            c.patches.push_back(p);
        }
    }
    c.left = b.bytesAvailable();
    return c;
}

vora::FlexByteArray handleArgs(int32_t handle)
{
    vora::FlexByteArray a;
    a.writeInt(handle);
    return a;
}

// Ints are read one after another from the start, so index 1 takes two reads and everything before
// the wanted value must be an int too.
int32_t intAt(const std::vector<unsigned char>& bytes, std::size_t index)
{
    vora::FlexByteArray b(bytes.data(), static_cast<unsigned>(bytes.size()));
    int32_t v = 0;
    for (std::size_t i = 0; i <= index; ++i)
        v = b.readInt();
    return v;
}

// Encodes expected replies with the same writer as the requests, so that a comparison checks the
// length as well as the values.
std::vector<unsigned char> ints(std::initializer_list<int32_t> values)
{
    vora::FlexByteArray b;
    for (int32_t v : values)
        b.writeInt(v);
    return std::vector<unsigned char>(b.data(), b.data() + b.size());
}

// Drives a validation job over the connection that created it. A test calls start() first, since
// the connections do not exist before it, then setup() for a handle, initialize() to hand over the
// record, and the viewer, prepare and begin commands as needed; collect() reads the run to its
// completion. truth() evaluates the same simulated monitor within the test, giving expected values
// that do not pass through the host.
class ValidationJobHost : public ::testing::Test {
protected:
    // Only prepares the host; start() launches it once the simulated world and the application
    // folders are in place.
    ValidationJobHost() : core_(std::map<std::string, std::string>{{"20-procs.so", TW_PROCS_MODULE}}) {}
    ~ValidationJobHost() override
    {
        if (other_)
            other_->close();
        if (peer_)
            peer_->close();
        EXPECT_EQ(core_.stop(), 0);
    }

    // The main display's RK111 shows a hardware patch under the exact reference colorimeter; the image
    // editor is installed.
    void start()
    {
        twqz_test::WorldBuilder b = twqz_test::WorldBuilder::standard();
        b.modelOf(kProduct).addFeatures("ColorPatch");
        b.sensorOf("SIM000001").set(twqz_test::kExactSensor);
        twqz::sim::World::install(core_.simFolder(), b.xml());
        const std::string apps = core_.root() + "/Applications";
        const std::string contents = apps + "/Adobe Photoshop CC 2018/Adobe Photoshop CC 2018.app/Contents";
        std::filesystem::create_directories(contents);
        std::ofstream(contents + "/version") << "19.0\n";
        std::filesystem::create_directories(apps + "/Adobe Acrobat DC/Adobe Acrobat.app/Contents");
        chart_ = core_.root() + "/chart.pdf";
        std::ofstream(chart_) << "%PDF-1.4\n";
        // Has to be set before core_.start(), so that the host is launched with the test's own
        // application folder.
        twqz_test::ScopedEnv env("TWQZ_APPLICATIONS_DIR", apps);
        const unsigned short port = core_.start();
        ASSERT_NE(port, 0) << core_.output();
        peer_ = std::make_unique<vora_test::FlexTestPeer>(port);
        sensor_ = OpenFirstSensor(*peer_);
        ASSERT_FALSE(sensor_.empty());
        // A second authorised connection, used to show that a job answers only to the one that
        // created it.
        other_ = std::make_unique<vora_test::FlexTestPeer>(port);
        other_->sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
        ASSERT_TRUE(other_->nextFrame().isBytes());
    }

    void send(const char* name, const vora::FlexByteArray& args) { SendCommand(*peer_, name, args); }
    std::vector<unsigned char> call(const char* name, const vora::FlexByteArray& args, const char* reply)
    {
        send(name, args);
        return CoreMessage::until(*peer_, reply).bytes;
    }
    int32_t setup()
    {
        // The reply is a single int, the handle that the later commands of the job carry; 0 does
        // not count as one.
        const std::vector<unsigned char> r =
            call("FlexTWValidationSetup", handleArgs(12345), "ReturnFlexTWValidationSetup");
        EXPECT_EQ(r.size(), 4u);
        const int32_t handle = intAt(r, 0);
        EXPECT_NE(handle, 0);
        return handle;
    }
    void initialize(int32_t handle, const JobRecord& record)
    {
        vora::FlexByteArray a = handleArgs(handle);
        record.write(a);
        EXPECT_EQ(call("FlexTWValidationInitialize", a, "ReturnFlexTWValidationInitialize"), ints({handle}));
    }
    // What a connection was sent before the answer to a command every connection answers.
    static std::vector<std::string> namesUntilVersion(vora_test::FlexTestPeer& peer)
    {
        // Version serves as a fence: its answer, named Return, comes after anything the earlier
        // commands caused. An empty list therefore shows that those commands were silent, without
        // waiting for a timeout. The loop also ends on a test failure, so a failed read cannot
        // keep it running.
        peer.sendStrings({"Version"});
        std::vector<std::string> names;
        for (CoreMessage m = CoreMessage::next(peer); !::testing::Test::HasFailure(); m = CoreMessage::next(peer)) {
            if (m.name == "Return")
                break;
            names.push_back(m.name);
        }
        return names;
    }
    // The progress of the run under way and its completion.
    Complete collect(std::vector<std::pair<int32_t, int32_t>>* steps)
    {
        // Appends to steps without clearing it and passes over other messages. After a test
        // failure it returns a default result, whose code is 0, so the code alone does not show
        // that a run succeeded.
        for (;;) {
            const CoreMessage m = CoreMessage::next(*peer_);
            if (::testing::Test::HasFailure())
                return Complete{};
            if (m.name == "FlexTWProgress") {
                steps->emplace_back(intAt(m.bytes, 0), intAt(m.bytes, 1));
            } else if (m.name == "FlexTWValidationComplete") {
                return parse(m.bytes);
            }
        }
    }
    JobRecord record(const std::string& kind) const
    {
        JobRecord r;
        r.serial = kSerial;
        r.product = kProduct;
        r.sensor = sensor_;
        r.screenId = kScreen;
        r.kind = kind;
        return r;
    }
    // What the reference reads of a signal on the RK111.
    std::array<double, 3> truth(double r, double g, double b)
    {
        // The world is rebuilt from the host's own simulation folder, so that pipeline and sensor
        // match those the host works with. The result is what SIM000001 reads for the signal on
        // kSerial, with no host processing in between.
        twqz::sim::World world(core_.simFolder());
        const auto xyz = world.sensor("SIM000001")->read(world.pipeline(kSerial)->evaluate({r, g, b}));
        return {xyz[0], xyz[1], xyz[2]};
    }

    CoreProcess core_;
    std::unique_ptr<vora_test::FlexTestPeer> peer_, other_;
    std::string sensor_, chart_;
};

} // namespace

TEST_F(ValidationJobHost, TheConversationAnswersEachCommandAsNamedAndNothingForAStrangeHandle)
{
    start();
    const int32_t h = setup();
    EXPECT_TRUE(namesUntilVersion(*peer_).empty());
    initialize(h, record("RGB"));
    // The third int is the record's viewer, 0 for this one; the CMYK tests get back 113 and 206.
    EXPECT_EQ(call("FlexTWValidationSetupViewer", handleArgs(h), "ReturnFlexTWValidationSetupViewer"), ints({h, 0, 0}));
    // Reply names are not always formed from the command names: PreparePatch is answered as
    // PrepareMeasurement, and the cancel reply ends in a double t. The strings must match what the
    // host sends.
    EXPECT_EQ(call("FlexTWValidationPreparePatch", handleArgs(h), "ReturnFlexTWValidationPrepareMeasurement"),
              ints({h}));
    EXPECT_EQ(call("FlexTWValidationCancelMeasurement", handleArgs(h), "ReturnFlexTWValidationCancelMeasurementt"),
              ints({h}));
    EXPECT_EQ(call("FlexTWValidationCleanupViewer", handleArgs(h), "ReturnFlexTWValidationCleanupViewer"), ints({h}));
    send("FlexTWValidationEndMeasurement", handleArgs(h));
    EXPECT_TRUE(namesUntilVersion(*peer_).empty());

    // Another handle, a short request, and this job from another connection: no effect, no reply.
    for (const char* name :
         {"FlexTWValidationInitialize", "FlexTWValidationSetupViewer", "FlexTWValidationCleanupViewer",
          "FlexTWValidationPreparePatch", "FlexTWValidationBeginMeasurement", "FlexTWValidationCancelMeasurement",
          "FlexTWValidationCleanup"}) {
        // One fence per connection checks all three sends. A reply to either bad request would
        // show on peer_, one to the foreign request on either connection.
        send(name, handleArgs(h + 1000));
        send(name, vora::FlexByteArray());
        SendCommand(*other_, name, handleArgs(h));
        EXPECT_TRUE(namesUntilVersion(*peer_).empty()) << name;
        EXPECT_TRUE(namesUntilVersion(*other_).empty()) << name;
    }

    // Cleaned up, the handle names nothing.
    send("FlexTWValidationCleanup", handleArgs(h));
    // Cleanup has no reply either, so the one check covers both sends.
    send("FlexTWValidationSetupViewer", handleArgs(h));
    EXPECT_TRUE(namesUntilVersion(*peer_).empty());
}

TEST_F(ValidationJobHost, AnRGBValidationAgainstTheIdealValuesOfTheMonitorsProfileMatchesIt)
{
    start();
    // The monitor's own profile, from what the sensor reads of it.
    const auto white = truth(1, 1, 1);
    // The reading at signal 0 is subtracted from each primary below, so that a colorant holds only
    // what its channel adds.
    const auto black = truth(0, 0, 0);
    validation_test::ProfileSpec spec;
    const double Yw = white[1];
    std::array<validation_test::XYZ*, 3> colorants = {&spec.red, &spec.green, &spec.blue};
    for (int c = 0; c < 3; ++c) {
        // The comparisons become 1 or 0: channel c at full signal, the others off.
        const auto full = truth(c == 0, c == 1, c == 2);
        const auto half = truth(c == 0 ? 0.5 : 0, c == 1 ? 0.5 : 0, c == 2 ? 0.5 : 0);
        for (int k = 0; k < 3; ++k)
            (*colorants[static_cast<std::size_t>(c)])[static_cast<std::size_t>(k)] =
                (full[static_cast<std::size_t>(k)] - black[static_cast<std::size_t>(k)]) / (Yw - black[1]);
        // Solves 0.5 ^ gamma = half / full for the luminance above black. If half signal gives
        // 0.2176 of the full luminance, gamma is log(0.2176) / log(0.5) = 2.2.
        spec.gamma[static_cast<std::size_t>(c)] = std::log((half[1] - black[1]) / (full[1] - black[1])) / std::log(0.5);
    }
    // Scaled to Y = 1 as ProfileSpec expects; the absolute level goes into luminance.
    for (int k = 0; k < 3; ++k)
        spec.white[static_cast<std::size_t>(k)] = white[static_cast<std::size_t>(k)] / Yw;
    spec.luminance = Yw;
    const std::string path = core_.root() + "/display.icc";
    ASSERT_TRUE(validation_test::writeProfile(path, spec));

    const std::vector<std::array<double, 3>> rgb = {{1, 1, 1}, {0.8, 0.2, 0.3}, {0.3, 0.7, 0.5}, {0.6, 0.6, 0.9}};
    vora::FlexByteArray ideal;
    for (double v : white)
        ideal.writeDouble(v, 6);
    ideal.writeBool(true);
    ideal.writeString(path);
    ideal.writeInt(static_cast<int32_t>(rgb.size()));
    for (const auto& p : rgb)
        for (double v : p)
            ideal.writeDouble(v, 6);
    const std::vector<unsigned char> answer = call("FlexTWValidationCalcRGBPatchIdealValuesWithoutAppliedProfile",
                                                   ideal, "ReturnFlexTWValidationCalcRGBPatchIdealValues");
    vora::FlexByteArray b(answer.data(), static_cast<unsigned>(answer.size()));
    ASSERT_EQ(b.readInt(), static_cast<int32_t>(rgb.size()));
    JobRecord r = record("RGB");
    r.white = {white[0], white[1], white[2]};
    for (const auto& p : rgb) {
        std::vector<double> patch = {p[0], p[1], p[2]};
        // Each ideal value is six doubles. The first three, XYZ, become the target; the other
        // three are read only to reach the next patch. The record's patch is then r, g, b, X, Y,
        // Z.
        for (int k = 0; k < 6; ++k) {
            const double v = b.readDouble();
            if (k < 3)
                patch.push_back(v);
        }
        r.patches.push_back(patch);
    }
    ASSERT_FALSE(b.shortRead());

    const int32_t h = setup();
    initialize(h, r);
    send("FlexTWValidationBeginMeasurement", handleArgs(h));
    std::vector<std::pair<int32_t, int32_t>> steps;
    const Complete c = collect(&steps);
    send("FlexTWValidationEndMeasurement", handleArgs(h));
    // One progress message per patch, in order, each with the number done and the total.
    EXPECT_EQ(steps, (std::vector<std::pair<int32_t, int32_t>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    ASSERT_EQ(c.code, 0u);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(c.white[k], white[static_cast<std::size_t>(k)], 1e-6) << k;
    ASSERT_EQ(c.patches.size(), rgb.size());
    EXPECT_EQ(c.left, 0u);
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        // Index 4 of the record's patch is the target Y and index 1 of the result the measured Y,
        // allowed to differ by 2 percent; index 6 is dE2000.
        EXPECT_NEAR(c.patches[i][1], r.patches[i][4], 0.02 * r.patches[i][4]) << i;
        EXPECT_LT(c.patches[i][6], 1.5) << i;
    }

    // A second run starts afresh after a cancelled one.
    send("FlexTWValidationBeginMeasurement", handleArgs(h));
    call("FlexTWValidationCancelMeasurement", handleArgs(h), "ReturnFlexTWValidationCancelMeasurementt");
    steps.clear();
    const uint32_t cancelled = collect(&steps).code;
    // The run may finish before the cancel reaches it, so both outcomes are accepted; a completion
    // is expected either way.
    EXPECT_TRUE(cancelled == TWCode::kCancelled || cancelled == 0u) << std::hex << cancelled;
    send("FlexTWValidationEndMeasurement", handleArgs(h));
    send("FlexTWValidationBeginMeasurement", handleArgs(h));
    EXPECT_EQ(collect(&steps).code, 0u);
    send("FlexTWValidationCleanup", handleArgs(h));
}

TEST_F(ValidationJobHost, ACMYKValidationInTheEditorMeasuresAgainstD50AtTheMonitorsWhite)
{
    start();
    JobRecord r = record("CMYK");
    // Each patch is C, M, Y, K in percent followed by the target Lab: bare paper, full cyan, full
    // black.
    r.patches = {{0, 0, 0, 0, 100, 0, 0}, {100, 0, 0, 0, 55, -37, -50}, {0, 0, 0, 100, 0, 0, 0}};
    r.viewer = 113;
    const int32_t h = setup();
    initialize(h, r);
    EXPECT_EQ(call("FlexTWValidationSetupViewer", handleArgs(h), "ReturnFlexTWValidationSetupViewer"),
              ints({h, 0, 113}));
    // A second set-up finds it running.
    EXPECT_EQ(call("FlexTWValidationSetupViewer", handleArgs(h), "ReturnFlexTWValidationSetupViewer"),
              ints({h, 0, 113}));
    call("FlexTWValidationPreparePatch", handleArgs(h), "ReturnFlexTWValidationPrepareMeasurement");
    send("FlexTWValidationBeginMeasurement", handleArgs(h));
    std::vector<std::pair<int32_t, int32_t>> steps;
    const Complete c = collect(&steps);
    send("FlexTWValidationEndMeasurement", handleArgs(h));
    ASSERT_EQ(c.code, 0u);
    EXPECT_EQ(steps, (std::vector<std::pair<int32_t, int32_t>>{{1, 3}, {2, 3}, {3, 3}}));
    const double Yw = truth(1, 1, 1)[1];
    EXPECT_NEAR(c.white[1], Yw, 1e-3 * Yw);
    // X and Z follow D50 scaled to the reported luminance: at Y = 100 they would be 96.42 and
    // 82.49.
    EXPECT_NEAR(c.white[0], 0.9642 * c.white[1], 1e-5);
    EXPECT_NEAR(c.white[2], 0.8249 * c.white[1], 1e-5);
    ASSERT_EQ(c.patches.size(), 3u);
    // The editor's paper white, adapted, is the reference white.
    EXPECT_NEAR(c.patches[0][1], c.white[1], 0.01 * c.white[1]);
    // Bare paper has the target Lab 100, 0, 0, so it should come out almost without difference;
    // full black is only required to stay below 5 percent of the white's luminance.
    EXPECT_LT(c.patches[0][6], 1.0);
    EXPECT_LT(c.patches[2][1], 0.05 * c.white[1]);
    call("FlexTWValidationCleanupViewer", handleArgs(h), "ReturnFlexTWValidationCleanupViewer");
    // Closing the viewer leaves the job itself alive, so it can be set up again under the same
    // handle.
    EXPECT_EQ(call("FlexTWValidationSetupViewer", handleArgs(h), "ReturnFlexTWValidationSetupViewer"),
              ints({h, 0, 113}));
    send("FlexTWValidationCleanup", handleArgs(h));
    EXPECT_TRUE(namesUntilVersion(*peer_).empty());
}

TEST_F(ValidationJobHost, ACMYKValidationOfAChartShowsEachCellInTheViewer)
{
    start();
    JobRecord r = record("CMYK");
    // One patch for each cell of the 1 by 3 chart, all of them bare paper with a target of L =
    // 100.
    r.patches = {{0, 0, 0, 0, 100, 0, 0}, {0, 0, 0, 0, 100, 0, 0}, {0, 0, 0, 0, 100, 0, 0}};
    r.viewer = 206;
    r.chart = chart_;
    r.rows = 1;
    r.columns = 3;
    r.adaptation = 0;
    const int32_t h = setup();
    initialize(h, r);
    EXPECT_EQ(call("FlexTWValidationSetupViewer", handleArgs(h), "ReturnFlexTWValidationSetupViewer"),
              ints({h, 0, 206}));
    call("FlexTWValidationPreparePatch", handleArgs(h), "ReturnFlexTWValidationPrepareMeasurement");
    send("FlexTWValidationBeginMeasurement", handleArgs(h));
    std::vector<std::pair<int32_t, int32_t>> steps;
    const Complete c = collect(&steps);
    send("FlexTWValidationEndMeasurement", handleArgs(h));
    ASSERT_EQ(c.code, 0u);
    EXPECT_EQ(steps.size(), 3u);
    ASSERT_EQ(c.patches.size(), 3u);
    // The chart's white page, unadapted, against D50 at the monitor's white.
    for (const auto& p : c.patches)
        EXPECT_NEAR(p[1], c.white[1], 0.01 * c.white[1]);
    send("FlexTWValidationCleanup", handleArgs(h));

    // A chart that is no file is never opened: the viewer starts, the document does not.
    r.chart = core_.root() + "/missing.pdf";
    const int32_t again = setup();
    initialize(again, r);
    // The contents of these two replies are not checked, because the missing chart is expected to
    // show in the completion code.
    call("FlexTWValidationSetupViewer", handleArgs(again), "ReturnFlexTWValidationSetupViewer");
    call("FlexTWValidationPreparePatch", handleArgs(again), "ReturnFlexTWValidationPrepareMeasurement");
    send("FlexTWValidationBeginMeasurement", handleArgs(again));
    EXPECT_CODE(kFailed, collect(&steps).code);
    send("FlexTWValidationCleanup", handleArgs(again));
    EXPECT_TRUE(namesUntilVersion(*peer_).empty());
}

TEST_F(ValidationJobHost, TheLimitedRangeOfAMonitorWithoutSignalInformationIsTheUnsupportedCodeAlone)
{
    start();
    vora::FlexByteArray plain;
    plain.writeString(kSerial);
    plain.writeString(kProduct);
    // Exactly four bytes: the code, with no range after it.
    EXPECT_EQ(call("FlexTWGetLimitedRange", plain, "ReturnFlexTWGetLimitedRange"),
              (std::vector<unsigned char>{0x07, 0x00, 0x00, 0x80}));

    vora::FlexByteArray front;
    front.writeString("10000001");
    front.writeString("RK122");
    const std::vector<unsigned char> r = call("FlexTWGetLimitedRange", front, "ReturnFlexTWGetLimitedRange");
    // Four ints are expected here, of which the first and third are checked to be non-negative.
    ASSERT_EQ(r.size(), 16u);
    EXPECT_GE(intAt(r, 0), 0);
    EXPECT_GE(intAt(r, 2), 0);
}
