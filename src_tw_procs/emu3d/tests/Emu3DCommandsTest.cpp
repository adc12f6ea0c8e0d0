// The emulation 3D-LUT commands besides the jobs' own: handles, cleanup, the film-file check and loading data.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "ConnectionJobs.h"
#include "dxc/DxCtrl.h"
#include "emu3d/Emu3DProc.h"
#include "emu3d/FlexTWEmu3DApply.h"
#include "emu3d/FlexTWEmu3DDeviceCleanupCreation.h"
#include "emu3d/FlexTWEmu3DFilmCheck3DLUTFile.h"
#include "emu3d/FlexTWEmu3DFilmCleanupCreation.h"
#include "emu3d/tests/Emu3DWorld.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace {

// Another kind of job in the same table.
class OtherJob : public ConnectionJob {
public:
    using ConnectionJob::ConnectionJob;
};

// An Apply request: count 16-bit values (as many as given, all `value`), then three tables.
vora::FlexByteArray applyArgs(const char* serial, const char* product, int32_t count, long values, uint16_t value,
                              double table = 0.5)
{
    vora::FlexByteArray a;
    a.writeString(serial);
    a.writeString(product);
    // The count is written as given, independently of how many values follow, so a test can claim
    // more than the request holds.
    a.writeInt(count);
    for (long i = 0; i < values; ++i)
        a.writeShort(static_cast<short>(value));
    // Three tables of 256 doubles, 768 * 8 = 6144 bytes, the size the command demands after the
    // entries.
    for (int i = 0; i < 768; ++i)
        a.writeDouble(table, 6);
    return a;
}

} // namespace

// Calls the commands directly and takes their answers from the frame recorder. The helpers compare
// the recorded messages before and after a call, so a command that answers twice or not at all
// fails the test.
class Emu3DCommands : public Emu3DWorld {
protected:
    // The reply of a command that answers one message.
    FrameRecorder::Message only(const std::vector<FrameRecorder::Message>& before)
    {
        const auto all = FrameRecorder::messages();
        EXPECT_EQ(all.size(), before.size() + 1);
        // Without a new message an empty one is returned, so the caller's own checks fail instead
        // of reading the back of an empty list.
        return all.size() > before.size() ? all.back() : FrameRecorder::Message{};
    }
    FrameRecorder::Message apply(const vora::FlexByteArray& args)
    {
        const auto before = FrameRecorder::messages();
        EXPECT_FALSE(FlexTWEmu3DApply()(kMediator, args.data(), args.size()));
        return only(before);
    }
    FrameRecorder::Message check(const vora::FlexByteArray& args)
    {
        const auto before = FrameRecorder::messages();
        EXPECT_FALSE(FlexTWEmu3DFilmCheck3DLUTFile()(kMediator, args.data(), args.size()));
        return only(before);
    }
    static vora::FlexByteArray path(const std::string& p)
    {
        vora::FlexByteArray a;
        a.writeString(p);
        return a;
    }
};

// A profile, a film and a device job must get handles that differ from one another, and a cleanup
// command of another kind must be able to free them.
TEST_F(Emu3DCommands, TwoCreationsOfDifferentKindsAnswerInOrderWithTheirOwnHandles)
{
    const std::string profile = srgb();
    const int32_t a = begin("Profile", textArgs(kSlots, profile, profile));
    const int32_t b = begin("Film", filmArgs(kSlots, film(std::vector<std::string>(8, "0 0 0"))));
    const int32_t c = begin("Device", textArgs(kSlots, profile, profile));
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    // Any cleanup frees a job of any kind.
    vora::FlexByteArray args;
    args.writeInt(a);
    FlexTWEmu3DFilmCleanupCreation()(kMediator, args.data(), args.size());
    args.clear();
    args.writeInt(b);
    FlexTWEmu3DDeviceCleanupCreation()(kMediator, args.data(), args.size());
    cleanup(c);
    // No waiting is needed here: each cleanup joins its worker, and a worker sends its completion
    // before it ends.
    EXPECT_EQ(completions().size(), 3u);
    for (int32_t h : {a, b, c})
        EXPECT_EQ(ConnectionJobs::instance().find<Emu3DProc>(h, kMediator), nullptr);
}

