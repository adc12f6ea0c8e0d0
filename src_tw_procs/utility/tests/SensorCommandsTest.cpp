// The sensor commands against a recording measurement-device library that
// takes the place of the real one in this test program.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "huecalc/ColourRecords.h"
#include "tests/FrameRecorder.h"
#include "utility/FlexTWApplyMeasurementCorrection.h"
#include "utility/FlexTWColorSensorGet10DegCorrectedXYZ.h"
#include "utility/FlexTWGetExCorrectionTable.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

namespace {

// Holds the answers and the call log of the fake library functions below, which are plain C
// functions with no object of their own. A test sets the answers, runs a command, then compares
// the log. The device handles serve as map keys, and the fakes never read through them.
struct FakeMeter {
    std::map<std::string, void*> handles; // sensor handle text -> device handle
    std::map<void*, int32_t> deviceIds;
    std::vector<std::string> calls;
    std::map<std::string, int32_t> results; // call name -> result (0 unless set)
    // Extra corrections: name and the length the library claims for it.
    std::vector<std::pair<std::string, int32_t>> exNames;
    int32_t exIndex = 0;
    int32_t failNameAt = -1; // the buffer call of this index fails
    bool hasCorrector = true;
    int32_t correctResult = 0;
    std::string correctorArgs;

    // Logs the call before looking up its result, so a call set to fail is logged too and a test
    // can see its fallback follow, such as "10Deg" then "Plain". The detail joins the name in the
    // log, but results are keyed by the bare name.
    int32_t call(const std::string& name, const std::string& detail = "")
    {
        calls.push_back(detail.empty() ? name : name + " " + detail);
        auto r = results.find(name);
        return r == results.end() ? 0 : r->second;
    }
};
FakeMeter g_meter;

} // namespace

extern "C" {

void* OVFrameColorSensorGetHandle(const char* text)
{
    // A null text is looked up as the empty string, since a std::string cannot be built from a
    // null pointer. An unknown text gives a null handle, which the other fakes accept.
    auto h = g_meter.handles.find(text ? text : "");
    return h == g_meter.handles.end() ? nullptr : h->second;
}

int32_t MDGetDeviceID(void* handle)
{
    auto d = g_meter.deviceIds.find(handle);
    return d == g_meter.deviceIds.end() ? 0 : d->second;
}
int32_t MDApplyPlainCorrection(void*) { return g_meter.call("Plain"); }
int32_t MDApplyEmissionCorrection(void*, int32_t kind, const char* text, uint16_t number)
{
    return g_meter.call("Emission", std::to_string(kind) + " " + text + " " + std::to_string(number));
}
int32_t MDApplyPaperWhiteCorrection(void*, int32_t on) { return g_meter.call("PaperWhite", std::to_string(on)); }
int32_t MDApply10DegCorrectionFor2DegCorrelatedMeasurement(void*) { return g_meter.call("10Deg"); }
int32_t MDApplyPlainCorrectionFor2DegCorrelatedMeasurement(void*) { return g_meter.call("Plain2Deg"); }
int32_t MDSetExCorrectionIndex(void*, uint32_t index) { return g_meter.call("SetExIndex", std::to_string(index)); }

int32_t MDGetExCorrectionCount(void*) { return static_cast<int32_t>(g_meter.exNames.size()); }
int32_t MDGetExCorrectionIndex(void*, int32_t* current)
{
    *current = g_meter.exIndex;
    return 0;
}
// Answers in two ways: without a buffer it gives just the claimed length, with one it also copies
// the name. The claimed length is passed on even when it does not match the name, which the buffer
// test relies on.
int32_t MDGetExCorrectionName(void*, int32_t index, char* buffer, int32_t* length)
{
    const auto& entry = g_meter.exNames.at(static_cast<std::size_t>(index));
    *length = entry.second;
    if (!buffer)
        return 0;
    // strncpy fills all 255 bytes, with zeros after a short name, so the caller's buffer must hold
    // at least that many whatever length was claimed.
    std::strncpy(buffer, entry.first.c_str(), 255);
    return index == g_meter.failNameAt ? static_cast<int32_t>(vora::kErrorGeneral) : 0;
}

void* MDGet10DegCorrectorFor2DegCorrectedMeasurement(int32_t deviceId, const char* product, int16_t revision)
{
    g_meter.correctorArgs = std::to_string(deviceId) + " " + product + " " + std::to_string(revision);
    return g_meter.hasCorrector ? &g_meter : nullptr;
}
int32_t MDCorrectMeasuredValue(void*, colour in, colour* out)
{
    *out = in;
    // Only X changes, so a doubled X marks a corrected value, while Y and Z show that the rest was
    // carried over. The output is written even when a failure is returned.
    out->X = in.X * 2;
    return g_meter.correctResult;
}

} // extern "C"

