// The per-index detail replies: which self indices are reported, with which entry, and the V5 objects released.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "caldata/tests/SelfCalDetailWorld.h"
#include "dxc/DxCtrl.h"
#include "meterfix/MeterFix.h"
#include "sim/World.h"
#include "vora/ErrorCode.h"

namespace {

struct Entry {
    int32_t targetID;
    int32_t correctorID;
    std::string name;
};

// Writes the entries back to back with no count in front. The field order is the wire order, and
// the correlation and matrix fields are fixed at "none", so the reply must name the entry's own
// corrector.
void writeEntries(vora::FlexByteArray& a, const std::vector<Entry>& entries)
{
    for (const Entry& e : entries) {
        a.writeInt(e.targetID);
        a.writeInt(0); // plain measurement
        a.writeInt(0); // no stored correlation
        a.writeBool(false);
        a.writeInt(0);
        a.writeInt(e.correctorID);
        a.writeString(e.name);
    }
}

// One reported block: the fields every test looks at.
struct Block {
    int16_t targetID = 0;
    int32_t executionTime = 0;
    int16_t correctorID = 0;
    std::string name;
    int32_t brightness = 0;
    int32_t contrast = 0;
    double gains[3] = {};
    std::vector<double> lut;
    int32_t status = 0;
    double xyz[12] = {};
};

// The two counts differ on purpose: entries is how many request entries the command took in, while
// blocks holds one element per self index that was reported.
struct IndexReply {
    std::string serial, product;
    int32_t entries = -1;
    std::vector<Block> blocks;
};

// Reads one reply in wire order. The reply carries no block count, so blocks are read until the
// bytes run out, and one wrongly sized field would shift everything after it. With v5 set a block
// also holds the lookup table, and its status is an int instead of a short.
IndexReply decode(const FrameRecorder::Message& m, bool v5)
{
    IndexReply r;
    vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
    r.serial = b.readString();
    r.product = b.readString();
    r.entries = b.readInt();
    while (b.bytesAvailable() > 0) {
        Block k;
        k.targetID = b.readShort();
        // The five shorts of the result time are skipped to keep the position right; these tests
        // do not compare them.
        for (int i = 0; i < 5; ++i)
            b.readShort();
        k.executionTime = b.readInt();
        k.correctorID = b.readShort();
        k.name = b.readString();
        b.readInt();
        k.brightness = b.readInt();
        k.contrast = b.readInt();
        for (double& g : k.gains)
            g = b.readDouble();
        for (int i = 0; i < 9; ++i)
            b.readDouble();
        if (v5) {
            b.readInt();
            b.readBool();
            // The table length is per channel: 1024 here means that 3 * 1024 doubles follow.
            EXPECT_EQ(b.readInt(), 1024);
            for (int i = 0; i < 3 * 1024; ++i)
                k.lut.push_back(b.readDouble());
            k.status = b.readInt();
        } else {
            k.status = b.readShort();
        }
        for (double& v : k.xyz)
            v = b.readDouble();
        r.blocks.push_back(k);
    }
    return r;
}

// Sets only the tristimulus values; the chromaticity members stay zero.
colour xyz(double X, double Y, double Z)
{
    colour c = {};
    c.X = X;
    c.Y = Y;
    c.Z = Z;
    return c;
}

} // namespace

