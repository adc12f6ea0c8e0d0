// The monitor-settings commands of several steps through the core host: main window, wizard, emulation, preferences.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TintwiseDI/tests/SettingsHost.h"
#include "dxc/DxCtrl.h"
#include "dxc/DxcResultCodes.h"
#include "sim/MonitorState.h"
#include "twqz_test/ResultCodeAssert.h"

namespace {

using SettingsSequencesHost = SettingsHost;

// A configuration of `names.size()` calibration modes (no parameters travel for them), no schedule,
// then the calibration-mode results: none.
vora::FlexByteArray openArgs(const std::string& s, const std::string& p, const std::vector<std::string>& names)
{
    // The core reads these fields by position, so their order is the protocol. An empty `names`
    // still gives a well-formed request, with a count of 0, which is how tests ask for the
    // monitor's own configuration.
    vora::FlexByteArray a = SettingsHost::monitor(s, p);
    a.writeInt(static_cast<int32_t>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The record starts with the calibration-mode flag. Being true, it tells the core that no
        // parameter record follows. The reply's record has one more flag in front of it, which
        // parseOpen() skips.
        a.writeBool(true);
        a.writeInt(static_cast<int32_t>(i));
        a.writeString(names[i]);
        a.writeBool(true);
    }
    a.writeBool(false);
    a.writeInt(0); // standard-mode calibration
    a.writeInt(0); // key lock
    a.writeInt(0); // no results
    return a;
}

// The defaults stand for fields that were not reached. `names` may be shorter than the
// configuration, because parsing ends at the first standard mode.
struct OpenReply {
    int32_t code = 0;
    int32_t index = 0;
    std::vector<std::string> names;
    int32_t nameLength = 0;
};

// Code, index, the configuration's product, serial and the names of its calibration modes; the name length last.
OpenReply parseOpen(const CoreMessage& m)
{
    // The fields are read from one array that moves forward, so even those of no interest have to
    // be read to reach the next. The product and serial are dropped this way.
    OpenReply r;
    vora::FlexByteArray b = SettingsHost::body(m);
    r.code = b.readInt();
    r.index = b.readInt();
    b.readString();
    b.readString();
    const int32_t count = b.readInt();
    for (int32_t i = 0; i < count; ++i) {
        b.readBool();
        const bool calibration = b.readBool();
        b.readInt();
        r.names.push_back(b.readString());
        b.readBool();
        // The name of this standard mode has already been added. The list therefore holds the
        // leading calibration modes and at most one standard mode, and it is complete only when
        // the modes are calibration modes throughout.
        if (!calibration)
            break; // a parameter record follows whose size depends on the monitor
    }
    // Taken from the end of the message, since the loop may have stopped before a record of
    // unknown size. With a 100-byte message this would be bytes 96 to 99. The message must hold at
    // least four bytes.
    vora::FlexByteArray tail(m.bytes.data() + m.bytes.size() - 4, 4);
    r.nameLength = tail.readInt();
    return r;
}

} // namespace

TEST_F(SettingsSequencesHost, OpeningTheMainWindowWritesAWholeConfigurationAndElseReadsTheMonitors)
{
    start();
    // The reply's name is the command with "Return" before it and the serial and product after it,
    // so replies for different monitors can be told apart.
    const std::string name = std::string("ReturnFlexTWDIOpenMainWindow") + kPresetS + kPresetP;
    // No entries for seven preset modes: the monitor's configuration is read and replied.
    const CoreMessage read = ask("FlexTWDIOpenMainWindow", openArgs(kPresetS, kPresetP, {}));
    ASSERT_EQ(read.name, name);
    const OpenReply r = parseOpen(read);
    EXPECT_CODE(0, r.code);
    EXPECT_EQ(r.nameLength, 32) << "a name size of 33 with its terminator";
    // Nothing stronger is asked of the names, because parseOpen() may have stopped at the first
    // mode.
    EXPECT_FALSE(r.names.empty());
    EXPECT_GT(calls("DxCtrlGetPresetModeName"), 0);
    EXPECT_EQ(calls("DxCtrlSetPresetModeName"), 0);

    // One entry for each preset mode: the front end's configuration is written.
    journal().start();
    // Seven names match the seven presets in the world, and openArgs() marks each as a calibration
    // mode, so parseOpen() runs through the whole reply and can compare the full list.
    const std::vector<std::string> mine = {"M0", "M1", "M2", "M3", "M4", "M5", "M6"};
    const OpenReply w = parseOpen(ask("FlexTWDIOpenMainWindow", openArgs(kPresetS, kPresetP, mine)));
    EXPECT_CODE(0, w.code);
    EXPECT_EQ(w.names, mine);
    EXPECT_EQ(calls("DxCtrlSetPresetModeName"), 7);
    EXPECT_EQ(calls("DxCtrlSetKeyLockState"), 1);

    // A name size of 1 leaves no room for a name: the last size the write path asks for says so.
    fault("DxCtrlGetPresetModeNameSize", 1, calls("DxCtrlGetPresetModeNameSize"));
    // The journal was restarted just before the previous open, so calls() gave the number of size
    // queries one such open makes. The same request is repeated here, and the planted size
    // therefore reaches its last query.
    const OpenReply tiny = parseOpen(ask("FlexTWDIOpenMainWindow", openArgs(kPresetS, kPresetP, mine)));
    EXPECT_CODE(DXC_E_FAILURE, tiny.code);
    EXPECT_EQ(tiny.nameLength, 0);
}