namespace {

void* const kMediator = reinterpret_cast<void*>(0x77);

class SensorCommandsTest : public ::testing::Test {
protected:
    // The fake is shared by all tests, so it starts afresh here. Sensor "100" gets device id 304,
    // which takes the special branches; "200" gets 1 and takes the ordinary ones.
    SensorCommandsTest()
    {
        g_meter = FakeMeter();
        g_meter.handles = {{"100", &special_}, {"200", &other_}};
        g_meter.deviceIds = {{&special_, 304}, {&other_, 1}};
        FrameRecorder::clear();
    }
    ~SensorCommandsTest() override { FrameRecorder::clear(); }

    // Sends one request through the ProcInterface base as a raw byte range and hands back the
    // single message it produced. The recorder is cleared first so that only this request's reply
    // is counted. The empty message for a missing reply keeps a failed count from turning into an
    // access past the end.
    template <class Handler>
    FrameRecorder::Message run(const vora::FlexByteArray& args)
    {
        FrameRecorder::clear();
        Handler handler;
        ProcInterface& proc = handler;
        EXPECT_FALSE(proc(kMediator, args.data(), args.size()));
        const auto messages = FrameRecorder::messages();
        EXPECT_EQ(messages.size(), 1u);
        return messages.empty() ? FrameRecorder::Message{} : messages[0];
    }

    int special_ = 0, other_ = 0;
};

// Each row lists the library calls expected, in order. Where a specific correction fails, the
// plain one follows it; where the plain one is itself the choice, it is not tried again. In mode 1
// without paper white, device 304 gets "10Deg" and device 1 the emission correction with the
// arguments sent.
TEST_F(SensorCommandsTest, CorrectionFollowsModePaperWhiteAndDevice)
{
    struct Case {
        const char* sensor;
        int32_t mode, paperWhite;
        const char* failing; // this call answers a negative result
        std::vector<std::string> calls;
    } cases[] = {
        {"200", 3, 0, nullptr, {"Plain", "SetExIndex 5"}},
        {"100", 3, 1, nullptr, {"Plain", "SetExIndex 5"}},
        {"200", 1, 1, nullptr, {"PaperWhite 1"}},
        {"200", 1, 1, "PaperWhite", {"PaperWhite 1", "Plain"}},
        {"100", 1, 0, nullptr, {"10Deg"}},
        {"100", 1, 0, "10Deg", {"10Deg", "Plain"}},
        {"200", 1, 0, nullptr, {"Emission 1 Film 7"}},
        {"200", 1, 0, "Emission", {"Emission 1 Film 7", "Plain"}},
        {"200", 0, 1, "PaperWhite", {"PaperWhite 0", "Plain"}},
        {"100", 0, 0, nullptr, {"Plain"}},
        {"200", 0, 0, "Emission", {"Emission 0 Film 7", "Plain"}},
        {"100", 2, 0, nullptr, {"Plain2Deg"}},
        {"100", 9, 1, "Plain2Deg", {"Plain2Deg", "Plain"}},
        {"200", 2, 0, "Plain", {"Plain"}},
        {"999", 0, 0, nullptr, {"Emission 0 Film 7"}}, // unknown sensor: a null handle, an ordinary device
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sensor) + " mode " + std::to_string(c.mode) + " pw " + std::to_string(c.paperWhite));
        g_meter.calls.clear();
        g_meter.results.clear();
        if (c.failing)
            g_meter.results[c.failing] = static_cast<int32_t>(vora::kErrorGeneral);
        vora::FlexByteArray args;
        args.writeString(c.sensor);
        args.writeInt(c.mode);
        args.writeInt(c.paperWhite);
        args.writeInt(5);
        if (c.mode != 2 && c.paperWhite == 0) {
            args.writeString("Film");
            args.writeInt(7);
        }
        const FrameRecorder::Message m = run<FlexTWApplyMeasurementCorrection>(args);
        EXPECT_EQ(m.name, "ReturnFlexTWApplyMeasurementCorrection");
        // The reply is zero in every row, the failing ones included: a failed correction shows in
        // the calls alone.
        EXPECT_EQ(m.bytes, std::vector<unsigned char>({0, 0, 0, 0}));
        EXPECT_EQ(g_meter.calls, c.calls);
    }
}

