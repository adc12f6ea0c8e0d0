// The four list checks: signal matching, elapsed time, video-card gamma and applied profile.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <lcms2.h>

#include "agentstatus/AgentStatusHelpers.h"
#include "agentstatus/tests/AgentWorld.h"
#include "dxc/DxcResultCodes.h"
#include "sim/MonitorState.h"
#include "utility/TWProfileHelperProcess.h"
#include "vora/ColorManagement.h"
#include "vora/ErrorCode.h"

namespace {

// One request entry; check() writes the fields in this order.
struct SignalEntry {
    std::string serial;
    std::string product;
    std::string name;
};

// One reply entry. A true flag means that this property of the signal does not suit the colour
// mode.
struct SignalReport {
    std::string serial;
    std::string product;
    bool range, depth, eotf;
};

// The reply has no entry count, so entries are read until the bytes run out. The read order must
// match the order in which the command writes them.
std::vector<SignalReport> readSignalReports(const FrameRecorder::Message& reply)
{
    vora::FlexByteArray bytes(reply.bytes.data(), static_cast<unsigned>(reply.bytes.size()));
    std::vector<SignalReport> out;
    while (bytes.bytesAvailable() > 0) {
        SignalReport r;
        r.serial = bytes.readString();
        r.product = bytes.readString();
        r.range = bytes.readBool();
        r.depth = bytes.readBool();
        r.eotf = bytes.readBool();
        out.push_back(r);
    }
    return out;
}

std::vector<std::string> readMonitors(const FrameRecorder::Message& reply)
{
    vora::FlexByteArray bytes(reply.bytes.data(), static_cast<unsigned>(reply.bytes.size()));
    std::vector<std::string> out;
    while (bytes.bytesAvailable() > 0) {
        // The serial is read in its own statement because the operands of + have no fixed order
        // that would guarantee serial before product.
        std::string serial = bytes.readString();
        out.push_back(serial + "/" + bytes.readString());
    }
    return out;
}

} // namespace

// A colour-mode monitor with flavours, gamma indices, preset modes, signal info frame and range
// extension, beside the colour-mode monitor without signal information.
twqz_test::WorldBuilder signalWorld()
{
    using twqz_test::ModelSpec;
    twqz_test::WorldBuilder b;
    b.model(ModelSpec("RK121", R"(modes="colour" modeCount="4" presets="7 10 28 29 30" width="1920" height="1200" )"
                               R"(lut8="256" matrices="1")")
                .features("Brightness Contrast LUT Flavor GammaIndex PresetMode SignalInfoFrame RangeExtension"));
    // This model lacks PresetMode, SignalInfoFrame and RangeExtension, which makes it the monitor
    // that a signal check has to pass over.
    b.model(ModelSpec("RK111", R"(modes="colour" modeCount="4" width="1920" height="1200" lut8="256" matrices="1")")
                .features("Brightness Contrast LUT Flavor GammaIndex"));
    b.display(1, 0, 1920, 1200, true).display(2, 1920, 1920, 1200);
    b.monitor("50000001", "RK121", 2).monitor("20000001", "RK111", 1);
    return b;
}

// Drives one monitor whose signal, flavour, gamma index and range extension can be set separately,
// so a test can change one input and see which flag follows.
class SignalMatchingCheck : public AgentWorld {
protected:
    static constexpr const char* kSigS = "50000001";
    static constexpr const char* kSigP = "RK121";

    SignalMatchingCheck() : AgentWorld(signalWorld().xml()) {}

    // The info frame: input range at byte 4, bit depth at 8, EOTF at 20.
    void setSignal(int inputRange, int bitDepth, int eotf)
    {
        // Three 4-byte integers go into 24 bytes, the last filling bytes 20 to 23. The rest stays
        // zero, and memcpy keeps the machine's own byte order.
        std::vector<uint8_t> frame(24, 0);
        std::memcpy(frame.data() + 4, &inputRange, 4);
        std::memcpy(frame.data() + 8, &bitDepth, 4);
        std::memcpy(frame.data() + 20, &eotf, 4);
        world_->monitor(kSigS)->setBytes("SignalInfoFrame", frame);
    }
    void setRangeExtension(int extension) { world_->monitor(kSigS)->setNumber("RangeExtension", extension); }
    // Flavour 1 takes the EOTF name from the gamma index; flavour 2 from the request.
    void setFlavour(int flavour) { world_->monitor(kSigS)->setNumber("Flavor", flavour); }
    void setGammaIndex(int index) { world_->monitor(kSigS)->setNumber("GammaIndex", index); }