// A cleanup must leave the table alone unless the handle, the connection and the job's type all
// match.
TEST_F(Emu3DCommands, ACleanupThatNamesNoJobOfTheConnectionIsIgnored)
{
    const std::string profile = srgb();
    const int32_t mine = begin("Profile", textArgs(kSlots, profile, profile));
    const int32_t theirs = begin("Profile", textArgs(kSlots, profile, profile), kOtherMediator);
    const int32_t otherKind = ConnectionJobs::instance().add(std::make_unique<OtherJob>(kMediator));
    vora::FlexByteArray shortHandle;
    // Two bytes where the command reads four, so the read comes up short and the handle is not
    // used.
    shortHandle.writeShort(static_cast<short>(mine));
    FrameRecorder::clear();
    // Zero stops at the handle test. The others reach the table, where an unknown number, another
    // connection's job or a job of another type is not removed.
    for (int32_t handle : {0, -1, mine + 1000, theirs, otherKind})
        cleanup(handle);
    cleanupBytes(shortHandle);
    cleanupBytes(vora::FlexByteArray());
    EXPECT_TRUE(names().empty());
    // Each job must still be found under its own type and mediator, which shows that none of the
    // cleanups above took it out.
    EXPECT_NE(ConnectionJobs::instance().find<Emu3DProc>(mine, kMediator), nullptr);
    EXPECT_NE(ConnectionJobs::instance().find<Emu3DProc>(theirs, kOtherMediator), nullptr);
    EXPECT_NE(ConnectionJobs::instance().find<OtherJob>(otherKind, kMediator), nullptr);
    cleanup(mine);
    cleanup(theirs, kOtherMediator);
    // An emulation cleanup cannot free this type, so the test removes it itself; the table is
    // shared and would otherwise keep it after the test.
    ConnectionJobs::instance().remove<OtherJob>(otherKind, kMediator);
}