class SelfCalDetailIndices : public SelfCalDetailWorld {
protected:
    // Self index j of preset 28 with a stored result for target `id` (active or not).
    void storeV2Index(int j, uint16_t id, bool active)
    {
        const char* s = kMultiS;
        const char* p = kMultiP;
        // The index has to be selected first. The setters below take no index, so without this
        // call storing several indices would not keep them apart.
        ASSERT_EQ(DxCtrlSetSelfIndex(s, p, DxCtrlPresetMode{28}, j), DXC_OK);
        DxCtrlSelfCalibrationResultV4 result = {};
        // The index doubles as the error code, so a block's status shows which index it came from.
        // Only index 0 reports 0.
        result.error = static_cast<uint16_t>(j);
        result.white = xyz(95.0 + j, 100.0 + j, 108.0 + j);
        result.red = xyz(41.0, 21.0, 2.0);
        result.green = xyz(36.0, 72.0, 12.0);
        result.blue = xyz(18.0, 7.0, 95.0);
        ASSERT_EQ(DxCtrlSetSelfCalibrationResultV4(s, p, result), DXC_OK);
        DxCtrlSelfCalibrationResultSetting setting = {};
        setting.brightness = 10 + j;
        setting.contrast = 20 + j;
        // The off-diagonal 0.1 values matter: a reply that took the first three elements would
        // give 0.9, 0.1, 0.1 instead of the diagonal 0.9, 0.8, 0.7.
        const double gains[9] = {0.9, 0.1, 0.1, 0.1, 0.8, 0.1, 0.1, 0.1, 0.7};
        for (int i = 0; i < 9; ++i) {
            setting.gainMatrix[i] = gains[i];
            // i % 4 == 0 picks elements 0, 4 and 8 of the 3x3 matrix, which makes it the identity.
            setting.emulationMatrix[i] = i % 4 == 0 ? 1.0 : 0.0;
        }
        ASSERT_EQ(DxCtrlSetSelfCalibrationResultSetting(s, p, setting), DXC_OK);
        DxCtrlSelfCalibrationTargetV3 target = {};
        target.active = active ? 1 : 0;
        target.targetID = id;
        ASSERT_EQ(DxCtrlSetSelfCalibrationTargetV3(s, p, target), DXC_OK);
        ASSERT_EQ(DxCtrlSetSelfCalibrationResultTime(s, p, DxCtrlSelfCalibrationClockTime{2026, 1, 2, 3, 4}), DXC_OK);
        ASSERT_EQ(DxCtrlSetCalibrationExecutionTime(s, p, static_cast<uint32_t>(100 + j)), DXC_OK);
    }

    // Self index j of the fifth-generation monitor, preset 28.
    void storeV5Index(int j, uint16_t id)
    {
        // Index 2 gives "s28.2". The values go straight into the simulated monitor under that slot
        // name, so the selected self index plays no part until the execution time is set below.
        const std::string slot = "s28." + std::to_string(j);
        auto m = world_->monitor(kFullS);
        m->setNumber("SelfCalTargetV5.IDInt16", id, 0, 0, slot);
        m->setNumber("SelfCalResultV5.Error", j, 0, 0, slot);
        m->set("SelfCalResultV5.White", {95.0 + j, 100.0 + j, 108.0 + j, 0.31, 0.33}, 0, slot);
        m->set("SelfCalResultV5.Red", {41, 21, 2, 0.64, 0.33}, 0, slot);
        m->set("SelfCalResultV5.Green", {36, 72, 12, 0.3, 0.6}, 0, slot);
        m->set("SelfCalResultV5.Blue", {18, 7, 95, 0.15, 0.06}, 0, slot);
        m->setNumber("SelfCalResultSettingV5.Brightness", 30 + j, 0, 0, slot);
        m->setNumber("SelfCalResultSettingV5.Contrast", 40 + j, 0, 0, slot);
        m->set("SelfCalResultSettingV5.GainMatrix", {0.9, 0, 0, 0, 0.8, 0, 0, 0, 0.7}, 0, slot);
        std::vector<double> lut;
        // The channels follow one another, each a ramp from 0 to its own peak: 1.0, 0.9 and 0.8.
        // The different peaks would expose swapped channels.
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 1024; ++i)
                lut.push_back(i / 1023.0 * (1.0 - 0.1 * c));
        m->set("SelfCalResultSettingV5.LUT", lut, 0, slot);
        // The execution time setter takes no slot, so the index is selected just before it.
        ASSERT_EQ(DxCtrlSetSelfIndex(kFullS, kFullP, DxCtrlPresetMode{28}, j), DXC_OK);
        ASSERT_EQ(DxCtrlSetCalibrationExecutionTime(kFullS, kFullP, static_cast<uint32_t>(200 + j)), DXC_OK);
    }

    // Builds the request from the monitor's arguments followed by the entries, offers it and hands
    // back the recorded reply undecoded, so that a test can check its name and size too.
    FrameRecorder::Message ask(const char* command, const char* s, const char* p, const std::vector<Entry>& entries)
    {
        vora::FlexByteArray a = monitorArgs(s, p);
        writeEntries(a, entries);
        return offer(command, a);
    }
};