    // Sends the entries back to back without a count, checks the reply name and returns the
    // decoded reports. An empty result means that no monitor was reported.
    std::vector<SignalReport> check(const std::vector<SignalEntry>& entries)
    {
        vora::FlexByteArray args;
        for (const auto& e : entries) {
            args.writeString(e.serial);
            args.writeString(e.product);
            args.writeString(e.name);
        }
        auto reply = offer("FlexTWAgentCheckSignalMatching", args);
        EXPECT_EQ(reply.name, "ReturnFlexTWAgentCheckSignalMatching");
        return readSignalReports(reply);
    }
    std::vector<SignalReport> checkOne(const std::string& name) { return check({{kSigS, kSigP, name}}); }
};

// Starts from a signal that suits the mode and changes one value at a time, so each report must
// carry exactly one flag.
TEST_F(SignalMatchingCheck, PQByGammaIndexFlagsEachRuleOnItsOwn)
{
    setFlavour(1);
    // With flavour 1, gamma index 0x10C stands for PQ. The matching signal is then input range 1,
    // 10 bits and EOTF 2, given range extension 2.
    setGammaIndex(0x10C);
    setRangeExtension(2);

    setSignal(1, 10, 2);
    EXPECT_TRUE(checkOne("").empty()) << "no mismatch";

    // 8 bits instead of 10 raises the depth flag alone; the EOTF still fits.
    setSignal(1, 8, 2);
    auto depth = checkOne("");
    ASSERT_EQ(depth.size(), 1u);
    EXPECT_EQ(depth[0].serial, kSigS);
    EXPECT_EQ(depth[0].product, kSigP);
    EXPECT_FALSE(depth[0].range);
    EXPECT_TRUE(depth[0].depth);
    EXPECT_FALSE(depth[0].eotf);

    // The depth is back at 10, so EOTF 3 in place of 2 is the only difference left.
    setSignal(1, 10, 3);
    auto eotf = checkOne("");
    ASSERT_EQ(eotf.size(), 1u);
    EXPECT_FALSE(eotf[0].range);
    EXPECT_FALSE(eotf[0].depth);
    EXPECT_TRUE(eotf[0].eotf);

    // Input range 0 no longer suits range extension 2, while depth and EOTF are as in the matching
    // case.
    setSignal(0, 10, 2);
    auto range = checkOne("");
    ASSERT_EQ(range.size(), 1u);
    EXPECT_TRUE(range[0].range);
    EXPECT_FALSE(range[0].depth);
    EXPECT_FALSE(range[0].eotf);
}

TEST_F(SignalMatchingCheck, GammaIndexGivesTheName)
{
    setFlavour(1);
    setRangeExtension(0);
    setSignal(0, 10, 3); // an HLG signal
    // 0x111 suits EOTF 3 although the request says PQ. With 0x110 the same signal is reported
    // although the request says HLG, so the request has no say in flavour 1.
    setGammaIndex(0x111);
    EXPECT_TRUE(checkOne("PQ").empty()) << "the gamma index decides, not the request";
    setGammaIndex(0x110);
    ASSERT_EQ(checkOne("HLG").size(), 1u);
    // Any other index has no name: an SDR mode does not suit an HDR signal, whatever the depth.
    setGammaIndex(253);
    setSignal(0, 8, 2);
    auto sdr = checkOne("PQ");
    ASSERT_EQ(sdr.size(), 1u);
    EXPECT_FALSE(sdr[0].depth);
    EXPECT_TRUE(sdr[0].eotf);
    // The info frame holds -1 for the EOTF. The signal that was reported a moment ago with EOTF 2
    // now passes, as nothing is known that could contradict the mode.
    setSignal(0, 8, -1);
    EXPECT_TRUE(checkOne("PQ").empty()) << "an unknown EOTF matches";
}