TEST_F(SensorCommandsTest, ModeTwoReadsNoEmissionArguments)
{
    // Mode 2 with paper white 0 stops after the index: what follows is not read.
    vora::FlexByteArray args;
    args.writeString("200");
    args.writeInt(2);
    args.writeInt(0);
    args.writeInt(5);
    run<FlexTWApplyMeasurementCorrection>(args);
    EXPECT_EQ(g_meter.calls, std::vector<std::string>({"Plain"}));
}

vora::FlexByteArray measurements(const std::vector<std::array<double, 3>>& xyz)
{
    vora::FlexByteArray a;
    a.writeInt(301);
    a.writeString("RK122");
    // The two bytes differ so that a swapped order would show: 0x0102 is 258, whereas 0x0201 would
    // be 513.
    a.writeShort(0x0102);
    a.writeShort(static_cast<short>(xyz.size()));
    for (const auto& v : xyz)
        for (double d : v)
            a.writeDouble(d, 6);
    return a;
}

// Without a corrector the values come back as sent, with the general error. With a failing
// corrector the doubled X still comes back, and the kind of failure decides the result: the
// general error is passed on, the invalid-argument one is answered with 0.
TEST_F(SensorCommandsTest, TenDegreeCorrectionOfEachMeasurement)
{
    struct Case {
        const char* what;
        bool corrector;
        int32_t correctResult;
        int32_t expectedResult;
        double factor;
    } cases[] = {
        {"corrected", true, 0, 0, 2.0},
        {"no corrector", false, 0, int32_t(vora::kErrorGeneral), 1.0},
        {"corrector fails generally", true, int32_t(vora::kErrorGeneral), int32_t(vora::kErrorGeneral), 2.0},
        {"other failure", true, int32_t(vora::kErrorInvalidArgument), 0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_meter.hasCorrector = c.corrector;
        g_meter.correctResult = c.correctResult;
        const FrameRecorder::Message m =
            run<FlexTWColorSensorGet10DegCorrectedXYZ>(measurements({{10.5, 20.25, 30.125}, {1, 2, 3}}));
        EXPECT_EQ(g_meter.correctorArgs, "301 RK122 258");
        EXPECT_EQ(m.name, "ReturnFlexTWColorSensorGet10DegCorrectedXYZ");
        vora::FlexByteArray expected;
        expected.writeInt(c.expectedResult);
        expected.writeShort(2);
        for (const auto& v : std::vector<std::array<double, 3>>{{10.5, 20.25, 30.125}, {1, 2, 3}}) {
            expected.writeDouble(v[0] * c.factor, 6);
            expected.writeDouble(v[1], 6);
            expected.writeDouble(v[2], 6);
        }
        EXPECT_EQ(m.bytes, std::vector<unsigned char>(expected.data(), expected.data() + expected.size()));
    }
}

// A count the measurements sent do not fill, or a request cut short, corrects nothing.
TEST_F(SensorCommandsTest, TenDegreeCorrectionRefusesACountItsValuesDoNotFill)
{
    g_meter.hasCorrector = true;
    g_meter.correctResult = 0;
    vora::FlexByteArray overCounted = measurements({{1, 2, 3}});
    // The count is the short after the revision: 0xFFFF measurements claimed, one sent.
    const std::size_t countAt = 4 + 4 + 5 + 2;
    std::vector<unsigned char> bytes(overCounted.data(), overCounted.data() + overCounted.size());
    bytes[countAt] = 0xff;
    bytes[countAt + 1] = 0xff;
    const vora::FlexByteArray whole = measurements({{1, 2, 3}});
    // The second case loses the last byte of its last double; the third ends after 6 bytes, two
    // into the string's length.
    const std::vector<std::vector<unsigned char>> cases = {
        bytes,
        std::vector<unsigned char>(whole.data(), whole.data() + whole.size() - 1),
        std::vector<unsigned char>(whole.data(), whole.data() + 6),
    };
    vora::FlexByteArray expected;
    expected.writeInt(static_cast<int32_t>(vora::kErrorInvalidArgument));
    expected.writeShort(0);
    for (const auto& c : cases) {
        g_meter.correctorArgs.clear();
        const FrameRecorder::Message m =
            run<FlexTWColorSensorGet10DegCorrectedXYZ>(vora::FlexByteArray(c.data(), static_cast<unsigned>(c.size())));
        EXPECT_EQ(m.bytes, std::vector<unsigned char>(expected.data(), expected.data() + expected.size()));
        EXPECT_TRUE(g_meter.correctorArgs.empty()) << "no corrector is asked for";
    }
}

TEST_F(SensorCommandsTest, ExtraCorrectionNamesKeepWithinTheirBuffer)
{
    g_meter.exIndex = 1;
    // Each entry sets a name against a claimed length: 5 fits "Plain", 4 cuts "Film LED" to
    // "Film", 100000 goes far beyond "CCFL" yet only its four characters come back, and -2 gives
    // an empty name.
    g_meter.exNames = {{"Plain", 5}, {"Film LED", 4}, {"CCFL", 100000}, {"Wide", -2}, {"Oops", 4}};
    g_meter.failNameAt = 4;
    vora::FlexByteArray args;
    args.writeString("200");
    const FrameRecorder::Message m = run<FlexTWGetExCorrectionTable>(args);
    EXPECT_EQ(m.name, "ReturnFlexTWGetExCorrectionTable");
    vora::FlexByteArray expected;
    expected.writeInt(5);
    expected.writeInt(1);
    for (const char* name : {"Plain", "Film", "CCFL", "", "Oops"})
        expected.writeString(name);
    // The result comes after the names. The last name's failure is reported here, yet "Oops" is
    // still listed and the count stays 5.
    expected.writeInt(int32_t(vora::kErrorGeneral));
    EXPECT_EQ(m.bytes, std::vector<unsigned char>(expected.data(), expected.data() + expected.size()));
}

// The count, the current index and the result are sent even with no names between them, so the
// reply is three zeros.
TEST_F(SensorCommandsTest, NoExtraCorrections)
{
    vora::FlexByteArray args;
    args.writeString("100");
    const FrameRecorder::Message m = run<FlexTWGetExCorrectionTable>(args);
    vora::FlexByteArray expected;
    expected.writeInt(0);
    expected.writeInt(0);
    expected.writeInt(0);
    EXPECT_EQ(m.bytes, std::vector<unsigned char>(expected.data(), expected.data() + expected.size()));
}

} // namespace