// Stores four indices of which three must be dropped, each for another reason, then varies the
// request and the stored values to check the order of the blocks and what happens when one index
// cannot be read or written out.
TEST_F(SelfCalDetailIndices, V2ReportsActiveIndicesWhoseTargetAnEntryCarries)
{
    storeV2Index(0, 11, true);
    storeV2Index(1, 12, false); // not active
    storeV2Index(2, 0, true);   // ID 0
    storeV2Index(3, 14, true);  // no entry for it
    // An entry ID beyond 16 bits names no monitor target, even when its low bits do.
    const std::vector<Entry> entries = {
        {65536 + 11, 4, "wide"}, {11, 5, "first"}, {11, 6, "second"}, {12, 7, "inactive"}, {0, 8, "zero"}};
    // 65536 + 11 is 65547, whose low 16 bits are 11. That entry stands first, so a comparison on
    // narrowed IDs would report corrector 4 and the name "wide".
    auto m = ask("FlexTWGetSelfCalibrationDetailResultV2", kMultiS, kMultiP, entries);
    EXPECT_EQ(m.name, "ReturnFlexTWGetSelfCalibrationDetailResultV250000001RK114");
    IndexReply r = decode(m, false);
    EXPECT_EQ(r.serial, kMultiS);
    EXPECT_EQ(r.product, kMultiP);
    // Counts all the entries in the request, including the ones that match no index.
    EXPECT_EQ(r.entries, 5);
    // Only index 0 is left. Index 1 is inactive and index 2 has ID 0, and both are dropped
    // although the request has entries for 12 and 0; index 3 has no entry.
    ASSERT_EQ(r.blocks.size(), 1u);
    const Block& k = r.blocks[0];
    EXPECT_EQ(k.targetID, 11);
    EXPECT_EQ(k.executionTime, 100);
    // The first entry with the ID.
    EXPECT_EQ(k.correctorID, 5);
    EXPECT_EQ(k.name, "first");
    EXPECT_EQ(k.brightness, 10);
    EXPECT_EQ(k.contrast, 20);
    // The diagonal of the gain matrix.
    EXPECT_NEAR(k.gains[0], 0.9, 1e-6);
    EXPECT_NEAR(k.gains[1], 0.8, 1e-6);
    EXPECT_NEAR(k.gains[2], 0.7, 1e-6);
    EXPECT_EQ(k.status, 0);
    // The result's own X, Y, Z.
    const double expected[12] = {95, 100, 108, 41, 21, 2, 36, 72, 12, 18, 7, 95};
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(k.xyz[i], expected[i], 1e-6) << i;

    // With an entry for the last index too, both in index order; a failed index read leaves one out.
    auto both =
        decode(ask("FlexTWGetSelfCalibrationDetailResultV2", kMultiS, kMultiP, {{14, 1, "d"}, {11, 2, "a"}}), false);
    // The request names 14 before 11, yet 11 comes first because it sits in index 0 and 14 in
    // index 3.
    ASSERT_EQ(both.blocks.size(), 2u);
    EXPECT_EQ(both.blocks[0].targetID, 11);
    EXPECT_EQ(both.blocks[1].targetID, 14);
    EXPECT_EQ(both.blocks[1].name, "d");
    // An index whose values the byte form cannot carry is left out whole.
    DxCtrlSelfCalibrationResultSetting huge = {};
    // Element 4 is the middle of the diagonal, so it is one of the three gains that go into the
    // block.
    huge.gainMatrix[4] = 5000.0;
    // Index 3 is the one holding target 14. It is selected again because the settings are written
    // without naming an index.
    ASSERT_EQ(DxCtrlSetSelfIndex(kMultiS, kMultiP, DxCtrlPresetMode{28}, 3), DXC_OK);
    ASSERT_EQ(DxCtrlSetSelfCalibrationResultSetting(kMultiS, kMultiP, huge), DXC_OK);
    auto first =
        decode(ask("FlexTWGetSelfCalibrationDetailResultV2", kMultiS, kMultiP, {{14, 1, "d"}, {11, 2, "a"}}), false);
    // The block for 14 is gone as a whole, with no partial bytes left behind: decode would
    // otherwise have found a second block.
    ASSERT_EQ(first.blocks.size(), 1u);
    EXPECT_EQ(first.blocks[0].targetID, 11);
    // Puts valid settings back into index 3, so that the injected fault is the only reason for a
    // missing block below.
    storeV2Index(3, 14, true);

    // The settings of index 0 are read first and meet the fault. Target 11 goes missing, while
    // index 3 is still read and reported.
    world_->addFault({"DxCtrlGetSelfCalibrationResultSetting", 1, static_cast<int32_t>(vora::kErrorGeneral)});
    auto one =
        decode(ask("FlexTWGetSelfCalibrationDetailResultV2", kMultiS, kMultiP, {{14, 1, "d"}, {11, 2, "a"}}), false);
    ASSERT_EQ(one.blocks.size(), 1u);
    EXPECT_EQ(one.blocks[0].targetID, 14);
}

