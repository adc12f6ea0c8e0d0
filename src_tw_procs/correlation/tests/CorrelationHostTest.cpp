// The correlation commands through the real core host and its procs plug-in, as a front end sees them.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CoreMessage.h"
#include "CoreProcess.h"
#include "FlexTestPeer.h"
#include "TWResultCodes.h"
#include "correlation/tests/CorrelationWorld.h"
#include "meterfix/MeterFix.h"
#include "qcorr/QCorr.h"
#include "sim/DisplayState.h"
#include "sim/Hooks.h"
#include "sim/MonitorState.h"
#include "sim/World.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/ResultCodeAssert.h"
#include "twqz_test/ScopedEnv.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"
#include "vora/FlexHandshake.h"

using correlation_test::kMain;
using correlation_test::kPausing;

namespace {

constexpr uint32_t kGeneral = vora::kErrorGeneral;
constexpr uint32_t kCancelled = TWCode::kCancelled;
constexpr uint32_t kWaiting = TWCode::kWaitingForResume;

// The front-sensor monitor of the default world and the reference on its screen.
const char* const kFrontSerial = "10000001";
const char* const kFrontProduct = "RK122";

// One compared patch, with its members in the order the completion message sends them; parse
// relies on that order.
struct Record {
    double patch[3];
    double reference[3];
    double builtin[3];
    int32_t pass;
};

// The completion message taken apart. left counts the bytes that follow the last record, so a test
// that expects 0 also proves that the message carries nothing more than the format read here.
struct Complete {
    int32_t handle = 0;
    uint32_t code = 0;
    std::vector<Record> records;
    std::size_t left = 0;

    static Complete parse(const std::vector<unsigned char>& bytes)
    {
        vora::FlexByteArray b(bytes.data(), static_cast<unsigned>(bytes.size()));
        Complete c;
        c.handle = b.readInt();
        c.code = static_cast<uint32_t>(b.readInt());
        const int32_t n = b.readInt();
        // The count comes from the message, so shortRead ends the loop when the bytes run out
        // before n records. It is looked at between records, not inside one.
        for (int32_t i = 0; i < n && !b.shortRead(); ++i) {
            Record r{};
            for (double* part : {r.patch, r.reference, r.builtin})
                for (int k = 0; k < 3; ++k)
                    part[k] = b.readDouble();
            r.pass = b.readInt();
            c.records.push_back(r);
        }
        c.left = b.bytesAvailable();
        return c;
    }
};

// What a run sent: its progress steps and its completion.
struct RunReport {
    std::vector<std::pair<int32_t, int32_t>> steps;
    Complete complete;
};

// The default world with the reference moved onto the front-sensor monitor's screen.
twqz_test::WorldBuilder frontSensorWorld(int referenceDevice = 1)
{
    twqz_test::WorldBuilder b = twqz_test::WorldBuilder::standard();
    b.journal();
    b.sensorOf("SIM000001").set("display", "2").set("device", std::to_string(referenceDevice));
    return b;
}

// The same in real time with readings that take a second, so that a run lasts long enough for a
// command to arrive in the middle of it.
twqz_test::WorldBuilder slowFrontSensorWorld()
{
    twqz_test::WorldBuilder b = frontSensorWorld();
    b.timeScale(1).measurementMs(1000);
    return b;
}

vora::FlexByteArray handleArgs(int32_t handle)
{
    vora::FlexByteArray a;
    a.writeInt(handle);
    return a;
}

// The order is fixed by the command: job handle, the two sensor handles as texts, serial, product,
// then two integers and a flag. The test of cut requests slices these same bytes.
vora::FlexByteArray beginArgs(int32_t handle, const std::string& builtin, const std::string& reference,
                              const std::string& serial, const std::string& product)
{
    vora::FlexByteArray a;
    a.writeInt(handle);
    a.writeString(builtin);
    a.writeString(reference);
    a.writeString(serial);
    a.writeString(product);
    a.writeInt(1);
    a.writeInt(0);
    a.writeBool(false);
    return a;
}

// The flag picks what is stored: true leads to a correlation matrix, false to the OPTK2
// correlation data.
vora::FlexByteArray saveArgs(int32_t handle, bool matrix)
{
    vora::FlexByteArray a;
    a.writeInt(handle);
    a.writeBool(matrix);
    return a;
}

} // namespace