TEST_F(SettingsSequencesHost, AScheduleNeverSetBecomesTwoHundredHourIntervalsOnceWhenTheWindowOpens)
{
    start();
    // The second schedule interface: timing, kind, then the date fields and the interval in hours at byte 24.
    std::vector<std::uint8_t> never(28, 0);
    // Byte 4 is the low byte of the kind, and 17 is the kind for a single date. With the date
    // fields left at zero there is no date, which is what marks the schedule as never set.
    never[4] = 17;
    store()->monitor(kSelfS)->setBytes("SelfCalibrationScheduleV2", never);
    // The journal is not restarted between the two opens, so the single write counted at the end
    // covers both. The second open finds kind 31 and must leave it.
    for (int open = 0; open < 2; ++open) {
        const OpenReply r = parseOpen(ask("FlexTWDIOpenMainWindow", openArgs(kSelfS, kSelfP, {})));
        EXPECT_CODE(0, r.code) << open;
    }
    const std::vector<std::uint8_t> now = store()->monitor(kSelfS)->getBytes("SelfCalibrationScheduleV2");
    ASSERT_EQ(now.size(), 28u);
    EXPECT_EQ(now[4], 31);
    // The interval is stored low byte first: 200 is 0xC8 in byte 24 and 0 in byte 25.
    EXPECT_EQ(now[24] | (now[25] << 8), 200);
    EXPECT_EQ(calls("DxCtrlSetSelfCalibrationScheduleV2"), 1) << "a schedule of another type is left alone";
}