// Both monitors hold an index that would be reported if an entry named it, so the empty entry list
// is the only reason for the empty replies.
TEST_F(SelfCalDetailIndices, RequestWithoutEntriesReportsNoIndex)
{
    storeV2Index(0, 11, true);
    storeV5Index(0, 21);
    // Sets the enable bits of indices 0 to 15, so that the V5 index is not dropped for being
    // disabled.
    ASSERT_EQ(DxCtrlSetSelfTargetEnable(kFullS, kFullP, 0xFFFF), DXC_OK);
    for (const char* command : {"FlexTWGetSelfCalibrationDetailResultV2", "FlexTWGetSelfCalibrationDetailResultV5"}) {
        SCOPED_TRACE(command);
        // The last character of the command picks both the monitor and the block layout used for
        // decoding.
        const bool v5 = std::string(command).back() == '5';
        auto m = ask(command, v5 ? kFullS : kMultiS, v5 ? kFullP : kMultiP, {});
        IndexReply r = decode(m, v5);
        EXPECT_EQ(r.entries, 0);
        EXPECT_TRUE(r.blocks.empty());
        // The whole reply is 25 bytes: a four-byte length and eight characters of serial, a
        // four-byte length and five characters of product, and the entry count.
        EXPECT_EQ(m.bytes.size(), 4u + 8u + 4u + 5u + 4u);
    }
}

// Entries past the fifth are ignored, not rejected: the reply is still sent and its count says 5.
TEST_F(SelfCalDetailIndices, MoreThanFiveEntriesReadOnlyTheFirstFive)
{
    storeV2Index(0, 11, true);
    std::vector<Entry> entries;
    // Targets 90 to 94 match no stored index and use up all five places.
    for (int i = 0; i < 5; ++i)
        entries.push_back({90 + i, 1, "other"});
    // This entry would match index 0, so a block in the reply would mean that a sixth entry had
    // been read.
    entries.push_back({11, 3, "sixth"});
    IndexReply r = decode(ask("FlexTWGetSelfCalibrationDetailResultV2", kMultiS, kMultiP, entries), false);
    EXPECT_EQ(r.entries, 5);
    EXPECT_TRUE(r.blocks.empty());
}

// The V5 counterpart of the V2 test. Indices are switched on by a bit mask instead of an active
// flag, and the objects obtained for each index must be released whether or not its read succeeds.
TEST_F(SelfCalDetailIndices, V5ReportsEnabledIndicesAndReleasesEveryObject)
{
    storeV5Index(0, 21);
    storeV5Index(1, 22); // enable bit cleared
    storeV5Index(2, 23);
    storeV5Index(3, 0);
    storeV5Index(4, 25); // no entry
    // 0x1D is binary 11101: bits 0, 2, 3 and 4 are set and bit 1 is clear. Index 1 is therefore
    // dropped although an entry for 22 exists.
    ASSERT_EQ(DxCtrlSetSelfTargetEnable(kFullS, kFullP, 0x1D), DXC_OK);
    // Taken before the request and compared afterwards, so the check does not depend on the count
    // being zero at the start.
    const std::size_t live = twqz::dxc::liveSelfCalObjects();
    const std::vector<Entry> entries = {{21, 4, "w"}, {22, 5, "x"}, {23, 6, "y"}, {0, 7, "z"}};

    auto m = ask("FlexTWGetSelfCalibrationDetailResultV5", kFullS, kFullP, entries);
    EXPECT_EQ(m.name, "ReturnFlexTWGetSelfCalibrationDetailResultV510000001RK122");
    EXPECT_EQ(twqz::dxc::liveSelfCalObjects(), live);
    IndexReply r = decode(m, true);
    EXPECT_EQ(r.entries, 4);
    // Indices 0 and 2 remain. Index 1 is disabled, index 3 has ID 0 and index 4 has no entry.
    ASSERT_EQ(r.blocks.size(), 2u);
    EXPECT_EQ(r.blocks[0].targetID, 21);
    EXPECT_EQ(r.blocks[0].correctorID, 4);
    EXPECT_EQ(r.blocks[0].executionTime, 200);
    EXPECT_EQ(r.blocks[0].brightness, 30);
    EXPECT_EQ(r.blocks[0].contrast, 40);
    EXPECT_NEAR(r.blocks[0].gains[1], 0.8, 1e-6);
    ASSERT_EQ(r.blocks[0].lut.size(), 3072u);
    EXPECT_NEAR(r.blocks[0].lut[1023], 1.0, 1e-9);
    // Entry 512 of the second channel: 512 / 1023 * 0.9, about 0.4504. It fails if the channels
    // are interleaved or swapped.
    EXPECT_NEAR(r.blocks[0].lut[1024 + 512], 512 / 1023.0 * 0.9, 1e-8);
    // The last entry of the third channel, where the ramp reaches its peak of 0.8.
    EXPECT_NEAR(r.blocks[0].lut[3071], 0.8, 1e-9);
    EXPECT_EQ(r.blocks[0].status, 0);
    EXPECT_NEAR(r.blocks[0].xyz[1], 100.0, 1e-6);
    EXPECT_EQ(r.blocks[1].targetID, 23);
    EXPECT_EQ(r.blocks[1].name, "y");
    // Index 2 was stored with its own number as the error code.
    EXPECT_EQ(r.blocks[1].status, 2);
    EXPECT_NEAR(r.blocks[1].xyz[0], 97.0, 1e-6);

    // A failing read of one index leaves it out, and its objects are released all the same.
    world_->addFault({"DxCtrlSelfCalResultSettingV5GetLUT", 1, static_cast<int32_t>(vora::kErrorGeneral)});
    r = decode(ask("FlexTWGetSelfCalibrationDetailResultV5", kFullS, kFullP, entries), true);
    // The table read of index 0 meets the fault, so target 21 goes missing and 23 is still
    // reported.
    ASSERT_EQ(r.blocks.size(), 1u);
    EXPECT_EQ(r.blocks[0].targetID, 23);
    EXPECT_EQ(twqz::dxc::liveSelfCalObjects(), live);
}