TEST_F(SignalMatchingCheck, RequestedNameCountsOnlyInTheTargetPresetMode)
{
    // Flavour 2 takes the name from the request, so the gamma index needs no value here.
    setFlavour(2);
    setRangeExtension(0);
    // Range 0 suits extension 0, which leaves depth and EOTF to decide. For PQ, EOTF 2 fits but 8
    // bits do not; for Rec709, 8 bits are enough but EOTF 2 does not fit.
    setSignal(0, 8, 2);
    EXPECT_TRUE(checkOne("PQ").empty()) << "not in its target preset mode";

    showTarget(kSigS);
    auto pq = checkOne("PQ");
    ASSERT_EQ(pq.size(), 1u);
    EXPECT_TRUE(pq[0].depth);
    EXPECT_FALSE(pq[0].eotf);
    auto other = checkOne("Rec709");
    ASSERT_EQ(other.size(), 1u);
    EXPECT_FALSE(other[0].depth);
    EXPECT_TRUE(other[0].eotf);
    EXPECT_TRUE(checkOne("UNDEFIND").empty()) << "left out of the check";
}

TEST_F(SignalMatchingCheck, MonitorsThatCannotBeCheckedAreLeftOut)
{
    setFlavour(1);
    setGammaIndex(0x10C);
    setRangeExtension(0);
    setSignal(0, 8, 0);
    // This baseline proves that the monitor is reported as set up, so each empty list below comes
    // from the one thing changed before it.
    ASSERT_EQ(checkOne("").size(), 1u);

    world_->monitor(kSigS)->setNumber("InputPortCount", 2);
    EXPECT_TRUE(checkOne("").empty()) << "two input ports";
    // Put back to one port, or the cases below would be empty for this reason and prove nothing.
    world_->monitor(kSigS)->setNumber("InputPortCount", 1);

    for (const char* function :
         {"DxCtrlGetSignalInfoFrame", "DxCtrlGetRangeExtension", "DxCtrlGetFlavor", "DxCtrlGetGammaIndex"}) {
        // One function fails per round, and the fault is cleared afterwards, so each read is shown
        // to be enough on its own to leave the monitor out.
        world_->addFault({function, 1, static_cast<int32_t>(vora::kErrorGeneral)});
        EXPECT_TRUE(checkOne("").empty()) << function;
        world_->clearFaults();
    }
    // The support query answers 0 here, a plain "no" rather than an error code, and the monitor is
    // left out just the same.
    world_->addFault({"DxCtrlSupportedSignalInfoFrame", 1, 0});
    EXPECT_TRUE(checkOne("").empty());
    world_->clearFaults();

    // A list: the monitor without signal information is skipped, the next one still checked.
    auto both = check({{kPlainS, kPlainP, "PQ"}, {kSigS, kSigP, "PQ"}});
    ASSERT_EQ(both.size(), 1u);
    EXPECT_EQ(both[0].serial, kSigS);
}

// Sends one monitor with a preset value and a threshold and reads back the monitor together with
// its elapsed time.
class ElapsedTimeCheck : public AgentWorld {
protected:
    struct Report {
        std::string monitor;
        int elapsed;
    };
    // The request entry is serial, product, preset value and threshold. A reply entry has a single
    // integer after the product, the elapsed time.
    std::vector<Report> check(int presetValue, int threshold)
    {
        vora::FlexByteArray args;
        args.writeString(kS);
        args.writeString(kP);
        args.writeInt(presetValue);
        args.writeInt(threshold);
        auto reply = offer("FlexTWAgentCheckElapsedTime", args);
        EXPECT_EQ(reply.name, "ReturnFlexTWAgentCheckElapsedTime");
        vora::FlexByteArray bytes(reply.bytes.data(), static_cast<unsigned>(reply.bytes.size()));
        std::vector<Report> out;
        while (bytes.bytesAvailable() > 0) {
            std::string serial = bytes.readString();
            std::string product = bytes.readString();
            out.push_back({serial + "/" + product, bytes.readInt()});
        }
        return out;
    }
    void setUsage(double hours) { world_->monitor(kS)->set("UsageTime", {hours, 0}); }
};

TEST_F(ElapsedTimeCheck, WithoutExecutionTimeTheFullUsageIsReported)
{
    showTarget(kS);
    setUsage(1500);
    // The support query answers 0, so there is no calibration time to subtract and the whole usage
    // of 1500 is reported.
    world_->addFault({"DxCtrlSupportedCalibrationExecutionTime", 1, 0});
    auto reports = check(0, 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].monitor, std::string(kS) + "/" + kP);
    EXPECT_EQ(reports[0].elapsed, 1500);
}