TEST_F(SettingsSequencesHost, ClosingTheMainWindowReadsByCapabilityAndAlwaysAppendsTheUsageData)
{
    start();
    // The fields under `self` go only to a monitor with self-calibration, because the command
    // decides by capability how much to read. The count of seven availabilities fits the preset
    // monitor, and the ten-mode monitor takes it as well.
    const auto closeArgs = [](const char* s, const char* p, bool self) {
        vora::FlexByteArray a = SettingsHost::monitor(s, p);
        a.writeInt(1); // the colour mode to restore
        a.writeInt(7); // availabilities
        for (int i = 0; i < 7; ++i)
            a.writeBool(true);
        if (self) {
            a.writeInt(0); // a target of no kind
            a.writeInt(0);
            a.writeInt(1); // standard modes take part
            a.writeInt(0); // no reference sensor
            a.writeString("");
            a.writeBool(false);
        }
        return a;
    };
    // Code, key lock, eight chromaticities; flavour flag, usage hours, four key counts, power-save time.
    constexpr std::size_t kPresetReply = 4 + 4 + 64 + 1 + 4 + 16 + 4;
    const CoreMessage preset = ask("FlexTWDICloseMainWindow", closeArgs(kPresetS, kPresetP, false));
    EXPECT_EQ(preset.name, std::string("ReturnFlexTWDICloseMainWindow") + kPresetS + kPresetP);
    // The parts add up to 97 bytes. The length is fixed because this form of the reply holds no
    // strings and no optional fields.
    ASSERT_EQ(preset.bytes.size(), kPresetReply);
    vora::FlexByteArray b = body(preset);
    // The test only rules out an argument error here; whether the steps on the monitor succeed is
    // not its subject.
    const int32_t code = b.readInt();
    EXPECT_NE(code, static_cast<int32_t>(DXC_E_ARGUMENT)) << "the arguments were whole";

    // The first step fails: key lock 0, zero chromaticities and the whole usage data all the same.
    fault("DxCtrlSetModeSkipAll", DXC_E_FAILURE);
    const CoreMessage failed = ask("FlexTWDICloseMainWindow", closeArgs(kPresetS, kPresetP, false));
    ASSERT_EQ(failed.bytes.size(), kPresetReply);
    vora::FlexByteArray f = body(failed);
    EXPECT_CODE(DXC_E_FAILURE, f.readInt());
    EXPECT_EQ(f.readInt(), 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(f.readDouble(), 0.0);
    EXPECT_FALSE(f.readBool());
    EXPECT_EQ(f.readInt(), 1000) << "usage hours";
    // The journal has run since start(), so it covers both closes. A count of 1 shows that the
    // failed close stopped before it read the key lock, and the 0 in its reply is a default.
    EXPECT_EQ(calls("DxCtrlGetKeyLockState"), 1) << "only in the first close";

    // Self-calibration: target, standard-mode value and correlation choice are read; the reported
    // correlation and, for a standard mode, its candela and three indices follow.
    store()->clearFaults();
    // The planted fault and the earlier calls must be gone before the order of calls is checked
    // below.
    journal().start();
    const CoreMessage self = ask("FlexTWDICloseMainWindow", closeArgs(kTenS, kTenP, true));
    vora::FlexByteArray s = body(self);
    EXPECT_CODE(0, s.readInt());
    // From here the reply is walked field by field. Values that are thrown away still have to be
    // read with the right type, or the later checks would look at the wrong bytes.
    s.readInt();
    for (int i = 0; i < 8; ++i)
        s.readDouble();
    EXPECT_EQ(s.readInt(), 0) << "no reference sensor";
    s.readString();
    for (int i = 0; i < 6; ++i)
        s.readShort();
    // This is the flavour flag that opens the usage data. It is true here, so a candela value and
    // three indices follow the power-save time; in the preset monitor's reply it was false and
    // nothing followed.
    EXPECT_TRUE(s.readBool()) << "a standard mode";
    s.readInt();
    for (int i = 0; i < 4; ++i)
        s.readInt();
    s.readInt();
    s.readDouble();
    for (int i = 0; i < 3; ++i)
        s.readInt();
    // No bytes left and no short read together prove that the reply has exactly the length of the
    // fields read above.
    EXPECT_EQ(s.bytesAvailable(), 0u);
    EXPECT_FALSE(s.shortRead());
    EXPECT_TRUE(journal().inOrder({"DxCtrlSetModeSkipAll", "DxCtrlGetKeyLockState", "DxCtrlSetMode"}));
    // Mode 1 is the colour mode that closeArgs() asked to restore.
    EXPECT_EQ(store()->monitor(kTenS)->getNumber("Mode"), 1);

    // A target list the bytes cannot hold is answered with a code, the window's choices before it kept.
    vora::FlexByteArray bad = SettingsHost::monitor(kTenS, kTenP);
    bad.writeInt(0);
    bad.writeInt(4);
    for (int i = 0; i < 4; ++i)
        bad.writeBool(true);
    // Where closeArgs() sends 0 for no target, 1 announces a list. The count of 1000 after it has
    // no entries behind it, so the command has to compare the count with the bytes left.
    bad.writeInt(1);
    bad.writeInt(1000); // targets
    const CoreMessage refused = ask("FlexTWDICloseMainWindow", bad);
    EXPECT_EQ(refused.name, std::string("ReturnFlexTWDICloseMainWindow") + kTenS + kTenP);
    EXPECT_CODE(DXC_E_ARGUMENT, body(refused).readInt());
}

TEST_F(SettingsSequencesHost, TheWizardPreparesEachKindOfMonitorAndItsCalibrationModeResultKeepsTheMode)
{
    start();
    struct Case {
        const char* serial;
        const char* product;
        int presetCalls; // DxCtrlSave and DxCtrlSetPresetMode each
    };
    // The preset monitor is prepared by saving and switching its preset, once each; the
    // colour-mode monitor needs neither.
    for (const Case& c : {Case{kPresetS, kPresetP, 1}, Case{kSelfS, kSelfP, 0}}) {
        journal().start();
        const CoreMessage init = ask("FlexTWDIInitializeWizard", c.serial, c.product);
        EXPECT_EQ(init.name, std::string("ReturnFlexTWDIInitializeWizard") + c.serial + c.product);
        vora::FlexByteArray b = body(init);
        EXPECT_CODE(0, b.readInt()) << c.product;
        EXPECT_EQ(calls("DxCtrlSave"), c.presetCalls) << c.product;
        EXPECT_EQ(calls("DxCtrlSetPresetMode"), c.presetCalls) << c.product;
    }

    // The wizard's result for a calibration mode of the colour-mode monitor: its state only.
    const CoreMessage init = ask("FlexTWDIInitializeWizard", kSelfS, kSelfP);
    // Noted after the preparation and before the completion, so that a change can only come from
    // the command under test.
    const int32_t modeBefore = static_cast<int32_t>(store()->monitor(kSelfS)->getNumber("Mode"));
    vora::FlexByteArray complete = SettingsHost::monitor(kSelfS, kSelfP);
    complete.writeInt(3);
    // The first eight bytes of the preparation's reply, which begin with the code, are cut off.
    // The rest is sent back unchanged as the monitor parameter.
    complete.writeBytes(init.bytes.data() + 8, init.bytes.size() - 8);
    complete.writeBool(true); // calibration mode
    // The index travels twice: once before the monitor parameter and again inside the mode record,
    // which has the same fields as in openArgs().
    complete.writeInt(3);
    complete.writeString("Cal");
    complete.writeBool(true);
    journal().start();
    EXPECT_CODE(0, codeOf(ask("FlexTWDICompleteWizard", complete),
                          std::string("ReturnFlexTWDICompleteWizard") + kSelfS + kSelfP));
    EXPECT_EQ(calls("DxCtrlSetMode"), 0);
    EXPECT_EQ(calls("DxCtrlSetColorTemperatureIndex"), 0) << "no parameter setting";
    EXPECT_GT(journal().functions("DxCtrlSet").size(), 0u) << "the monitor parameter went in";
    EXPECT_EQ(store()->monitor(kSelfS)->getNumber("Mode"), modeBefore);

    // On the preset-mode monitor the preset of the index follows.
    const CoreMessage presetInit = ask("FlexTWDIInitializeWizard", kPresetS, kPresetP);
    vora::FlexByteArray presetComplete = SettingsHost::monitor(kPresetS, kPresetP);
    // Positions count from 0 in "4 7 10 28 29 30 34", so 2 selects preset 10, the number the
    // monitor must report at the end.
    presetComplete.writeInt(2); // preset 10
    presetComplete.writeBytes(presetInit.bytes.data() + 8, presetInit.bytes.size() - 8);
    presetComplete.writeBool(true);
    presetComplete.writeInt(2);
    presetComplete.writeString("Emulation");
    presetComplete.writeBool(true);
    EXPECT_CODE(0, codeOf(ask("FlexTWDICompleteWizard", presetComplete),
                          std::string("ReturnFlexTWDICompleteWizard") + kPresetS + kPresetP));
    EXPECT_EQ(store()->monitor(kPresetS)->getNumber("PresetMode"), 10);
}

TEST_F(SettingsSequencesHost, AWholeEmulationTableLandsInItsSlotAndAnyOtherCountIsRefusedUntouched)
{
    start();
    const std::size_t points = store()->monitor(kColourS)->get("3DLUTGridLevels").size();
    ASSERT_GE(points, 2u);
    // The table has three values for each node of a cubic grid. With 9 levels, for example, that
    // is 3 * 729 = 2187 values.
    const int32_t values = static_cast<int32_t>(3 * points * points * points);
    // `count` is what the request claims and `sent` what it carries, so a case can make them
    // disagree.
    const auto emulation = [&](int32_t count, int32_t sent) {
        vora::FlexByteArray a = SettingsHost::monitor(kColourS, kColourP);
        a.writeInt(2); // emulation slot
        a.writeInt(count);
        // Multiples of 7 give neighbouring entries different values, so a shifted table shows.
        // They outgrow a short at i = 4682, where 32774 turns into -32762. The comparison below
        // uses uint16_t, where both have the same bits.
        for (int32_t i = 0; i < sent; ++i)
            a.writeShort(static_cast<short>(i * 7));
        // Three ramps of 256 entries from 0 to 1 follow the table. They are sent in the refused
        // cases too, so the bytes after a short table are not simply missing.
        for (int t = 0; t < 3 * 256; ++t)
            a.writeDouble((t % 256) / 255.0, 6);
        return a;
    };
    const std::string name = std::string("ReturnFlexTWDIApplyEmulationData") + kColourS + kColourP;
    EXPECT_CODE(0, codeOf(ask("FlexTWDIApplyEmulationData", emulation(values, values)), name));
    const std::vector<std::uint8_t> slot = store()->monitor(kColourS)->getBytes("MediaEmuTable", 2);
    // Each value takes two bytes in the slot, low byte first.
    ASSERT_EQ(slot.size(), static_cast<std::size_t>(values) * 2u);
    for (int32_t i = 0; i < values; ++i)
        ASSERT_EQ(slot[2 * i] | (slot[2 * i + 1] << 8), static_cast<uint16_t>(i * 7)) << i;
    EXPECT_EQ(journal().argsOf("LIBVEMU_ApplyEmulationDataToEmuLUT", 2),
              (std::vector<std::string>{"2 " + std::to_string(points)}));

    struct Case {
        const char* what;
        int32_t count, sent;
    };
    // Each row breaks one condition. A count one triple short is still divisible by three, so only
    // a comparison with the grid rejects it, and 0x7FFFFFFF would overflow 32 bits if it were
    // doubled to bytes before being checked.
    const Case refused[] = {
        {"seven values: two entries and one left over", 7, 7},
        {"one entry short of the grid", values - 3, values - 3},
        {"one value over the grid", values + 1, values + 1},
        {"a count past the bytes", 0x7FFFFFFF, values},
        {"a whole count with a short table", values, values / 2},
        {"no values", 0, 0},
    };
    for (const Case& c : refused) {
        journal().start();
        vora::FlexByteArray a = emulation(c.count, c.sent);
        EXPECT_CODE(DXC_E_ARGUMENT, codeOf(ask("FlexTWDIApplyEmulationData", a), name)) << c.what;
        EXPECT_EQ(calls("LIBVEMU_ApplyEmulationDataToEmuLUT"), 0) << c.what;
    }
    // The slot must still hold the first table, byte for byte, after the whole run of refusals.
    EXPECT_EQ(store()->monitor(kColourS)->getBytes("MediaEmuTable", 2), slot);
}

TEST_F(SettingsSequencesHost, PreferencesCompareBeforeTheyWriteAndAMissingOneIsNotSupported)
{
    start();
    const auto set = [&](const char* s, const char* p, int32_t priority, int32_t keyLock) {
        vora::FlexByteArray a = SettingsHost::monitor(s, p);
        a.writeInt(priority);
        a.writeInt(keyLock);
        const CoreMessage m = ask("FlexTWSetMonitorPreferences", a);
        // This name is matched as spelled. Unlike the window commands' replies, it carries no
        // serial or product.
        EXPECT_EQ(m.name, "ReturnFlexTWSetMonitorFlexTWGetMonitorPreferences");
        vora::FlexByteArray b = body(m);
        // The first code is read into a variable because the order in which a call's arguments are
        // evaluated is unspecified; two reads inside the pair could come out swapped.
        const int32_t first = b.readInt();
        return std::pair<int32_t, int32_t>(first, b.readInt());
    };
    struct Case {
        const char* what;
        const char* serial;
        const char* product;
        int32_t priority, keyLock;
        int32_t priorityCode, keyLockCode;
        int priorityWrites, keyLockWrites;
    };
    // The order of the rows matters, since each starts from what the one before left. The second
    // relies on the initial values 1 and 0, the third leaves 2 and 1, and the fourth therefore
    // changes the key lock alone.
    const Case cases[] = {
        {"neither preference", kPresetS, kPresetP, 2, 1, DXC_E_INVALID_CONNECTION, DXC_E_INVALID_CONNECTION, 0, 0},
        {"both as they are", kPrefS, kPrefP, 1, 0, 0, 0, 0, 0},
        {"both changed", kPrefS, kPrefP, 2, 1, 0, 0, 1, 1},
        {"only the key lock changed", kPrefS, kPrefP, 2, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // Restarted for each row so that the write counts belong to that row.
        journal().start();
        const auto codes = set(c.serial, c.product, c.priority, c.keyLock);
        EXPECT_CODE(c.priorityCode, codes.first) << c.what;
        EXPECT_CODE(c.keyLockCode, codes.second) << c.what;
        EXPECT_EQ(calls("DxCtrlSetFlatfieldPriority"), c.priorityWrites) << c.what;
        EXPECT_EQ(calls("DxCtrlSetKeyLockState"), c.keyLockWrites) << c.what;
    }
    vora::FlexByteArray get = SettingsHost::monitor(kPrefS, kPrefP);
    get.writeInt(0);
    get.writeInt(0);
    const CoreMessage now = ask("FlexTWGetMonitorPreferences", get);
    vora::FlexByteArray b = body(now);
    // These are the values the last row left: priority 2 and key lock 0.
    EXPECT_EQ(b.readInt(), 2);
    EXPECT_EQ(b.readInt(), 0);
    vora::FlexByteArray none = SettingsHost::monitor(kPresetS, kPresetP);
    none.writeInt(5);
    none.writeInt(5);
    // The reply is two ints of zero. The fives in the request are there to show that unsupported
    // preferences are not echoed back.
    EXPECT_EQ(ask("FlexTWGetMonitorPreferences", none).bytes, std::vector<unsigned char>(8, 0));
}