// Runs a real core process on a simulated world and talks to it over one connection. A test calls
// start, then setup for a job handle, begin to start a run and collect to follow it to its
// completion; save and the End or Cleanup commands come after. The simulator's folder is shared
// with the core, so a test can change monitors, inject faults and read the journal while the core
// runs.
class CorrelationHost : public ::testing::Test {
protected:
    CorrelationHost() : core_(std::map<std::string, std::string>{{"20-procs.so", TW_PROCS_MODULE}}) {}
    ~CorrelationHost() override
    {
        // peer_ is empty when start failed before the connection. A stop result other than 0 fails
        // the test, so each test also checks how the core ends.
        if (peer_)
            peer_->close();
        EXPECT_EQ(core_.stop(), 0);
    }

    // Starts the core on that world and opens the reference (the world's only external sensor) and
    // the monitor's built-in sensor.
    void start(const twqz_test::WorldBuilder& world, const std::string& serial, const std::string& product)
    {
        // The world must be in the folder before the core starts on it. An ASSERT that fails here
        // leaves only this helper, and the test body goes on.
        twqz::sim::World::install(core_.simFolder(), world.xml());
        port_ = core_.start();
        ASSERT_NE(port_, 0) << core_.output();
        peer_ = std::make_unique<vora_test::FlexTestPeer>(port_);
        reference_ = openReference();
        ASSERT_FALSE(reference_.empty());
        peer_->sendStrings({"FlexMDOpenWithMonitorSerialProduct", "builtin", serial, product});
        const CoreMessage opened = CoreMessage::until(*peer_, "ReturnFlexMDOpen");
        ASSERT_GE(opened.strings.size(), 3u);
        ASSERT_NE(opened.strings[2], "Error");
        builtin_ = opened.strings[2];
        serial_ = serial;
        product_ = product;
    }

    void send(const char* name, const vora::FlexByteArray& args) { SendCommand(*peer_, name, args); }

    // Authorises the connection and opens the sensor the frame lists: its handle text, empty when none opens.
    std::string openReference()
    {
        peer_->sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
        if (!peer_->nextFrame().isBytes())
            return std::string();
        peer_->sendStrings({"FlexRegisterDeviceNotification"});
        std::string handle;
        // Reads until the closing message of the list. Should several sensors be listed, the last
        // one stays, which is why the worlds keep a single external sensor.
        for (CoreMessage m = CoreMessage::next(*peer_); m.name != "FlexRegisterDeviceNotificationComplete";
             m = CoreMessage::next(*peer_)) {
            // Device identifier, name, handle.
            if (m.name == "AddedColorSensor" && m.strings.size() == 4)
                handle = m.strings[3];
            // Ends the loop once a check has failed; otherwise a closing message that never comes
            // would keep it reading.
            if (::testing::Test::HasFailure())
                return std::string();
        }
        peer_->sendStrings({"FlexMDOpenWithIndividualID", handle});
        const CoreMessage opened = CoreMessage::until(*peer_, "ReturnFlexMDOpen");
        return opened.strings.size() >= 3 && opened.strings[2] != "Error" ? handle : std::string();
    }

    int32_t setup()
    {
        send("FlexTWCorrelationSetup", vora::FlexByteArray());
        const CoreMessage m = CoreMessage::until(*peer_, "ReturnFlexTWCorrelationSetup");
        EXPECT_EQ(m.bytes.size(), 4u);
        vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
        const int32_t handle = b.readInt();
        EXPECT_NE(handle, 0);
        return handle;
    }

    void begin(int32_t handle)
    {
        send("FlexTWCorrelationBegin", beginArgs(handle, builtin_, reference_, serial_, product_));
    }