TEST_F(ElapsedTimeCheck, ElapsedIsUsageSinceTheLastCalibration)
{
    showTarget(kS);
    setUsage(1500);
    world_->monitor(kS)->setNumber("CalibrationExecutionTime", 1200);
    // The threshold is held against the full usage, not the elapsed time: usage 1500 reaches 1500,
    // so the monitor is reported with 1500 - 1200 = 300. A threshold of 1501 leaves it out, which
    // makes the bound inclusive.
    auto reports = check(0, 1500);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].elapsed, 300);

    EXPECT_TRUE(check(0, 1501).empty()) << "used less than the threshold";

    // Either time being unreadable leaves the monitor out, even with threshold 0. The first fault
    // is cleared before the second is set so that each is tested alone.
    world_->addFault({"DxCtrlGetCalibrationExecutionTime", 1, DXC_E_FAILURE});
    EXPECT_TRUE(check(0, 0).empty());
    world_->clearFaults();
    world_->addFault({"DxCtrlGetUsageTime", 1, DXC_E_FAILURE});
    EXPECT_TRUE(check(0, 0).empty());
}

TEST_F(ElapsedTimeCheck, OnlyMonitorsInTheirTargetPresetModeAreChecked)
{
    setUsage(1500);
    // Usage and threshold alone would give a report here; only the preset mode keeps the monitor
    // out.
    world_->monitor(kS)->setNumber("PresetMode", 10);
    EXPECT_TRUE(check(0, 0).empty());
    world_->addFault({"DxCtrlGetPresetMode", 1, DXC_E_FAILURE});
    showTarget(kS);
    EXPECT_TRUE(check(0, 0).empty()) << "a preset mode that cannot be read";
    // Once the fault is gone the same request reports the monitor, which shows that the failed
    // preset mode read was what had left it out.
    world_->clearFaults();
    EXPECT_EQ(check(0, 0).size(), 1u);
}

// Works on display device "2", whose gamma table setGamma() replaces and which a screen name must
// be mapped to before the check can find it.
class VideoCardGammaCheck : public AgentWorld {
protected:
    std::vector<std::string> check(const std::vector<std::string>& screens)
    {
        vora::FlexByteArray args;
        for (const auto& screen : screens) {
            args.writeString(kS);
            args.writeString(kP);
            // The command reads this preset value and drops it, but it has to be present to keep
            // the entry layout.
            args.writeInt(0);
            args.writeString(screen);
        }
        auto reply = offer("FlexTWAgentCheckVideoCardGammaIsLiner", args);
        EXPECT_EQ(reply.name, "ReturnFlexTWAgentCheckVideoCardGammaIsLiner");
        return readMonitors(reply);
    }
    // Loads the same 256-step curve for all three channels. Exponent 1 would be a straight line;
    // with 1.8, step 128 falls from about 0.50 to about 0.29, while both ends stay at 0 and 1.
    void setGamma(double exponent)
    {
        double table[256];
        for (int i = 0; i < 256; ++i)
            table[i] = std::pow(i / 255.0, exponent);
        ASSERT_EQ(vora::CMMSetVideoCardGamma("2", table, table, table), 0u);
    }
};

TEST_F(VideoCardGammaCheck, ACurvedTableIsReportedAStraightOneIsNot)
{
    // Maps the screen name to device "2", the one that setGamma() writes to; without it the check
    // would skip the screen.
    FrameRecorder::setScreenDeviceName("1920x0", "2");
    EXPECT_TRUE(check({"1920x0"}).empty()) << "the display's own straight table";
    setGamma(1.8);
    EXPECT_EQ(check({"1920x0"}), std::vector<std::string>{std::string(kS) + "/" + kP});
    EXPECT_TRUE(check({"unknown"}).empty()) << "a screen the frame does not know";
    // The unknown screen stands first, so the report shows that it is skipped without ending the
    // list.
    EXPECT_EQ(check({"unknown", "1920x0"}).size(), 1u);
}