// Checks which source names the corrector when an entry refers to a stored correlation, a matrix,
// both or neither. Each source has its own number and name, 9, 11 or 3, so the reply shows which
// one was used.
TEST_F(SelfCalDetailIndices, EntriesResolveTheirCorrectorFromMatrixOrCorrelation)
{
    ASSERT_EQ(
        MDAddOPTK2CorrelationDataEx(304, "B50000001", 9, "REF001", kMultiP, kMultiS, 0, MDOPTK2CorrelationData{}, 0),
        0);
    unsigned correlation = 0;
    ASSERT_EQ(MDGetLatestCorrelationID(304, "B50000001", 9, "REF001", kMultiP, kMultiS, 0, &correlation), 0);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int32_t matrix = 0;
    ASSERT_EQ(MDAddCorrelationMatrix(304, "B50000001", 11, "MATRIX REF", kMultiP, kMultiS, 0, 1, 0, identity, nullptr,
                                     &matrix),
              0);
    // The ID must differ from 0, because 0 stands for "no matrix" in the third case below.
    ASSERT_GT(matrix, 0);

    struct Case {
        const char* what;
        int32_t correlationID;
        bool useMatrix;
        int32_t matrixID;
        int16_t correctorID;
        const char* name;
    };
    // The flag alone decides between the two sources. When it is set the matrix is used, and when
    // it is clear the matrix ID is ignored even if valid. A set flag with matrix 0 falls back to
    // the entry's own corrector, not to the correlation, although a valid correlation ID is given.
    const Case cases[] = {
        {"matrix", static_cast<int32_t>(correlation), true, matrix, 11, "MATRIX REF"},
        {"correlation", static_cast<int32_t>(correlation), false, matrix, 9, "REF001"},
        {"matrix flag without a matrix", static_cast<int32_t>(correlation), true, 0, 3, "own"},
        {"neither", 0, false, 0, 3, "own"},
    };
    storeV2Index(0, 11, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written by hand because writeEntries always sends empty correlation and matrix fields.
        // The order of the fields must match it.
        vora::FlexByteArray a = monitorArgs(kMultiS, kMultiP);
        a.writeInt(11);
        a.writeInt(0);
        a.writeInt(c.correlationID);
        a.writeBool(c.useMatrix);
        a.writeInt(c.matrixID);
        a.writeInt(3);
        a.writeString("own");
        IndexReply r = decode(offer("FlexTWGetSelfCalibrationDetailResultV2", a), false);
        ASSERT_EQ(r.blocks.size(), 1u);
        EXPECT_EQ(r.blocks[0].correctorID, c.correctorID);
        EXPECT_EQ(r.blocks[0].name, c.name);
    }
}