    // The progress and completion of the run under way; `atStep` acts at a progress message.
    RunReport collect(const std::function<void(int32_t step)>& atStep = nullptr)
    {
        // Messages with other names are skipped. After a failed check the steps gathered so far
        // are returned with an empty completion. Its code is 0, which looks like success, but the
        // failed check has already marked the test.
        RunReport run;
        for (;;) {
            const CoreMessage m = CoreMessage::next(*peer_);
            if (::testing::Test::HasFailure())
                return run;
            if (m.name == "FlexTWCorrelationProgress") {
                vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
                const int32_t step = b.readInt();
                // The step is read in its own statement because the order in which two readInt
                // calls in one argument list run is not fixed.
                run.steps.emplace_back(step, b.readInt());
                // Runs on the test's own thread before the next message is read, so a command sent
                // from it goes out before any later message is looked at.
                if (atStep)
                    atStep(step);
            } else if (m.name == "FlexTWCorrelationComplete") {
                run.complete = Complete::parse(m.bytes);
                return run;
            }
        }
    }

    // The bytes of the save's answer (the test fails when it is not the next answer).
    std::vector<unsigned char> save(int32_t handle, bool matrix)
    {
        // The answer is empty both when something was stored and when nothing was, so the tests
        // look at the journal or the latest matrix id to tell the two apart.
        send("FlexTWCorrelationSaveData", saveArgs(handle, matrix));
        return CoreMessage::until(*peer_, "ReturnFlexTWCorrelationSaveData").bytes;
    }

    // A command every connection answers: what came before it has been handled.
    std::vector<std::string> namesUntilVersion(vora_test::FlexTestPeer& peer)
    {
        // Version is answered with a message named Return. Commands of one connection are handled
        // in order, so an empty list means that the commands before it are done and sent nothing.
        peer.sendStrings({"Version"});
        std::vector<std::string> names;
        for (CoreMessage m = CoreMessage::next(peer); !::testing::Test::HasFailure(); m = CoreMessage::next(peer)) {
            if (m.name == "Return")
                break;
            names.push_back(m.name);
        }
        return names;
    }

    twqz::sim::World world() { return twqz::sim::World(core_.simFolder()); }
    std::vector<std::string> journal() { return world().hooks().journal(); }
    int journalCount(const std::string& function, const std::string& args = "")
    {
        // Counts journal lines, each once at most. The field after the function name is taken as
        // its arguments, and args needs only to occur in it: "OPT_SYNCSET 0" would also match
        // "OPT_SYNCSET 0 1".
        int n = 0;
        for (const std::string& line : journal()) {
            const std::vector<std::string> f = twqz_test::SimJournal::fields(line);
            for (std::size_t i = 0; i + 1 < f.size(); ++i)
                if (f[i] == function && (args.empty() || f[i + 1].find(args) != std::string::npos)) {
                    ++n;
                    break;
                }
        }
        return n;
    }
    std::vector<std::string> argsOf(const std::string& function)
    {
        std::vector<std::string> out;
        for (const std::string& line : journal()) {
            const std::vector<std::string> f = twqz_test::SimJournal::fields(line);
            for (std::size_t i = 0; i + 1 < f.size(); ++i)
                if (f[i] == function) {
                    out.push_back(f[i + 1]);
                    break;
                }
        }
        return out;
    }

    // One reading of a sensor through the frame.
    std::vector<double> measure(const std::string& sensor)
    {
        peer_->sendStrings({"FlexMDMeasureXYZ", sensor});
        const CoreMessage m = CoreMessage::until(*peer_, "ReturnFlexMDMeasureXYZ");
        std::vector<double> xyz;
        // Strings 2 to 4 are X, Y and Z. A reply with fewer strings fails the size check below but
        // is still returned, so callers must test the size before they index.
        for (std::size_t i = 2; i < m.strings.size() && i < 5; ++i)
            xyz.push_back(std::stod(m.strings[i]));
        EXPECT_EQ(xyz.size(), 3u) << ::testing::PrintToString(m.strings);
        return xyz;
    }

    CoreProcess core_;
    unsigned short port_ = 0;
    std::unique_ptr<vora_test::FlexTestPeer> peer_;
    std::string reference_, builtin_, serial_, product_;
};