// Writes real ICC files into the test directory, so that applied and expected profiles can be
// compared by path and by description.
class ICCProfileCheck : public AgentWorld {
protected:
    // Saves lcms2's built-in sRGB profile under the given name and returns its path. Without a
    // description the profile keeps its built-in one, so such files differ in path but not in
    // description.
    std::string writeProfile(const std::string& name, const char* description = nullptr)
    {
        const std::string path = dir_.path() + "/" + name;
        cmsHPROFILE profile = cmsCreate_sRGBProfile();
        if (description) {
            cmsMLU* text = cmsMLUalloc(nullptr, 1);
            cmsMLUsetASCII(text, "en", "US", description);
            cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
            // cmsWriteTag keeps its own copy of the text, so it can be freed before the profile is
            // saved.
            cmsMLUfree(text);
        }
        EXPECT_TRUE(cmsSaveProfileToFile(profile, path.c_str()));
        cmsCloseProfile(profile);
        return path;
    }
    // Each call sends a single entry; readMonitors() can decode the reply because it holds just
    // serial and product.
    std::vector<std::string> check(int presetValue, const std::string& expected)
    {
        vora::FlexByteArray args;
        args.writeString(kS);
        args.writeString(kP);
        args.writeInt(presetValue);
        args.writeString("1920x0");
        args.writeString(expected);
        auto reply = offer("FlexTWAgentCheckICCProfile", args);
        EXPECT_EQ(reply.name, "ReturnFlexTWAgentCheckICCProfile");
        return readMonitors(reply);
    }
};

TEST_F(ICCProfileCheck, AnotherAppliedProfileIsReported)
{
    // Both files carry the same built-in description, so the report for the second one rests on
    // its path.
    const std::string applied = writeProfile("applied.icc");
    const std::string other = writeProfile("other.icc");
    ASSERT_TRUE(TW_CMMApplyProfileWithSerialWith64bitProcess(kS, kP, applied.c_str()));
    showTarget(kS);
    EXPECT_TRUE(check(0, applied).empty());
    EXPECT_EQ(check(0, other), std::vector<std::string>{std::string(kS) + "/" + kP});
    // The expected profile still differs, as in the check before, so only the preset mode can keep
    // the monitor out now.
    world_->monitor(kS)->setNumber("PresetMode", 10);
    EXPECT_TRUE(check(0, other).empty()) << "preset mode 10 is not the target";
}

TEST_F(ICCProfileCheck, MonitorsWhoseProfileCannotBeCheckedAreLeftOut)
{
    vora::FlexByteArray args;
    for (const char* serial : {kS, kPlainS}) {
        args.writeString(serial);
        // This compares pointers, not text, which works because the loop variable is a copy of one
        // of the same two pointers.
        args.writeString(serial == kS ? kP : kPlainP);
        args.writeInt(0);
        args.writeString("1920x0");
        args.writeString("/nowhere/expected.icc");
    }
    // Not in the target preset mode, and a colour-mode monitor without preset modes.
    auto reply = offer("FlexTWAgentCheckICCProfile", args);
    EXPECT_EQ(reply.name, "ReturnFlexTWAgentCheckICCProfile");
    EXPECT_TRUE(reply.bytes.empty());
}

TEST_F(ICCProfileCheck, DescriptionsDecideWhereTheSystemReportsACopy)
{
    // a and b share a description but not a path, and c differs in both. The last argument turns
    // on the comparison of descriptions, so a matches b only when it is true.
    const std::string a = writeProfile("a.icc", "Studio D65");
    const std::string b = writeProfile("b.icc", "Studio D65");
    const std::string c = writeProfile("c.icc", "Print D50");
    EXPECT_TRUE(AgentAppliedProfileIsExpected(a, a, false));
    EXPECT_FALSE(AgentAppliedProfileIsExpected(a, b, false)) << "other paths, descriptions not compared";
    EXPECT_TRUE(AgentAppliedProfileIsExpected(a, b, true));
    EXPECT_FALSE(AgentAppliedProfileIsExpected(a, c, true));
    // A missing file has no description to compare, which counts as a mismatch and not as a pass.
    EXPECT_FALSE(AgentAppliedProfileIsExpected(a, dir_.path() + "/missing.icc", true));
}

