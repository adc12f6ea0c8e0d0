/*
 * Drives the apply-target command against a simulated monitor and checks its reply, the monitor's
 * state, the journal of calls and the profile files. The fixture installs a world with an RK114
 * monitor, fills a monitor record and offers two request builders, one carrying finished profile
 * bytes and one carrying profile parameters. run() hands such a request to the command and decodes
 * the single reply frame. Tests that need a different monitor copy the usual world, alter the copy
 * and install it, then start a new journal if they inspect calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>

#include "MonitorParameter.h"
#include "TWProcs.h"
#include "TWResultCodes.h"
#include "applytarget/FlexTWApplyTarget.h"
#include "dxc/DxCtrl.h"
#include "meterhub/MeterHub.h"
#include "monitor/TWMonitorUtils.h"
#include "monitor/tests/MonitorWorld.h"
#include "profile/IccProfHelpers.h"
#include "profile/ProfileScreens.h"
#include "profile/tests/RealProfile.h"
#include "profilekit/ProfileKit.h"
#include "sim/DisplayState.h"
#include "sim/Hooks.h"
#include "sim/MonitorModel.h"
#include "sim/Pipeline.h"
#include "tests/FrameRecorder.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

// The frame's screen lookup over the simulated display: screen "2" is device "2".
extern "C" int OVFrameScreenGetDeviceID(const char* screenId, char out[256])
{
    // Any other screen id, null included, yields 0 and leaves out unwritten, so requests have to
    // name screen "2" to reach a device.
    if (!screenId || std::strcmp(screenId, "2") != 0)
        return 0;
    std::strcpy(out, "2");
    return 1;
}

namespace {

// The record is a member that both request builders serialise. A test sets a field, such as the
// contrast or the HLG gamma, and each request built afterwards carries it, so loops must set again
// whatever an earlier case changed.
class ApplyTarget : public MonitorWorld {
protected:
    // The full preset-mode monitor of the usual world as an RK114 that copies calibration data.
    static constexpr const char* kV3S = "10000001";
    static constexpr const char* kV3P = "RK114";

    ApplyTarget()
    {
        // Both profile folders are redirected below dir_, which is why the file checks look in its
        // user-icc folder.
        sim_.setEnvs({{"TWQZ_USER_ICC_DIR", dir_.file("user-icc")}, {"TWQZ_COLORSYNC_DIR", dir_.file("cs")}});
        usual_ = worldBuilder();
        // The model is found under its old name and renamed here, and the monitor is then pointed
        // at the new name. Later lookups on copies of this world must therefore use kV3P.
        usual_.modelOf(kFullP).set("product", kV3P).addFeatures("CalibrationDataCopy");
        usual_.monitorOf(kV3S).set("product", kV3P);
        installWorld(usual_);
        startJournal();
        FrameRecorder::clear();
        std::filesystem::create_directories(dir_.file("user-icc"));
        // Answers false for each apply, so a test that wants to see a profile applied has to
        // install its own hook.
        ProfileScreens::setHelperApply([](const char*, const char*, const char*) { return false; });
        record_.contrast = 80;
        // Three different gains let the matrix checks tell the channels apart. With contrast 80
        // folded in, the diagonal becomes 0.8, 0.72 and 0.76.
        record_.redGain = 1.0, record_.greenGain = 0.9, record_.blueGain = 0.95;
        record_.brightness = 50;
        // A straight ramp from 0 to 1.0 at entry 1023. The measuring test later overwrites these
        // tables by index, so they must keep 1024 entries.
        for (int i = 0; i < 1024; ++i) {
            record_.redLUT.push_back(i / 1023.0);
            record_.greenLUT.push_back(i / 1023.0);
            record_.blueLUT.push_back(i / 1023.0);
        }
        // Indexes 0, 4 and 8 are the diagonal of a 3x3 matrix stored row by row, so this is the
        // identity.
        for (int i = 0; i < 9; ++i)
            record_.emulationMatrix[i] = i % 4 == 0 ? 1.0 : 0.0;
    }
    ~ApplyTarget() override
    {
        // The hook is set through a static call and outlives the fixture. A test may have
        // installed a lambda that refers to its own locals, which are gone by now, so it has to be
        // cleared.
        ProfileScreens::setHelperApply(nullptr);
        FrameRecorder::clear();
    }
    // No object lives at this address: the command may pass the pointer along but must not
    // dereference it.
    void* const connA = reinterpret_cast<void*>(0xA1);

    // Writes the fields in the order the command reads them. The format carries no field names, so
    // a field added or moved in the shared head or tail must change in parameters() as well.
    vora::FlexByteArray request(const char* serial, const char* product, int stopSelfCal, int reset,
                                const std::vector<unsigned char>& profile, const std::string& name, int32_t apply = 0)
    {
        vora::FlexByteArray r;
        r.writeString(serial);
        r.writeString(product);
        r.writeBool(false);
        r.writeInt(0);
        // With 0 here, a running self-calibration makes the command refuse.
        r.writeInt(stopSelfCal);
        r.writeInt(0);
        record_.writeToBytes(&r);
        r.writeInt(reset);
        // Ends up in the monitor as the calibration execution time, which the first test reads
        // back.
        r.writeInt(1234);
        r.writeInt(0);
        r.writeInt(1); // profile bytes
        // The length goes ahead of the bytes, so an empty profile is a 0 followed directly by the
        // name. The refusal tests rely on that form.
        r.writeInt(static_cast<int>(profile.size()));
        r.writeBytes(profile.data(), profile.size());
        r.writeString(name);
        r.writeString(serial);
        r.writeString("2");
        r.writeInt(apply);
        return r;
    }

    // What a parameter request may change from the usual one.
    struct Profile {
        // Asks for the request's own curves to be written once more after the HLG table, which
        // otherwise leaves table curves behind.
        bool rewriteCurves = false;
        // 1 asks for the written profile to be applied to the screen as well.
        int32_t apply = 0;
        int32_t curveType = 0, curveCount = 0; // a table type with fewer than two entries is unusable
        bool samePrimaries = false;            // red given as green: no colorant matrix
    };

    // The same request with the profile given as parameters (gamma 2.2, sRGB-like primaries).
    vora::FlexByteArray parameters(const char* serial, const char* product, const std::string& name)
    {
        return parameters(serial, product, name, Profile());
    }
    // Shares the head and tail of request(), but fixes the self-calibration stop at 1, the 3D LUT
    // reset at 0 and the execution time at 0. The 0 in the place of the bytes marker selects the
    // parameter form.
    vora::FlexByteArray parameters(const char* serial, const char* product, const std::string& name, const Profile& o)
    {
        vora::FlexByteArray r;
        r.writeString(serial);
        r.writeString(product);
        r.writeBool(o.rewriteCurves);
        r.writeInt(0);
        r.writeInt(1);
        r.writeInt(0);
        record_.writeToBytes(&r);
        r.writeInt(0);
        r.writeInt(0);
        r.writeInt(0);
        r.writeInt(0); // profile parameters
        r.writeInt(0x04200000);
        r.writeInt(0);
        r.writeInt(0);
        r.writeInt(o.curveType);
        // Five XYZ triples: red, green, blue, white as their sum (for X, 41.24 + 35.76 + 18.05 =
        // 95.05), and one at about a two-hundredth of white.
        double xyz[15] = {41.24, 21.26, 1.93,  35.76, 71.52,  11.92, 18.05, 7.22,
                          95.05, 95.05, 100.0, 108.9, 0.4752, 0.5,   0.5445};
        // Overwrites the red triple with the green one. Two equal primaries make the colorant
        // matrix singular, so no profile can be built from them.
        if (o.samePrimaries)
            std::copy(xyz + 3, xyz + 6, xyz);
        for (double v : xyz)
            r.writeDouble(v, 6);
        for (int c = 0; c < 3; ++c) {
            r.writeInt(0);
            r.writeInt(o.curveCount);
            r.writeDouble(2.2, 6);
        }
        // The parameter form has this extra string ahead of the file name; the bytes form goes
        // straight from the profile to the name.
        r.writeString("Display");
        r.writeString(name);
        r.writeString(serial);
        r.writeString("2");
        r.writeInt(o.apply);
        return r;
    }

    struct Reply {
        std::string name, serial, product;
        // Starting at -1 keeps a missing reply from passing as success, which is 0.
        int32_t error = -1, profile = -1, copyPort = -1;
    };
    // Clears the recorder first, so that the one frame expected belongs to this call. The reads
    // advance through the frame and must stay in the order serial, product, error, profile result,
    // copy-port flag.
    Reply run(vora::FlexByteArray r)
    {
        FrameRecorder::clear();
        FlexTWApplyTarget()(connA, r.data(), r.size());
        Reply out;
        const auto sent = FrameRecorder::messages();
        EXPECT_EQ(sent.size(), 1u);
        // The expectation above does not end the function, and back() on an empty list would be
        // undefined.
        if (sent.empty())
            return out;
        out.name = sent.back().name;
        vora::FlexByteArray b(sent.back().bytes.data(), static_cast<unsigned>(sent.back().bytes.size()));
        out.serial = b.readString();
        out.product = b.readString();
        out.error = b.readInt();
        out.profile = b.readInt();
        out.copyPort = b.readInt();
        return out;
    }
    // Gives the index of the first match, or -1 if the function was not called. To look for a
    // later call, pass the remainder of the journal.
    static int position(const std::vector<std::string>& j, const std::string& fn)
    {
        for (size_t i = 0; i < j.size(); ++i)
            if (j[i] == fn)
                return static_cast<int>(i);
        return -1;
    }

    // The same world with these features added to the RK114.
    void withFeatures(const std::string& extra)
    {
        // Works on a copy, so the extra features vanish with the next installWorld of usual_ and
        // do not pile up across loop cases.
        twqz_test::WorldBuilder b = usual_;
        b.modelOf(kV3P).addFeatures(extra);
        installWorld(b);
        startJournal();
    }

    // The world with the monitor's model named `product`.
    twqz_test::WorldBuilder renamed(const std::string& product) const
    {
        // Model and monitor must be renamed together, or the monitor would name a product that the
        // world has no model for.
        twqz_test::WorldBuilder b = usual_;
        b.modelOf(kV3P).set("product", product);
        b.monitorOf(kV3S).set("product", product);
        return b;
    }

    // The same world with the monitor as another model.
    void asModel(const std::string& product)
    {
        // Requests sent after this must carry the new product name, since the monitor no longer
        // answers to RK114.
        installWorld(renamed(product));
        startJournal();
    }

    // The journal's calls as function and arguments, oldest first.
    std::vector<std::pair<std::string, std::string>> lines()
    {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& call : sim_.journal().calls())
            out.emplace_back(call.function, call.args);
        return out;
    }

    // Stays as the constructor left it: tests alter copies.
    twqz_test::WorldBuilder usual_;
    MonitorParameter record_;
    const std::vector<unsigned char> bytes_ = realProfileBytes();
};

} // namespace

TEST_F(ApplyTarget, WritesTheStateInOrderAndRepliesUnderTheMonitorsName)
{
    const Reply r = run(request(kV3S, kV3P, 1, 1, bytes_, "T.icc"));
    // Serial and product are appended without a separator, giving
    // FlexTWApplyTargetComplete10000001RK114.
    EXPECT_EQ(r.name, std::string("FlexTWApplyTargetComplete") + kV3S + kV3P);
    EXPECT_EQ(r.serial, kV3S);
    EXPECT_EQ(r.product, kV3P);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.profile, 0);
    EXPECT_TRUE(std::filesystem::exists(dir_.file("user-icc/T.icc")));

    const auto j = calls();
    // Index of the latest match in the whole journal, -1 before the first. Each search starts one
    // past it and position() counts from there: with last at 4, a hit at 2 in the slice is entry 4
    // + 1 + 2 = 7. Other calls may lie between the listed ones, but their order is fixed.
    int last = -1;
    for (const char* fn : {"DxCtrlSupportedSelfCalibration", "DxCtrlLockSelfCalibration", "DxCtrlSetTimeoutKeyLock",
                           "DxCtrlGetPresetMode", "DxCtrlSetSelfIndex", "DxCtrlSetCalibrationExecutionTime",
                           "DxCtrlSetBrightnessForStep", "DxCtrlSetContrastForStep", "DxCtrlGetInputPort"}) {
        const int at = position(std::vector<std::string>(j.begin() + (last + 1), j.end()), fn);
        ASSERT_GE(at, 0) << fn << " missing or out of order";
        last += 1 + at;
    }
    unsigned stored = 0;
    EXPECT_EQ(DxCtrlGetCalibrationExecutionTime(kV3S, kV3P, &stored), 0);
    EXPECT_EQ(stored, 1234u);
    // RK114 folds contrast 80 into the gains.
    long contrast = 0;
    EXPECT_EQ(DxCtrlGetContrastForStep(kV3S, kV3P, &contrast), 0);
    EXPECT_EQ(contrast, 100);
    // The contrast has moved into the matrix as a factor of 0.8, so the green gain 0.9 reads 0.72.
    // The monitor's own contrast stands at 100 because leaving it at 80 would dim the picture
    // twice.
    double m[9];
    ASSERT_EQ(TWMonitorGetMatrix(kV3S, kV3P, m), 0);
    EXPECT_NEAR(m[0], 0.8, 1e-3);
    EXPECT_NEAR(m[4], 0.72, 1e-3);
    EXPECT_NEAR(m[8], 0.76, 1e-3);
}

TEST_F(ApplyTarget, ARunningSelfCalibrationIsRefusedWhenNotToBeStopped)
{
    ASSERT_EQ(DxCtrlSetSelfCalibrationState(kV3S, kV3P, 1), 0);
    const Reply r = run(request(kV3S, kV3P, 0, 0, bytes_, "R.icc"));
    EXPECT_CODE(TWCode::kSelfCalibrationRunning, r.error);
    // This code also stands for a profile step that was never reached. A profile that could not be
    // written gives kErrorInvalidConnection instead.
    EXPECT_CODE(vora::kErrorInvalidArgument, r.profile);
    EXPECT_EQ(r.copyPort, 0);
    EXPECT_FALSE(std::filesystem::exists(dir_.file("user-icc/R.icc")));
}

TEST_F(ApplyTarget, AnUnknownMonitorEndsAsAMonitorFailureWithAReply)
{
    const Reply r = run(request("99999999", "RK999", 1, 0, bytes_, "U.icc"));
    // Checks just the sign; the trace-line test below pins the code for this monitor to
    // kErrorGeneral.
    EXPECT_LT(r.error, 0);
    EXPECT_CODE(vora::kErrorInvalidArgument, r.profile);
    EXPECT_FALSE(std::filesystem::exists(dir_.file("user-icc/U.icc")));
}

TEST_F(ApplyTarget, TheHLGSystemGammaValueChoosesTheProfilesTable)
{
    struct Case {
        int32_t value;
        int32_t error;
        bool table;
    } cases[] = {
        {0, 0, false},
        {3, 0, true},
        {7, static_cast<int32_t>(vora::kErrorInvalidArgument), false}, // no gamma of its own: refused, nothing written
    };
    for (const Case& c : cases) {
        record_.hlgSystemGammaEnable = c.value != 0;
        record_.hlgSystemGamma = c.value;
        // Each case has its own file name, so a profile left by an earlier case cannot satisfy the
        // existence check.
        const std::string name = "HLG" + std::to_string(c.value) + ".icc";
        const Reply r = run(parameters(kV3S, kV3P, name));
        EXPECT_EQ(r.error, c.error) << c.value;
        const std::string path = dir_.file("user-icc/" + name);
        EXPECT_EQ(std::filesystem::exists(path), c.error == 0) << c.value;
        if (c.error == 0) {
            std::ifstream in(path, std::ios::binary);
            // The extra parentheses around the first iterator keep this from being parsed as a
            // function declaration.
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // ICC tag signatures are stored as four plain characters, so a raw search finds the
            // look-up table's tag without parsing the profile.
            EXPECT_EQ(bytes.find("A2B0") != std::string::npos, c.table) << c.value;
        }
    }
}

TEST_F(ApplyTarget, TheCopyPortFollowsTheMonitorsInput)
{
    const Reply r = run(request(kV3S, kV3P, 1, 0, bytes_, "P.icc"));
    DxCtrlInputPort port = 0;
    ASSERT_EQ(DxCtrlGetInputPort(kV3S, kV3P, &port), 0);
    // Takes the expectation from whatever port the monitor reports, so it holds for any default
    // port. The limits of the range have their own test further down.
    EXPECT_EQ(r.copyPort, port >= 50 && port <= 53 ? 1 : 0);
}

// Runs on the RK114, which folds other contrasts. Folding 0 would wipe out all three gains and
// folding 100 would multiply them by 1, so both values go to the monitor as they are and the
// matrix keeps 1.0, 0.9 and 0.95.
TEST_F(ApplyTarget, ContrastZeroOrFullKeepsTheGains)
{
    for (int32_t contrast : {0, 100}) {
        record_.contrast = contrast;
        const Reply r = run(request(kV3S, kV3P, 1, 0, bytes_, "K.icc"));
        EXPECT_EQ(r.error, 0);
        long step = -1;
        EXPECT_EQ(DxCtrlGetContrastForStep(kV3S, kV3P, &step), 0);
        EXPECT_EQ(step, contrast);
        double m[9];
        ASSERT_EQ(TWMonitorGetMatrix(kV3S, kV3P, m), 0);
        EXPECT_NEAR(m[0], 1.0, 1e-3) << contrast;
        EXPECT_NEAR(m[4], 0.9, 1e-3) << contrast;
        EXPECT_NEAR(m[8], 0.95, 1e-3) << contrast;
    }
}

TEST_F(ApplyTarget, FlavourAndMediaEmulationAreResetWithTheirWaits)
{
    struct Case {
        bool first, second;
        // With both flags on, the command issues reset 4 and then reset 5; with the first flag
        // alone it issues neither.
        int resets;
    } cases[] = {{true, true, 2}, {true, false, 0}};
    for (const Case& c : cases) {
        withFeatures("MediaEmu Flavor");
        ASSERT_EQ(DxCtrlSetFlavor(kV3S, kV3P, 1), 0);
        // Emulation belongs to the preset mode the command will choose.
        ASSERT_EQ(DxCtrlSetPresetMode(kV3S, kV3P, DxCtrlPresetMode{28}), 0);
        ASSERT_EQ(DxCtrlSetMediaEmuEnable(kV3S, kV3P, c.first, c.second), 0);
        // Drops the calls made by the setup above, so the counts below belong to the command.
        startJournal();
        const Reply r = run(request(kV3S, kV3P, 1, 1, bytes_, "M.icc"));
        EXPECT_EQ(r.error, 0);
        const auto resets = callsOf("DxCtrlReset");
        ASSERT_EQ(static_cast<int>(resets.size()), c.resets);
        if (c.resets == 2) {
            // A journal entry holds the arguments, then a tab and further text, so it is cut at
            // the tab before the comparison.
            EXPECT_EQ(resets[0].substr(0, resets[0].find('\t')), std::string(kV3S) + " " + kV3P + " 4");
            EXPECT_EQ(resets[1].substr(0, resets[1].find('\t')), std::string(kV3S) + " " + kV3P + " 5");
        }
        const auto waits = callsOf("wait");
        std::vector<std::string> ms;
        for (const auto& w : waits)
            ms.push_back(w.substr(0, w.find('\t')));
        EXPECT_NE(std::find(ms.begin(), ms.end(), "3000"), ms.end()); // after the flavour switch
        // The pair of resets shares a single 200 wait; there is not one for each.
        EXPECT_EQ(std::count(ms.begin(), ms.end(), "200"), c.resets == 2 ? 1 : 0);
        int32_t flavour = 0;
        EXPECT_EQ(DxCtrlGetFlavor(kV3S, kV3P, &flavour), 0);
        // The setup chose flavour 1, so a 2 here can come only from the command.
        EXPECT_EQ(flavour, 2);
    }
}

TEST_F(ApplyTarget, The3DLutIsResetOnlyWhenAskedAndReportedChanged)
{
    // The first run settles the preset mode, so the matrices below belong to the mode the command keeps.
    ASSERT_EQ(run(request(kV3S, kV3P, 1, 0, bytes_, "L.icc")).error, 0);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double own[9] = {0.9, 0.02, 0, 0, 0.92, 0.01, 0.01, 0.03, 0.95};
    struct Case {
        int reset;
        const double* matrix; // the monitor reports its 3D LUT changed with the identity matrix
        size_t resets;
    } cases[] = {{1, identity, 1}, {1, own, 0}, {0, identity, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.reset) + (c.matrix == identity ? " identity" : " own matrix"));
        // Needed for each case, because the run before it replaced the matrix with the record's
        // gains.
        ASSERT_EQ(TWMonitorSetMatrix(kV3S, kV3P, c.matrix), 0);
        startJournal();
        const Reply r = run(request(kV3S, kV3P, 1, c.reset, bytes_, "L.icc"));
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.profile, 0);
        const auto all = lines();
        std::vector<size_t> at;
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].first == "DxCtrlReset")
                at.push_back(i);
        ASSERT_EQ(at.size(), c.resets);
        if (c.resets == 1) {
            EXPECT_EQ(all[at[0]].second, std::string(kV3S) + " " + kV3P + " 3");
            ASSERT_LT(at[0] + 1, all.size());
            // The wait must be the very next entry, so no other journalled call reaches the
            // monitor while it is still resetting.
            EXPECT_EQ(all[at[0] + 1], std::make_pair(std::string("wait"), std::string("1000")));
            // Compares an index from calls() with one from lines(), which works because both list
            // the same journal in the same order.
            EXPECT_GT(position(calls(), "DxCtrlSetContrastForStep"), static_cast<int>(at[0]))
                << "the reset comes before the state is written";
        }
    }

    // A refused reset ends the command as a monitor failure before the state or the profile.
    ASSERT_EQ(TWMonitorSetMatrix(kV3S, kV3P, identity), 0);
    // The fault is cleared straight after the run, so later calls meet a working monitor again.
    world_->addFault({"DxCtrlReset", 1, DXC_E_FAILURE});
    startJournal();
    const Reply r = run(request(kV3S, kV3P, 1, 1, bytes_, "F.icc"));
    world_->clearFaults();
    EXPECT_CODE(vora::kErrorGeneral, r.error);
    EXPECT_CODE(vora::kErrorInvalidArgument, r.profile);
    EXPECT_EQ(r.copyPort, 0);
    // -1 means the contrast was never written: the failed reset ended the command before the
    // state.
    EXPECT_EQ(position(calls(), "DxCtrlSetContrastForStep"), -1);
    EXPECT_FALSE(std::filesystem::exists(dir_.file("user-icc/F.icc")));
}

// RK1110 begins with a folding name but must not fold, so the product has to be compared as a
// whole and not by prefix.
TEST_F(ApplyTarget, OnlyRK111AndRK114FoldTheContrastIntoTheGains)
{
    struct Case {
        const char* product;
        bool folds;
    } cases[] = {{"RK111", true}, {"RK114", true}, {"RK122", false}, {"RK1110", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        asModel(c.product);
        record_.contrast = 80;
        const Reply r = run(request(kV3S, c.product, 1, 0, bytes_, "K.icc"));
        EXPECT_EQ(r.error, 0);
        long step = -1;
        EXPECT_EQ(DxCtrlGetContrastForStep(kV3S, c.product, &step), 0);
        // Contrast and matrix have to change together: either 100 with gains scaled by 0.8, or 80
        // with gains as given. A mixture would show the wrong brightness.
        EXPECT_EQ(step, c.folds ? 100 : 80);
        double m[9];
        ASSERT_EQ(TWMonitorGetMatrix(kV3S, c.product, m), 0);
        const double scale = c.folds ? 0.8 : 1.0;
        EXPECT_NEAR(m[0], 1.0 * scale, 1e-3);
        EXPECT_NEAR(m[4], 0.9 * scale, 1e-3);
        EXPECT_NEAR(m[8], 0.95 * scale, 1e-3);
    }
}

TEST_F(ApplyTarget, EveryPathWritesTheTraceLineOnceAndReplies)
{
    struct Case {
        const char* what;
        // A function rather than a finished request, because the first case also starts the
        // self-calibration, which must happen when its turn comes.
        std::function<vora::FlexByteArray()> request;
        uint32_t error, profile;
    };
    auto running = [this] { EXPECT_EQ(DxCtrlSetSelfCalibrationState(kV3S, kV3P, 1), 0); };
    // The refusal first: every run that goes on keeps the self-calibration locked.
    const Case cases[] = {
        {"self-calibration running",
         [&] {
             running();
             return request(kV3S, kV3P, 0, 0, bytes_, "T3.icc");
         },
         TWCode::kSelfCalibrationRunning, vora::kErrorInvalidArgument},
        {"profile bytes written", [&] { return request(kV3S, kV3P, 1, 0, bytes_, "T1.icc"); }, 0, 0},
        {"profile built", [&] { return parameters(kV3S, kV3P, "T2.icc"); }, 0, 0},
        {"unknown monitor", [&] { return request("99999999", "RK999", 1, 0, bytes_, "T4.icc"); }, vora::kErrorGeneral,
         vora::kErrorInvalidArgument},
        {"a name outside the profile folder", [&] { return request(kV3S, kV3P, 1, 0, bytes_, "../T5.icc"); },
         vora::kErrorGeneral, vora::kErrorInvalidConnection},
        {"unusable tone curves",
         [&] {
             // A one-entry table is turned down as an invalid argument in the profile field,
             // whereas the equal primaries below fail as a profile that was not written.
             Profile o;
             o.curveType = 1;
             o.curveCount = 1;
             return parameters(kV3S, kV3P, "T6.icc", o);
         },
         vora::kErrorGeneral, vora::kErrorInvalidArgument},
        {"primaries without a colorant matrix",
         [&] {
             Profile o;
             o.samePrimaries = true;
             return parameters(kV3S, kV3P, "T7.icc", o);
         },
         vora::kErrorGeneral, vora::kErrorInvalidConnection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vora::FlexByteArray r = c.request();
        // Begins after the request is built, so the captured text comes from the run alone.
        testing::internal::CaptureStdout();
        Reply reply;
        bool threw = false;
        // An exception must not skip the end of the capture, since GoogleTest allows one stdout
        // capture at a time and the next case would fail to start its own.
        try {
            reply = run(r);
        } catch (...) {
            threw = true;
        }
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_FALSE(threw) << "a failure left the command";
        EXPECT_EQ(static_cast<uint32_t>(reply.error), c.error);
        EXPECT_EQ(static_cast<uint32_t>(reply.profile), c.profile);
        size_t count = 0;
        // find moves at to the next hit and the increment steps past it, until npos ends the loop.
        // The tab and newline in the pattern make it match a complete last field of a line.
        for (size_t at = 0; (at = out.find("\tFinish apply target\n", at)) != std::string::npos; ++at)
            ++count;
        EXPECT_EQ(count, 1u) << out;
        if (c.error == TWCode::kSelfCalibrationRunning) {
            // Ends the simulated self-calibration before the next case runs.
            EXPECT_EQ(DxCtrlSetSelfCalibrationState(kV3S, kV3P, 0), 0);
        }
    }
}

TEST_F(ApplyTarget, AFailedProfileIsNeverReplacedByAnOldFileOfItsName)
{
    std::vector<std::string> applied;
    // Records each path it is asked to apply and reports success, in place of the fixture's hook
    // that answers false.
    ProfileScreens::setHelperApply([&](const char*, const char*, const char* path) {
        applied.push_back(path);
        return true;
    });
    // The stream is a temporary that closes at the end of this statement, so the old content is on
    // disk before the command runs.
    std::ofstream(dir_.file("user-icc/Old.icc"), std::ios::binary) << "old";
    Profile unusable;
    unusable.samePrimaries = true;
    unusable.apply = 1;
    struct Case {
        const char* what;
        vora::FlexByteArray request;
    } cases[] = {
        {"no bytes to write", request(kV3S, kV3P, 1, 0, {}, "Old.icc", 1)},
        {"a profile that cannot be built", parameters(kV3S, kV3P, "Old.icc", unusable)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply r = run(c.request);
        EXPECT_CODE(vora::kErrorGeneral, r.error);
        EXPECT_CODE(vora::kErrorInvalidConnection, r.profile);
        // Both requests ask for the profile to be applied, and a file of that name exists.
        // Applying it would show the old profile as if it were the new one.
        EXPECT_TRUE(applied.empty());
        std::ifstream in(dir_.file("user-icc/Old.icc"), std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "old");
    }
    // Written, the profile is applied.
    const Reply r = run(request(kV3S, kV3P, 1, 0, bytes_, "Old.icc", 1));
    // This run also proves that the hook is reached, without which the empty lists above would
    // mean nothing.
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(applied, std::vector<std::string>{dir_.file("user-icc/Old.icc")});
}

TEST_F(ApplyTarget, ToneCurvesAreWrittenAgainAfterTheHLGTableOnlyWhenAsked)
{
    // Value 3 selects gamma 1.3 and so makes the command add a table. Without one, the request's
    // curves would not be replaced and both cases would look alike.
    record_.hlgSystemGammaEnable = true;
    record_.hlgSystemGamma = 3;
    for (bool rewrite : {false, true}) {
        SCOPED_TRACE(rewrite);
        Profile o;
        o.rewriteCurves = rewrite;
        const std::string name = rewrite ? "Rewritten.icc" : "Left.icc";
        const Reply r = run(parameters(kV3S, kV3P, name, o));
        ASSERT_EQ(r.error, 0);
        int32_t handle = 0;
        ASSERT_EQ(IccProfOpen(dir_.file("user-icc/" + name).c_str(), &handle), IccProfErrNone);
        for (ColourName channel : {ColourNameRed, ColourNameGreen, ColourNameBlue}) {
            IccProfTRC curve;
            ASSERT_EQ(IccProf_GetTRC(handle, channel, &curve), 0);
            if (rewrite) {
                EXPECT_EQ(curve.kind, IccProfTRCGamma) << channel;
                // ICC profiles store gamma as a fixed-point number, so 2.2 does not come back
                // exactly. With eight fraction bits it is 563/256, about 2.1992, which is inside
                // the tolerance.
                EXPECT_NEAR(curve.gamma, 2.2, 1e-3) << channel;
            } else {
                EXPECT_EQ(curve.kind, IccProfTRCTable) << "as the emulation library left it, " << channel;
            }
        }
        IccProfClose(handle);
    }
}

TEST_F(ApplyTarget, TheAppliedTargetMeasuresAsTheTarget)
{
    // The folding model with a reference colorimeter on its display.
    installWorld(renamed("RK111").referenceSensor(
        2, "Reference", {{"mismatch", "1 0 0 0 1 0 0 0 1"}, {"noiseRelative", "0.0005"}, {"noiseAbsolute", "0.0005"}}));
    // A gamma-2.2 target at contrast 80 with a warm white.
    for (int i = 0; i < 1024; ++i) {
        // Replaces the straight ramp, so that a wrong table shows up in the light: signal 0.5
        // should give about 0.22 instead of 0.5.
        const double v = std::pow(i / 1023.0, 2.2);
        record_.redLUT[i] = record_.greenLUT[i] = record_.blueLUT[i] = v;
    }
    const Reply r = run(request(kV3S, "RK111", 1, 0, bytes_, "Target.icc"));
    ASSERT_EQ(r.error, 0);

    void* sensor = nullptr;
    ASSERT_EQ(MDOpen(1, &sensor), MD_OK);
    const twqz::sim::Pipeline panel = twqz::sim::Pipeline::bare(*world_->config()->models.at("RK111"), 50);
    const double gains[3] = {1.0, 0.9, 0.95};
    for (double signal : {1.0, 0.5, 0.25}) {
        SCOPED_TRACE(signal);
        world_->display(2)->setBackground({signal, signal, signal});
        // The target's light: its table at the signal, its gains at its contrast.
        const double x = signal * 1023.0;
        // Full signal gives x = 1023, and the limit of 1022 keeps i + 1 inside the table; x - i is
        // then 1 and picks the last entry. Signal 0.5 gives 511.5, halfway between entries 511 and
        // 512.
        const int i = std::min(static_cast<int>(x), 1022);
        const double table = record_.redLUT[i] + (record_.redLUT[i + 1] - record_.redLUT[i]) * (x - i);
        twqz::sim::Vec3 drive;
        // Contrast and gain multiply the table value: green at full signal is 0.8 x 0.9 x 1 =
        // 0.72.
        for (int c = 0; c < 3; ++c)
            drive[c] = 0.8 * gains[c] * table;
        const twqz::sim::Vec3 want = panel.panel(drive);
        colour got{};
        ASSERT_EQ(MDMeasureXYZ(sensor, &got), 0);
        // Allows 0.3 percent of the wanted value plus a fixed 0.01, which leaves room for the
        // sensor's noise in dark patches, where the relative part shrinks to almost nothing.
        EXPECT_NEAR(got.X, want[0], 0.003 * want[0] + 0.01);
        EXPECT_NEAR(got.Y, want[1], 0.003 * want[1] + 0.01);
        EXPECT_NEAR(got.Z, want[2], 0.003 * want[2] + 0.01);
    }
    MDClose(&sensor);
}

TEST_F(ApplyTarget, TheCommandIsLiveInTheBytesForm)
{
    const TWProcs::Command* found = nullptr;
    for (const auto& command : TWProcs::commands())
        if (std::string(command.name) == "FlexTWApplyTarget")
            found = &command;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->form, TWProcs::Bytes);
    // The registry hands over a new object, which the unique_ptr owns and deletes through the base
    // class.
    std::unique_ptr<ProcInterface> handler(found->create());
    // Gives null if the registry creates some other handler under this name.
    auto* bytes = dynamic_cast<FlexTWApplyTarget*>(handler.get());
    ASSERT_NE(bytes, nullptr);

    // Through the registered handler the monitor receives the state and the reply names it.
    vora::FlexByteArray r = request(kV3S, kV3P, 1, 0, bytes_, "Live.icc");
    // This test bypasses run(), so it has to clear the recorder itself.
    FrameRecorder::clear();
    (*bytes)(connA, r.data(), r.size());
    const auto sent = FrameRecorder::messages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, std::string("FlexTWApplyTargetComplete") + kV3S + kV3P);
    EXPECT_TRUE(std::filesystem::exists(dir_.file("user-icc/Live.icc")));
}

TEST_F(ApplyTarget, TheCopyPortFlagNeedsTheCopySupportAndAPortFrom50To53)
{
    struct Case {
        int port;
        bool copySupport;
        // 49 and 54 lie just outside the range, and 50 and 53 are its inclusive ends. The last
        // case has a fitting port but lacks the feature, so neither condition is enough alone.
        int32_t flag;
    } cases[] = {{51, true, 1}, {50, true, 1}, {53, true, 1}, {49, true, 0}, {54, true, 0}, {51, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.port) + (c.copySupport ? " with copy" : " without copy"));
        twqz_test::WorldBuilder b = usual_;
        if (!c.copySupport)
            b.modelOf(kV3P).removeFeatures("CalibrationDataCopy");
        b.modelOf(kV3P).value("InputPort", {{"default", std::to_string(c.port)}});
        installWorld(b);
        const Reply r = run(request(kV3S, kV3P, 1, 0, bytes_, "Port.icc"));
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.copyPort, c.flag);
    }
}

TEST_F(ApplyTarget, ARefusedRequestWritesNothingToTheMonitor)
{
    const int32_t bad = static_cast<int32_t>(vora::kErrorInvalidArgument);
    const int32_t general = static_cast<int32_t>(vora::kErrorGeneral);
    const int32_t notWritten = static_cast<int32_t>(vora::kErrorInvalidConnection);
    // One bad field per case; each is found before the monitor is touched.
    struct Case {
        const char* what;
        bool built; // the profile is built from parameters rather than given as bytes
        // A gamma of 7 is refused with the flag off as well, so the value is checked whether or
        // not it would be used.
        bool gammaEnabled;
        int32_t gamma;
        std::string name;
        bool emptyBytes;
        int32_t error, profile;
    } cases[] = {
        {"system gamma 7, enabled", true, true, 7, "Refused.icc", false, bad, bad},
        {"system gamma 7, not enabled", true, false, 7, "Refused.icc", false, bad, bad},
        {"built profile outside the folder", true, false, 0, "../Refused.icc", false, general, notWritten},
        {"built profile not an ICC name", true, false, 0, "Refused.txt", false, general, notWritten},
        {"profile bytes outside the folder", false, false, 0, "/tmp/Refused.icc", false, general, notWritten},
        {"no profile bytes", false, false, 0, "Refused.icc", true, general, notWritten},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startJournal();
        // The record is shared by all cases, so both fields are set each time; otherwise the 7
        // would carry over and cause the later refusals.
        record_.hlgSystemGammaEnable = c.gammaEnabled;
        record_.hlgSystemGamma = c.gamma;
        const Reply r =
            c.built ? run(parameters(kV3S, kV3P, c.name))
                    : run(request(kV3S, kV3P, 0, 1, c.emptyBytes ? std::vector<unsigned char>() : bytes_, c.name));
        EXPECT_CODE(c.error, r.error);
        EXPECT_CODE(c.profile, r.profile);
        // rfind with start 0 can match only at the beginning, so this tests for a prefix. Reading
        // the monitor stays allowed, while a call whose name starts with DxCtrlSet fails the case.
        for (const auto& line : lines())
            EXPECT_NE(line.first.rfind("DxCtrlSet", 0), 0u) << line.first;
        EXPECT_FALSE(std::filesystem::exists(dir_.file("user-icc/Refused.icc")));
    }
}