// Follows a job through the whole matrix path: a save before any run, the run, the save after it,
// then the stored matrix used on a colour that was not part of the run.
TEST_F(CorrelationHost, TheMatrixPathReportsFourRecordsAndSavesAMatrixTheBuiltinSensorThenAgreesThrough)
{
    start(frontSensorWorld(), kFrontSerial, kFrontProduct);
    const int32_t handle = setup();
    // Nothing finished yet: the answer comes, nothing is stored.
    EXPECT_TRUE(save(handle, true).empty());
    EXPECT_TRUE(save(handle, false).empty());
    EXPECT_EQ(journalCount("MDAddCorrelationMatrix") + journalCount("MDAddOPTK2CorrelationDataEx"), 0);

    begin(handle);
    const RunReport run = collect();
    EXPECT_EQ(run.steps, (std::vector<std::pair<int32_t, int32_t>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_EQ(run.complete.handle, handle);
    ASSERT_EQ(run.complete.code, 0u);
    ASSERT_EQ(run.complete.records.size(), 4u);
    EXPECT_EQ(run.complete.left, 0u);
    const double shown[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        const Record& r = run.complete.records[i];
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(r.patch[k], shown[i][k]) << i;
        EXPECT_GT(r.reference[1], 0.0) << i;
        // Luminance within 5 percent: for a reference Y of 100 the built-in sensor may read 95 to
        // 105.
        EXPECT_NEAR(r.builtin[1], r.reference[1], 0.05 * r.reference[1]) << i;
        EXPECT_EQ(r.pass, 1) << i;
    }
    send("FlexTWCorrelationEnd", handleArgs(handle));

    // End closes the run but the job keeps its result, so this save finds a matrix to store.
    EXPECT_TRUE(save(handle, true).empty());
    unsigned id = 0;
    {
        // The MD calls below run in the test's own process; the variable points them at the folder
        // the core uses.
        twqz_test::ScopedEnv env("TWQZ_SIM_DIR", core_.simFolder());
        MDGetLatestCorrelationMatrixID(304, 1, "SIM000001", kFrontProduct, 0x0102, &id);
        ASSERT_NE(id, 0u);
        MDCorrelationMatrixInfo info{};
        ASSERT_EQ(MDGetCorrelationMatrixInfo(id, &info), 0);
        EXPECT_EQ(info.priority, 1); // the monitor's uniformity priority
    }

    // A colour the run never showed: through the matrix the built-in sensor reads what the reference reads.
    world().display(2)->setBackground({0.3, 0.8, 0.55});
    // Read before the matrix is applied, as the uncorrected value that the last chromaticity check
    // needs.
    const std::vector<double> raw = measure(builtin_);
    peer_->sendStrings({"FlexMDApplyCorrelationMatrix", builtin_, std::to_string(id)});
    CoreMessage::until(*peer_, "ReturnFlexMDApplyCorrelationMatrix");
    const std::vector<double> fixed = measure(builtin_);
    const std::vector<double> ref = measure(reference_);
    ASSERT_EQ(fixed.size(), 3u);
    ASSERT_EQ(ref.size(), 3u);
    ASSERT_EQ(raw.size(), 3u);
    // Chromaticity from XYZ: {20, 30, 50} has the sum 100 and gives x 0.2 and y 0.3.
    const auto xy = [](const std::vector<double>& v) {
        const double sum = v[0] + v[1] + v[2];
        return std::make_pair(v[0] / sum, v[1] / sum);
    };
    EXPECT_NEAR(fixed[1], ref[1], 0.01 * ref[1]);
    EXPECT_NEAR(xy(fixed).first, xy(ref).first, 0.002);
    EXPECT_NEAR(xy(fixed).second, xy(ref).second, 0.002);
    // The uncorrected reading must be off by more than 0.004 in x and y together, the two
    // tolerances of 0.002 added up. A sensor that agreed from the start would otherwise pass the
    // checks above without any matrix.
    EXPECT_GT(std::fabs(xy(raw).first - xy(ref).first) + std::fabs(xy(raw).second - xy(ref).second), 0.004);

    // A uniformity priority that cannot be read is stored as 0.
    world().addFault({"DxCtrlGetFlatfieldPriority", 1, static_cast<int32_t>(kGeneral)});
    EXPECT_TRUE(save(handle, true).empty());
    world().clearFaults();
    twqz_test::ScopedEnv env("TWQZ_SIM_DIR", core_.simFolder());
    unsigned second = 0;
    MDGetLatestCorrelationMatrixID(304, 1, "SIM000001", kFrontProduct, 0x0102, &second);
    // Ids rise, so a larger one shows that the save stored a new matrix and the lookup did not
    // return the first.
    ASSERT_GT(second, id);
    MDCorrelationMatrixInfo info{};
    ASSERT_EQ(MDGetCorrelationMatrixInfo(second, &info), 0);
    EXPECT_EQ(info.priority, 0);
    send("FlexTWCorrelationCleanup", handleArgs(handle));
}

// The reference's device and whether it is synced.
class CorrelationHostSync : public CorrelationHost, public ::testing::WithParamInterface<int> {};

// Runs once per device number. Only 155 and 158 expect the sync: brightness is changed, the sync
// option is set, brightness is put back, and then measuring starts.
TEST_P(CorrelationHostSync, OnlyASpectroradiometerReferenceIsSyncedAndOnlyAtTheFirstStep)
{
    const int device = GetParam();
    const bool synced = device == 155 || device == 158;
    start(frontSensorWorld(device), kFrontSerial, kFrontProduct);
    world().monitor(kFrontSerial)->setNumber("BrightnessForStep", 1000); // full brightness
    const int32_t handle = setup();
    begin(handle);
    ASSERT_EQ(collect().complete.code, 0u);
    // One call although four patches are measured: the sync does not repeat at later steps.
    EXPECT_EQ(journalCount("MDSetDeviceOptionValue"), synced ? 1 : 0);
    const std::vector<std::string> set = argsOf("DxCtrlSetBrightnessForPercentage");
    if (synced) {
        EXPECT_EQ(journalCount("MDSetDeviceOptionValue", "OPT_SYNCSET 0"), 1);
        ASSERT_EQ(set.size(), 2u);
        // The first change asks for a value with 0.9 in it; the second must not, as it returns to
        // the full brightness set above.
        EXPECT_NE(set[0].find("0.9"), std::string::npos) << set[0];
        EXPECT_EQ(set[1].find("0.9"), std::string::npos) << set[1];
        // The sync comes before the first reference reading, between the two brightness changes.
        std::vector<std::string> order;
        // Each name is searched with its tabs, so it matches a whole field. Only the first four
        // hits are kept, which ends the expected list at the first reading.
        for (const std::string& line : journal())
            for (const char* f : {"DxCtrlSetBrightnessForPercentage", "MDSetDeviceOptionValue", "MDMeasureXYZ"})
                if (line.find(std::string("\t") + f + "\t") != std::string::npos && order.size() < 4)
                    order.emplace_back(f);
        EXPECT_EQ(order, (std::vector<std::string>{"DxCtrlSetBrightnessForPercentage", "MDSetDeviceOptionValue",
                                                   "DxCtrlSetBrightnessForPercentage", "MDMeasureXYZ"}));
    } else {
        EXPECT_TRUE(set.empty());
    }
    EXPECT_EQ(world().monitor(kFrontSerial)->getNumber("BrightnessForStep"), 1000);
    send("FlexTWCorrelationCleanup", handleArgs(handle));
}

INSTANTIATE_TEST_SUITE_P(ReferenceDevices, CorrelationHostSync, ::testing::Values(1, 155, 158));

namespace {

// The swing-sensor monitors with only the reference of one of them plugged.
twqz_test::WorldBuilder swingWorld(const correlation_test::Screen& screen)
{
    twqz_test::WorldBuilder b = correlation_test::twoScreens();
    // openReference opens the external sensor the core lists, so the other screen's reference is
    // taken out to leave one.
    b.withoutSensor(screen.reference == kMain.reference ? kPausing.reference : kMain.reference);
    return b;
}

std::vector<int32_t> stepNumbers(const RunReport& run)
{
    std::vector<int32_t> out;
    for (const auto& s : run.steps)
        out.push_back(s.first);
    return out;
}

// Both ends are included: range(22, 24) gives 22, 23, 24. A from above to gives an empty list.
std::vector<int32_t> range(int32_t from, int32_t to)
{
    std::vector<int32_t> out;
    for (int32_t i = from; i <= to; ++i)
        out.push_back(i);
    return out;
}

} // namespace

// First a Begin that fails, then two good runs on the same job. The failure must leave no records
// and no steps and must not spoil the job for the next Begin.
TEST_F(CorrelationHost, TheInHousePathReportsFiveRecordsAndAFailureOnANewJobNone)
{
    start(swingWorld(kMain), kMain.serial, kMain.product);
    const int32_t handle = setup();
    // Texts that name no open sensor: nothing is measured, and the stage stays at the first.
    send("FlexTWCorrelationBegin", beginArgs(handle, "998", "999", kMain.serial, kMain.product));
    const RunReport failed = collect();
    EXPECT_EQ(failed.complete.handle, handle);
    EXPECT_CODE(kGeneral, failed.complete.code);
    EXPECT_TRUE(failed.complete.records.empty());
    EXPECT_TRUE(failed.steps.empty());
    EXPECT_EQ(failed.complete.left, 0u);
    send("FlexTWCorrelationEnd", handleArgs(handle));

    begin(handle);
    const RunReport run = collect();
    ASSERT_EQ(run.complete.code, 0u);
    EXPECT_EQ(stepNumbers(run), range(1, 49));
    EXPECT_EQ(run.steps.back().second, 49);
    ASSERT_EQ(run.complete.records.size(), 5u);
    EXPECT_EQ(run.complete.left, 0u);
    for (const Record& r : run.complete.records)
        EXPECT_EQ(r.pass, 1);
    // The fifth record is the 128 grey, sent as a fraction: 128 / 255 is about 0.50196.
    EXPECT_NEAR(run.complete.records[4].patch[0], 128 / 255.0, 1e-6);
    send("FlexTWCorrelationEnd", handleArgs(handle));

    // The stage was reset: the next run starts again from the first step.
    begin(handle);
    EXPECT_EQ(collect().steps.front().first, 1);
    EXPECT_TRUE(save(handle, false).empty());
    EXPECT_EQ(journalCount("MDAddOPTK2CorrelationDataEx"), 1);
    send("FlexTWCorrelationCleanup", handleArgs(handle));
}

TEST_F(CorrelationHost, APausedRunResumesAtItsSecondStageAndACancelWhilePausedStopsTheResume)
{
    start(swingWorld(kPausing), kPausing.serial, kPausing.product);
    twqz::sim::World w = world();
    w.monitor(kPausing.serial)->setNumber("PresetMode", 10); // the user's mode
    const int32_t handle = setup();
    begin(handle);
    const RunReport first = collect();
    EXPECT_CODE(kWaiting, first.complete.code);
    EXPECT_TRUE(first.complete.records.empty());
    // The first stage ends at step 21 and the resume goes on at 22: 21 and 28 steps make the 49 of
    // an unbroken run.
    ASSERT_EQ(stepNumbers(first), range(1, 21));
    // Paused: the monitor stays prepared for measuring.
    EXPECT_EQ(world().monitor(kPausing.serial)->getNumber("PresetMode"), 7);

    send("FlexTWCorrelationResume", handleArgs(handle));
    const RunReport second = collect();
    EXPECT_EQ(second.complete.code, 0u);
    EXPECT_EQ(stepNumbers(second), range(22, 49));
    EXPECT_EQ(second.complete.records.size(), 5u);
    EXPECT_EQ(world().monitor(kPausing.serial)->getNumber("PresetMode"), 10);

    // After a finished run the next one starts over, pauses again, and a cancel then waits for the resume.
    send("FlexTWCorrelationResume", handleArgs(handle));
    const RunReport again = collect();
    EXPECT_CODE(kWaiting, again.complete.code);
    EXPECT_EQ(again.steps.front().first, 1);
    EXPECT_EQ(again.complete.records.size(), 5u); // those of the last finished run
    send("FlexTWCorrelationCancel", handleArgs(handle));
    send("FlexTWCorrelationResume", handleArgs(handle));
    const RunReport cancelled = collect();
    EXPECT_CODE(kCancelled, cancelled.complete.code);
    // No steps means that the resumed stage stopped before its first one.
    EXPECT_TRUE(cancelled.steps.empty());
    EXPECT_EQ(world().monitor(kPausing.serial)->getNumber("PresetMode"), 10);
    // The stage went back to the first.
    send("FlexTWCorrelationResume", handleArgs(handle));
    const RunReport over = collect();
    EXPECT_CODE(kWaiting, over.complete.code);
    EXPECT_EQ(over.steps.front().first, 1);
    send("FlexTWCorrelationCleanup", handleArgs(handle));
    // A job freed while paused puts the monitor back.
    EXPECT_TRUE(namesUntilVersion(*peer_).empty());
    // Read only after the Version answer above, which shows that the cleanup has been handled; the
    // two would race otherwise.
    EXPECT_EQ(world().monitor(kPausing.serial)->getNumber("PresetMode"), 10);
}

TEST_F(CorrelationHost, TheOutsideCorrelatorsCodesAreMappedForTheFrontEnd)
{
    start(frontSensorWorld(), kFrontSerial, kFrontProduct);
    const int32_t handle = setup();
    struct Case {
        int32_t library;
        uint32_t reported;
    };
    // Three outcomes reach the front end here: 2 becomes waiting, the library's cancel becomes
    // cancelled, and the other failures tried become the general error. Even kNotAccepted, itself
    // a TWCode value, is not passed through.
    for (const Case& c : {Case{2, kWaiting}, Case{SCAL_CANCELLED, kCancelled},
                          Case{static_cast<int32_t>(TWCode::kNotAccepted), kGeneral},
                          Case{SCAL_ERR_BAD_ARGUMENT, kGeneral}, Case{1, kGeneral}}) {
        world().addFault({"SCALExecuteAutomaticCorrelationForUserMode", 1, c.library});
        begin(handle);
        const RunReport run = collect();
        EXPECT_CODE(c.reported, run.complete.code) << std::hex << c.library;
        // The records are sent even though the run did not succeed.
        EXPECT_EQ(run.complete.records.size(), 4u) << std::hex << c.library;
        send("FlexTWCorrelationEnd", handleArgs(handle));
        world().clearFaults();
    }
    send("FlexTWCorrelationCleanup", handleArgs(handle));
}

TEST_F(CorrelationHost, ACancelOnTheMatrixPathReachesTheOutsideCorrelator)
{
    start(slowFrontSensorWorld(), kFrontSerial, kFrontProduct);
    const int32_t handle = setup();
    begin(handle);
    const RunReport run = collect([&](int32_t step) {
        // Sent at the first step, while three patches are still to come; the slow world leaves
        // time for it to arrive.
        if (step == 1)
            send("FlexTWCorrelationCancel", handleArgs(handle));
    });
    EXPECT_CODE(kCancelled, run.complete.code);
    EXPECT_EQ(run.complete.records.size(), 4u);
    // Fewer than four steps proves that the run was cut off and did not merely report a cancel at
    // its end.
    EXPECT_LT(run.steps.size(), 4u);
    EXPECT_EQ(journalCount("SCALCancelCorrelation"), 1);
    send("FlexTWCorrelationCleanup", handleArgs(handle));
}

TEST_F(CorrelationHost, ACorrelatorThatCannotBeMadeEndsTheRunWithAFailureAndTheHostGoesOn)
{
    start(frontSensorWorld(), kFrontSerial, kFrontProduct);
    world().addFault({"SCALCreateMatrixCorrelator", 1, static_cast<int32_t>(kGeneral)});
    const int32_t handle = setup();
    begin(handle);
    const RunReport run = collect();
    EXPECT_CODE(kGeneral, run.complete.code);
    EXPECT_TRUE(run.complete.records.empty());
    world().clearFaults();
    send("FlexTWCorrelationEnd", handleArgs(handle));
    // The next run of the same job works.
    begin(handle);
    EXPECT_EQ(collect().complete.code, 0u);
    send("FlexTWCorrelationCleanup", handleArgs(handle));
    EXPECT_TRUE(namesUntilVersion(*peer_).empty());
}

TEST_F(CorrelationHost, ACleanupOfARunningJobCancelsAndJoinsItsWorkerFirst)
{
    start(slowFrontSensorWorld(), kFrontSerial, kFrontProduct);
    const int32_t handle = setup();
    begin(handle);
    CoreMessage::until(*peer_, "FlexTWCorrelationProgress");
    send("FlexTWCorrelationCleanup", handleArgs(handle));
    // The cleanup holds the connection until the worker has reported.
    const std::vector<std::string> names = namesUntilVersion(*peer_);
    ASSERT_FALSE(names.empty());
    // The completion must be the last message before the Version answer: nothing is sent for the
    // job after its cleanup.
    EXPECT_EQ(names.back(), "FlexTWCorrelationComplete");
    EXPECT_EQ(journalCount("SCALCancelCorrelation"), 1);
    EXPECT_EQ(journalCount("SCALReleaseCorrelator"), 1);
    // The handle is gone.
    send("FlexTWCorrelationSaveData", saveArgs(handle, true));
    // A save on a live handle answers even when nothing is stored, so silence shows that the
    // handle is unknown.
    EXPECT_TRUE(namesUntilVersion(*peer_).empty());
}

TEST_F(CorrelationHost, AConnectionThatEndsTakesItsRunningJobWithIt)
{
    start(slowFrontSensorWorld(), kFrontSerial, kFrontProduct);
    const int32_t handle = setup();
    begin(handle);
    CoreMessage::until(*peer_, "FlexTWCorrelationProgress");
    // Gone while the first patch settles, when the worker sends nothing: the frame frees a connection's
    // socket before its plug-ins learn that it ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    peer_->close();
    // The host frees the connections it has seen end when it takes the next one.
    for (int i = 0; i < 100 && journalCount("SCALReleaseCorrelator") == 0; ++i) {
        // Up to 100 rounds of 100 ms give the host about 10 seconds. A new connection is made each
        // fifth round, about twice a second, and the loop ends as soon as the correlator is
        // released.
        if (i % 5 == 0)
            peer_ = std::make_unique<vora_test::FlexTestPeer>(port_);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(journalCount("SCALCancelCorrelation"), 1);
    EXPECT_EQ(journalCount("SCALReleaseCorrelator"), 1);
    // Four patches read by two sensors would be 8 readings.
    EXPECT_LT(journalCount("MDMeasureXYZ"), 8); // stopped before every patch was read by both sensors
}

TEST_F(CorrelationHost, AnotherConnectionsHandleAndACutShortRequestAreRefused)
{
    start(frontSensorWorld(), kFrontSerial, kFrontProduct);
    const int32_t handle = setup();
    // A second authorised connection, so that what is refused is its claim to the handle and not
    // the connection itself.
    vora_test::FlexTestPeer other(port_);
    other.sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
    EXPECT_TRUE(other.nextFrame().isBytes());
    for (const char* name : {"FlexTWCorrelationBegin", "FlexTWCorrelationSaveData", "FlexTWCorrelationCancel",
                             "FlexTWCorrelationResume", "FlexTWCorrelationCleanup"})
        SendCommand(other, name,
                    name == std::string("FlexTWCorrelationBegin")
                        ? beginArgs(handle, builtin_, reference_, serial_, product_)
                        : saveArgs(handle, true));
    EXPECT_TRUE(namesUntilVersion(other).empty());
    EXPECT_EQ(journalCount("SCALCreateMatrixCorrelator"), 0);

    // A Begin cut short anywhere runs nothing.
    const vora::FlexByteArray whole = beginArgs(handle, builtin_, reference_, serial_, product_);
    // The cuts leave no bytes, part of the handle, the handle alone, a piece of the texts, and all
    // but the last byte.
    for (unsigned cut : {0u, 3u, 4u, 9u, static_cast<unsigned>(whole.size() - 1)}) {
        vora::FlexByteArray part(whole.data(), cut);
        send("FlexTWCorrelationBegin", part);
        EXPECT_TRUE(namesUntilVersion(*peer_).empty()) << cut;
    }
    EXPECT_EQ(journalCount("SCALCreateMatrixCorrelator"), 0);
    // A save cut short still answers, and saves nothing.
    send("FlexTWCorrelationSaveData", handleArgs(handle));
    // Here the handle is right and only the flag is missing, so unlike the other connection's save
    // this one gets its answer.
    EXPECT_EQ(namesUntilVersion(*peer_), std::vector<std::string>{"ReturnFlexTWCorrelationSaveData"});

    // The job is still this connection's.
    begin(handle);
    // The refused commands, Cancel and Cleanup among them, must not have touched the job, so it
    // still runs to success.
    EXPECT_EQ(collect().complete.code, 0u);
    send("FlexTWCorrelationCleanup", handleArgs(handle));
}