// A list that does not read whole (a bad string count, stray bytes after an entry, an entry cut
// short) checks no monitor and answers the empty list at once; a single-monitor result answers the
// empty payload.
TEST_F(ICCProfileCheck, TruncatedOrHostileListsCheckNoMonitor)
{
    // Gives the monitor an applied profile and its target preset mode, so that a whole ICC entry
    // would be reported. An empty reply then shows that the bad list was refused.
    ASSERT_TRUE(TW_CMMApplyProfileWithSerialWith64bitProcess(kS, kP, writeProfile("applied.icc").c_str()));
    showTarget(kS);
    // One whole entry of each check's layout: serial and product, then what follows them.
    struct Layout {
        const char* command;
        std::function<void(vora::FlexByteArray&)> rest;
    };
    // Each function appends what its command expects after serial and product. A change to a
    // command's entry layout has to be repeated here, or the "whole" entry is no longer whole.
    const std::vector<Layout> layouts = {
        {"FlexTWAgentCheckVideoCardGammaIsLiner",
         [](vora::FlexByteArray& a) {
             a.writeInt(0);
             a.writeString("1");
         }},
        {"FlexTWAgentCheckElapsedTime",
         [](vora::FlexByteArray& a) {
             a.writeInt(0);
             a.writeInt(0);
         }},
        {"FlexTWAgentCheckICCProfile",
         [](vora::FlexByteArray& a) {
             a.writeInt(0);
             a.writeString("1");
             a.writeString("/no/such/profile.icc");
         }},
        {"FlexTWAgentCheckSignalMatching", [](vora::FlexByteArray& a) { a.writeString("PQ"); }},
    };
    for (const Layout& layout : layouts) {
        vora::FlexByteArray entry;
        entry.writeString(kS);
        entry.writeString(kP);
        layout.rest(entry);
        const std::vector<unsigned char> whole(entry.data(), entry.data() + entry.size());
        struct Case {
            const char* what;
            std::vector<unsigned char> bytes;
        };
        // These lists fail at their very first field: a string starts with a 4-byte count, which
        // is either -1 or has too few bytes.
        std::vector<Case> cases = {
            {"a string count of -1", {0xff, 0xff, 0xff, 0xff}},
            {"one stray byte", {0x01}},
            {"three stray bytes", {0x01, 0x00, 0x00}},
        };
        // One to three bytes are fewer than the count of a next string, so they cannot begin
        // another entry.
        for (std::size_t stray = 1; stray <= 3; ++stray) {
            Case c{"stray bytes after a whole entry", whole};
            c.bytes.insert(c.bytes.end(), stray, 0x01);
            cases.push_back(c);
        }
        Case cut{"a second entry cut short", whole};
        // Half of a second entry follows a whole first one. The first must not be checked either,
        // as the list is taken whole or not at all.
        cut.bytes.insert(cut.bytes.end(), whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
        cases.push_back(cut);
        const char* command = layout.command;
        for (const Case& c : cases) {
            vora::FlexByteArray args(c.bytes.data(), static_cast<unsigned>(c.bytes.size()));
            auto reply = offer(command, args);
            EXPECT_EQ(reply.name, std::string("Return") + command) << command << ": " << c.what;
            EXPECT_TRUE(reply.bytes.empty()) << command << ": " << c.what;
        }
        // The whole entry alone is checked: the monitor's other profile is reported.
        if (std::string(command) == "FlexTWAgentCheckICCProfile") {
            // This is the counterpart to the refused lists: without stray bytes the same entry
            // does give a report, so the empty replies above are not due to the entry itself.
            EXPECT_FALSE(
                offer(command, vora::FlexByteArray(whole.data(), static_cast<unsigned>(whole.size()))).bytes.empty());
        }
    }

    // A count of 8 in little-endian order and the eight digits of the serial; the product that
    // should follow is absent.
    const unsigned char serialOnly[] = {8, 0, 0, 0, '1', '0', '0', '0', '0', '0', '0', '1'};
    for (const char* command : {"FlexTWAgentGetSelfCalibrationResult", "FlexTWAgentGetSelfCalibrationResultV2",
                                "FlexTWAgentGetSelfCalibrationResultV5", "FlexTWAgentGetSelfCorrectionResult"}) {
        auto reply = offer(command, vora::FlexByteArray(serialOnly, sizeof serialOnly));
        // The serial could still be read, so it ends the reply name, and the front end can tell
        // which monitor the empty payload belongs to.
        EXPECT_EQ(reply.name, std::string("Return") + command + kS) << command;
        EXPECT_TRUE(reply.bytes.empty()) << command;
    }
}