// The 8-bit verdict is sent as a 32-bit number, lowest byte first: -1 becomes FF FF FF FF and -2
// becomes FE FF FF FF. A plain widening without the sign would give FF 00 00 00 instead.
TEST_F(Emu3DCommands, TheFilmFileCheckAnswersTheVerdictWidenedWithItsSign)
{
    const std::string valid = dir_.file("negative.lut");
    std::ofstream(valid) << film(std::vector<std::string>(8, "1 1 1"));
    // The string claims 50 bytes but only 4 follow, so the command answers unreadable without
    // asking the library.
    vora::FlexByteArray cut;
    cut.writeInt(50);
    cut.writeBytes(reinterpret_cast<const unsigned char*>("/tmp"), 4);
    // Up to the NUL this names the valid file. Passed on as a C string it would be accepted with
    // 0, so the expected -1 shows that the command refused it first.
    std::string withNul = valid + std::string(1, '\0') + "x";
    const struct {
        const char* name;
        vora::FlexByteArray args;
        std::vector<unsigned char> reply;
    } cases[] = {
        {"missing", path(dir_.file("missing.lut")), {0xFF, 0xFF, 0xFF, 0xFF}},
        {"valid", path(valid), {0, 0, 0, 0}},
        {"not a film LUT", path(srgb()), {0xFE, 0xFF, 0xFF, 0xFF}},
        {"truncated request", cut, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"a NUL inside", path(withNul), {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        const FrameRecorder::Message m = check(c.args);
        EXPECT_EQ(m.name, "ReturnFlexTWEmu3DFilmCheck3DLUTFile") << c.name;
        EXPECT_EQ(m.bytes, c.reply) << c.name;
    }
}

// Applies a whole table to the plain monitor, then reads matrix, table and 3D LUT back from the
// device to see that each part arrived.
TEST_F(Emu3DCommands, ApplyLoadsTheDataWithTheIdentityMatrixAndAnswersUnderItsMonitorsName)
{
    // A colour matrix the apply must replace.
    const double skew[9] = {0.9, 0.1, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(DxCtrlSetColorMatrix(kPlain.serial, kPlain.product, 1, skew), 0);
    // Started after the matrix is set, so the counts below cover the apply alone.
    sim_.journal().start();
    // The grid has 17 points per axis: 17 * 17 * 17 = 4913 entries of three values, so the count
    // is 14739.
    const long values = 3L * 17 * 17 * 17;
    const FrameRecorder::Message m = apply(applyArgs(kPlain.serial, kPlain.product, values, values, 40000));
    EXPECT_EQ(m.name, "ReturnFlexTWEmu3DApply12345678RK119");
    vora::FlexByteArray reply(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
    EXPECT_EQ(reply.readString(), kPlain.serial);
    EXPECT_EQ(reply.readString(), kPlain.product);
    EXPECT_EQ(reply.readInt(), 0);
    EXPECT_EQ(reply.bytesAvailable(), 0u);
    EXPECT_EQ(sim_.journal().count("LIBVEMU_GetNum3DLUTPoints"), 1) << "the grid is the monitor's";
    EXPECT_EQ(sim_.journal().count("LIBVEMU_ApplyEmulationData"), 1);

    // Read back from index 1, where the skewed matrix was stored; the request carries no matrix,
    // so the identity comes from the command.
    double matrix[9] = {};
    ASSERT_EQ(DxCtrlGetColorMatrix(kPlain.serial, kPlain.product, 1, matrix), 0);
    EXPECT_EQ(std::vector<double>(matrix, matrix + 9), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    double table[256] = {};
    ASSERT_EQ(DxCtrlGetLUT(kPlain.serial, kPlain.product, 2, table, nullptr), 0);
    EXPECT_NEAR(table[100], 0.5, 1e-9);
    std::vector<DXC_3DLUT_VALUE_DIRECT> lut(17 * 17 * 17);
    ASSERT_EQ(DxCtrlGet3DLUTDirect(kPlain.serial, kPlain.product, lut.data(), 17), 0);
    // 40000 does not fit a signed short. It travels as -25536, and the command's cast to uint16_t
    // restores it.
    EXPECT_EQ(lut[1234].G, 40000);
}

// Each request must be answered with the invalid-argument code, and neither the library's apply
// call nor the monitor's 3D LUT may show a trace of it.
TEST_F(Emu3DCommands, ApplyRefusesATableThatIsNotTheMonitorsBeforeTheLibrarySeesIt)
{
    const long whole = 3L * 17 * 17 * 17;
    vora::FlexByteArray noTables = applyArgs(kSlots.serial, kSlots.product, static_cast<int32_t>(whole), whole, 1);
    // Eight bytes less is one table value less, so the size test fails although all the entries
    // are there.
    vora::FlexByteArray cut(noTables.data(), static_cast<unsigned>(noTables.size() - 8));
    // Some cases fail the size test: the negative count, the huge count, the cut tables and the
    // empty request. The rest hold enough bytes and are refused by the grid comparison: 7, 14736
    // and 2187 values are not 14739, and the unknown serial has no matching grid. Seven values
    // also show that the raw count is compared, not the two whole entries it yields.
    const struct {
        const char* name;
        vora::FlexByteArray args;
    } cases[] = {
        {"seven values", applyArgs(kSlots.serial, kSlots.product, 7, 7, 1)},
        {"one entry short", applyArgs(kSlots.serial, kSlots.product, whole - 3, whole - 3, 1)},
        {"another monitor's grid", applyArgs(kSlots.serial, kSlots.product, 3 * 9 * 9 * 9, 3 * 9 * 9 * 9, 1)},
        {"negative count", applyArgs(kSlots.serial, kSlots.product, -3, 0, 1)},
        {"a count the request does not hold", applyArgs(kSlots.serial, kSlots.product, 0x7FFFFFFF, 30, 1)},
        {"tables cut short", cut},
        {"nothing at all", vora::FlexByteArray()},
        {"no monitor", applyArgs("99999999", kSlots.product, static_cast<int32_t>(whole), whole, 1)},
    };
    // A copy of the monitor's 3D LUT from before the requests, compared with a second reading at
    // the end.
    std::vector<DXC_3DLUT_VALUE_DIRECT> before(17 * 17 * 17), after(before.size());
    ASSERT_EQ(DxCtrlGet3DLUTDirect(kSlots.serial, kSlots.product, before.data(), 17), 0);
    sim_.journal().start();
    for (const auto& c : cases) {
        const FrameRecorder::Message m = apply(c.args);
        vora::FlexByteArray reply(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
        reply.readString();
        reply.readString();
        EXPECT_CODE(vora::kErrorInvalidArgument, reply.readInt()) << c.name;
    }
    EXPECT_EQ(sim_.journal().count("LIBVEMU_ApplyEmulationData"), 0);
    ASSERT_EQ(DxCtrlGet3DLUTDirect(kSlots.serial, kSlots.product, after.data(), 17), 0);
    EXPECT_EQ(after[100].R, before[100].R);
    EXPECT_EQ(after[4000].B, before[4000].B);
}
