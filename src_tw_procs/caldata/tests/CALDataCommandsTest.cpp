// The five CAL-data commands through the registry: layouts, reply names, index rules, the short lock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TWProcs.h"
#include "caldata/tests/LockHolder.h"
#include "dxlock/dxlock.h"
#include "monitor/tests/MonitorWorld.h"
#include "session/SessionLocks.h"
#include "tests/FrameRecorder.h"
#include "tests/ProcsRequests.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

namespace {

// Its address stands for the client connection; the value is not used.
int g_connection;
void* const kMediator = &g_connection;

typedef std::vector<unsigned char> Bytes;

// Makes n repeatable bytes in steps of 13, wrapping at 256: seed 5 gives 5, 18, 31 and so on, and
// byte 20 is 265 - 256 = 9. Neighbouring bytes differ, so data shifted by one place fails the
// comparison.
Bytes pattern(std::size_t n, unsigned char seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(seed + i * 13);
    return b;
}

// One reply, decoded.
struct Reply {
    std::string name;
    int32_t result = 0;
    int32_t index = 0;
    Bytes bytes;
    // Length of the whole undecoded reply, which lets a test check the layout down to the byte.
    unsigned long size = 0;
};

} // namespace

// Sends each command through the registry against the simulated monitors and decodes the recorded
// reply. The lock library gets a folder inside the test's own directory, so its locks stay apart
// from those of other runs.
class CALDataCommands : public MonitorWorld {
protected:
    CALDataCommands() : locks_("TWQZ_SHARED_DIR", dir_.path() + "/locks"), procs_(CreateProcs())
    {
        // The recorder is shared by all tests in the process, so it is emptied at both ends of
        // each one.
        FrameRecorder::clear();
    }
    ~CALDataCommands() override
    {
        // This body runs before locks_ and the base class are destroyed, so the environment
        // variable and the folder still exist during the shutdown.
        DeleteProcs(procs_);
        FrameRecorder::clear();
        // Before the lock folder goes, so the library removes its semaphores.
        SessionLocks::instance().shutdown();
    }

    FrameRecorder::Message offer(const char* name, const vora::FlexByteArray& args)
    {
        return procs_test::ProcsRequests::offer(procs_, kMediator, name, args);
    }

    // Replies of the form: result, then (with an index) the index, then (with a count) n and n bytes,
    // or (with a hash) the rest.
    static Reply decode(const FrameRecorder::Message& m, bool withIndex, bool withCount)
    {
        Reply r;
        r.name = m.name;
        r.size = m.bytes.size();
        vora::FlexByteArray b(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
        r.result = b.readInt();
        if (withIndex)
            r.index = b.readInt();
        // Without a count, whatever is left belongs to the bytes: the hash in a hash reply,
        // nothing in the reply to a write.
        unsigned long n = b.bytesAvailable();
        if (withCount)
            n = static_cast<unsigned long>(b.readInt());
        r.bytes.resize(n);
        if (n > 0) {
            EXPECT_TRUE(b.readBytes(r.bytes.data(), static_cast<unsigned>(n)));
        }
        // Leftover bytes mean that the reply has a field the expected layout does not know.
        EXPECT_EQ(b.bytesAvailable(), 0u) << m.name;
        return r;
    }

    // All the request builders take product before serial, the order the commands read; the reply
    // names use serial before product.
    Reply getCAL(const std::string& product, const std::string& serial, bool lock)
    {
        vora::FlexByteArray a;
        a.writeString(product);
        a.writeString(serial);
        a.writeBool(lock);
        return decode(offer("FlexTWGetCALData", a), false, true);
    }
    // The lock flag comes last here, after the data, whereas setRecord puts it before the hash.
    Reply setCAL(const std::string& product, const std::string& serial, const Bytes& data, bool lock)
    {
        vora::FlexByteArray a;
        a.writeString(product);
        a.writeString(serial);
        a.writeInt(static_cast<int32_t>(data.size()));
        a.writeBytes(data.data(), data.size());
        a.writeBool(lock);
        return decode(offer("FlexTWSetCALData", a), false, false);
    }
    // The hash reply has no count, so decode takes everything after the index as the hash.
    Reply getHash(const std::string& product, const std::string& serial, bool lock, int32_t index)
    {
        vora::FlexByteArray a;
        a.writeString(product);
        a.writeString(serial);
        a.writeBool(lock);
        a.writeInt(index);
        return decode(offer("FlexTWGetCALDataHashValuebyRecordIndex", a), true, false);
    }
    Reply getRecord(const std::string& product, const std::string& serial, bool lock, int32_t index)
    {
        vora::FlexByteArray a;
        a.writeString(product);
        a.writeString(serial);
        a.writeBool(lock);
        a.writeInt(index);
        return decode(offer("FlexTWGetCALDatabyRecordIndex", a), true, true);
    }
    // The hash is written without a length. The command reads exactly 32 bytes, so a hash of
    // another size would shift the count that follows.
    Reply setRecord(const std::string& product, const std::string& serial, int32_t index, bool lock, const Bytes& hash,
                    const Bytes& data)
    {
        vora::FlexByteArray a;
        a.writeString(product);
        a.writeString(serial);
        a.writeInt(index);
        a.writeBool(lock);
        a.writeBytes(hash.data(), hash.size());
        a.writeInt(static_cast<int32_t>(data.size()));
        a.writeBytes(data.data(), data.size());
        return decode(offer("FlexTWSetCALDatabyRecordIndex", a), true, false);
    }

    // True when nobody holds the monitor's short or long lock: this process can take and give back the short one.
    static bool lockIsFree(const char* serial, const char* product)
    {
        // The direct lock calls below need the library initialised, which a test may not have
        // caused yet.
        SessionLocks::instance().ensureInitialised();
        if (DXLShortProcLock("Test", serial, product, 0) != DXL_OK)
            return false;
        // Giving the lock back keeps the check free of side effects, so it can be repeated within
        // a test.
        return DXLShortProcUnlock("Test", serial, product) == DXL_OK;
    }

    // Declared before procs_, so the lock folder is set in the environment before CreateProcs
    // runs.
    twqz_test::ScopedEnv locks_;
    TWProcs* procs_;
};

TEST_F(CALDataCommands, WholeAreaRoundTripsUnderItsReplyNames)
{
    // An unused area: 0, count 0, nothing after it.
    Reply r = getCAL(kColourP, kColourS, false);
    EXPECT_EQ(r.name, "ReturnFlexTWGetCALData20000001RK119");
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(r.bytes.empty());
    // Eight bytes are two 4-byte integers, the result and the count.
    EXPECT_EQ(r.size, 8u);

    const Bytes data = pattern(300, 5);
    // Written and read back with the lock flag set, so a lock kept by either command would show in
    // lockIsFree below.
    r = setCAL(kColourP, kColourS, data, true);
    EXPECT_EQ(r.name, "ReturnFlexTWSetCALData20000001RK119");
    EXPECT_EQ(r.result, 0);
    // The reply to a write is the result alone, four bytes.
    EXPECT_EQ(r.size, 4u);
    r = getCAL(kColourP, kColourS, true);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.bytes, data);
    // The lock was given back each time.
    EXPECT_TRUE(lockIsFree(kColourS, kColourP));

    // Too long for the monitor's record: refused, the stored data stays.
    r = setCAL(kColourP, kColourS, pattern(2000, 1), false);
    EXPECT_CODE(vora::kErrorTooSmall, r.result);
    // Reading the old 300 bytes back shows that the refused write did not store a shortened copy.
    EXPECT_EQ(getCAL(kColourP, kColourS, false).bytes, data);
}

TEST_F(CALDataCommands, NumberedRecordRoundTripsWithItsHash)
{
    const Bytes hash = pattern(32, 200);
    const Bytes data = pattern(500, 9);
    Reply r = setRecord(kColourP, kColourS, 3, true, hash, data);
    // The name ends in serial, product and index: 20000001RK119 followed by 3.
    EXPECT_EQ(r.name, "ReturnFlexTWSetCALDatabyRecordIndex20000001RK1193");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.index, 3);
    // No bytes follow the index in this reply; decode would have collected them here.
    EXPECT_TRUE(r.bytes.empty());

    r = getHash(kColourP, kColourS, true, 3);
    EXPECT_EQ(r.name, "ReturnFlexTWGetCALDataHashValuebyRecordIndex20000001RK1193");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.index, 3);
    EXPECT_EQ(r.bytes, hash);

    r = getRecord(kColourP, kColourS, false, 3);
    EXPECT_EQ(r.name, "ReturnFlexTWGetCALDatabyRecordIndex20000001RK1193");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.index, 3);
    EXPECT_EQ(r.bytes, data);
    EXPECT_TRUE(lockIsFree(kColourS, kColourP));

    // A record never written: no data block, the count 0 and no bytes.
    r = getRecord(kColourP, kColourS, false, 4);
    EXPECT_CODE(vora::kErrorEndOfList, r.result);
    EXPECT_EQ(r.index, 4);
    EXPECT_TRUE(r.bytes.empty());
    // Twelve bytes are result, index and a count of 0, four each; the count is sent even on
    // failure.
    EXPECT_EQ(r.size, 12u);
    r = getHash(kColourP, kColourS, false, 4);
    EXPECT_CODE(vora::kErrorEndOfList, r.result);
    // A failed hash reply is result and index only, since the hash has no count to send as 0.
    EXPECT_EQ(r.size, 8u);

    // Data that does not fit the record with its header.
    r = setRecord(kColourP, kColourS, 3, false, hash, pattern(1024, 1));
    // 1024 bytes are refused where 500 were accepted above, because the header takes part of the
    // record's room.
    EXPECT_CODE(vora::kErrorTooSmall, r.result);
    EXPECT_EQ(getRecord(kColourP, kColourS, false, 3).bytes, data);
}

TEST_F(CALDataCommands, RecordIndexOutsideTheMonitorsRecordsIsABadArgument)
{
    // One index lies below the monitor's records and two above them. The refused index still
    // appears in the reply and its name, so -1 gives a name ending in RK119-1.
    for (int32_t index : {-1, 12, 1000}) {
        SCOPED_TRACE(index);
        const std::string suffix = "20000001RK119" + std::to_string(index);
        Reply r = getRecord(kColourP, kColourS, false, index);
        EXPECT_EQ(r.name, "ReturnFlexTWGetCALDatabyRecordIndex" + suffix);
        EXPECT_CODE(vora::kErrorInvalidArgument, r.result);
        EXPECT_EQ(r.index, index);
        EXPECT_EQ(r.size, 12u); // result, index, count 0
        r = getHash(kColourP, kColourS, false, index);
        EXPECT_EQ(r.name, "ReturnFlexTWGetCALDataHashValuebyRecordIndex" + suffix);
        EXPECT_CODE(vora::kErrorInvalidArgument, r.result);
        EXPECT_EQ(r.size, 8u);
        // Hash and data are well formed here, which leaves the index as the only ground for
        // refusal.
        r = setRecord(kColourP, kColourS, index, false, pattern(32, 1), pattern(10, 1));
        EXPECT_EQ(r.name, "ReturnFlexTWSetCALDatabyRecordIndex" + suffix);
        EXPECT_CODE(vora::kErrorInvalidArgument, r.result);
        EXPECT_EQ(r.index, index);
    }
}

TEST_F(CALDataCommands, RefusedShortLockAnswersItsCodeAndTouchesNothing)
{
    // Both stores are filled before the lock is taken, so that the reads at the end have known
    // data to compare with.
    const Bytes data = pattern(40, 3);
    ASSERT_EQ(setCAL(kColourP, kColourS, data, false).result, 0);
    ASSERT_EQ(setRecord(kColourP, kColourS, 2, false, pattern(32, 7), data).result, 0);

    LockHolder other(kColourS, kColourP);
    ASSERT_EQ(other.lockResult(), DXL_OK);

    // Started after the setup, so the journal holds only calls made by the commands under test.
    startJournal();
    Reply r = getCAL(kColourP, kColourS, true);
    // The lock library's own code reaches the caller unchanged, and as the result of the command.
    EXPECT_EQ(r.result, DXL_ERR_LONG_HELD);
    EXPECT_TRUE(r.bytes.empty());
    r = setCAL(kColourP, kColourS, pattern(10, 1), true);
    EXPECT_EQ(r.result, DXL_ERR_LONG_HELD);
    r = getHash(kColourP, kColourS, true, 2);
    EXPECT_EQ(r.result, DXL_ERR_LONG_HELD);
    EXPECT_EQ(r.index, 2);
    EXPECT_TRUE(r.bytes.empty());
    r = getRecord(kColourP, kColourS, true, 2);
    EXPECT_EQ(r.result, DXL_ERR_LONG_HELD);
    EXPECT_EQ(r.index, 2);
    EXPECT_TRUE(r.bytes.empty());
    r = setRecord(kColourP, kColourS, 2, true, pattern(32, 1), pattern(10, 1));
    EXPECT_EQ(r.result, DXL_ERR_LONG_HELD);
    EXPECT_EQ(r.index, 2);
    // The message is built only when the check fails, so front() is never called on an empty list.
    EXPECT_TRUE(calls().empty()) << calls().front();

    // Without the lock flag the command goes on and leaves the other program's lock alone.
    EXPECT_EQ(getCAL(kColourP, kColourS, false).bytes, data);
    // A read or write without the flag does not ask for the lock, so the holder does not stop it.
    EXPECT_EQ(getRecord(kColourP, kColourS, false, 2).bytes, data);
    EXPECT_EQ(setCAL(kColourP, kColourS, pattern(10, 1), false).result, 0);

    // The other program still held both its locks.
    EXPECT_EQ(other.release(), DXL_OK);
    EXPECT_TRUE(lockIsFree(kColourS, kColourP));
}

TEST_F(CALDataCommands, SessionsOwnLongLockIsNotGivenBackByACommand)
{
    SessionLocks::instance().ensureInitialised();
    // Taken for the same mediator that sends the command below: a session's own long lock also
    // keeps its commands from the short one.
    ASSERT_EQ(SessionLocks::instance().longLock(kMediator, kColourS, kColourP), DXL_OK);
    startJournal();
    Reply r = getCAL(kColourP, kColourS, true);
    EXPECT_EQ(r.result, DXL_ERR_LONG_HELD);
    EXPECT_TRUE(calls().empty());
    // Still held: the short lock is kept out, and the session gives back both of its locks.
    EXPECT_EQ(DXLShortProcLock("Test", kColourS, kColourP, 0), DXL_ERR_LONG_HELD);
    // This would fail if the refused command had released the session's locks on its way out.
    EXPECT_EQ(SessionLocks::instance().longUnlock(kMediator, kColourS, kColourP), DXL_OK);
    EXPECT_TRUE(lockIsFree(kColourS, kColourP));
}

TEST_F(CALDataCommands, CountsBeyondTheRequestAreRefusedBeforeAnythingHappens)
{
    struct Case {
        const char* what;
        int32_t count;
        std::size_t present;
    };
    // Each case announces a count that the bytes present cannot meet: 10 against 9, -1 against 4,
    // and 2147483647 against 16. The last must be refused by comparison with what is there, not by
    // trying to allocate it.
    const Case cases[] = {
        {"one byte short", 10, 9},
        {"negative", -1, 4},
        {"huge", 0x7FFFFFFF, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes present = pattern(c.present, 1);
        vora::FlexByteArray whole;
        whole.writeString(kColourP);
        whole.writeString(kColourS);
        whole.writeInt(c.count);
        whole.writeBytes(present.data(), present.size());
        // Started once per case, so the check at the end of the loop covers both commands.
        startJournal();
        Reply r = decode(offer("FlexTWSetCALData", whole), false, false);
        EXPECT_CODE(vora::kErrorInvalidArgument, r.result);

        vora::FlexByteArray record;
        record.writeString(kColourP);
        record.writeString(kColourS);
        record.writeInt(1);
        // The flag asks for the lock, so a command that locked before checking the count could
        // leave it held; the last check of the test looks for that.
        record.writeBool(true);
        // A full 32-byte hash makes the command read the count from its proper place, leaving the
        // count as the only fault.
        const Bytes hash = pattern(32, 2);
        record.writeBytes(hash.data(), hash.size());
        record.writeInt(c.count);
        record.writeBytes(present.data(), present.size());
        r = decode(offer("FlexTWSetCALDatabyRecordIndex", record), true, false);
        EXPECT_CODE(vora::kErrorInvalidArgument, r.result);
        EXPECT_EQ(r.index, 1);
        EXPECT_TRUE(calls().empty());
    }
    EXPECT_TRUE(lockIsFree(kColourS, kColourP));
}

TEST_F(CALDataCommands, RequestEndingEarlyTouchesNothing)
{
    ASSERT_EQ(setCAL(kColourP, kColourS, pattern(20, 1), false).result, 0);
    // No count and no lock flag: nothing is written or read, no lock is touched.
    LockHolder other(kColourS, kColourP);
    // With the lock held elsewhere, a command that tried to take it would answer the lock's code
    // instead of the bad-argument code expected below.
    ASSERT_EQ(other.lockResult(), DXL_OK);
    vora::FlexByteArray a;
    a.writeString(kColourP);
    a.writeString(kColourS);
    // The missing count reads as 0, which could pass for an empty write; the short-read check is
    // what refuses it.
    Reply r = decode(offer("FlexTWSetCALData", a), false, false);
    EXPECT_CODE(vora::kErrorInvalidArgument, r.result);
    r = decode(offer("FlexTWGetCALData", a), false, true);
    EXPECT_CODE(vora::kErrorInvalidArgument, r.result);
    EXPECT_TRUE(r.bytes.empty());
    // No index: refused under the index it read, 0.
    r = decode(offer("FlexTWGetCALDatabyRecordIndex", a), true, true);
    // The final 0 is the index that a missing integer reads as.
    EXPECT_EQ(r.name, "ReturnFlexTWGetCALDatabyRecordIndex20000001RK1190");
    EXPECT_CODE(vora::kErrorInvalidArgument, r.result);
    EXPECT_EQ(r.index, 0);
    EXPECT_EQ(other.release(), DXL_OK);
    r = getCAL(kColourP, kColourS, false);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.bytes, pattern(20, 1)) << "the stored data is as it was";

    // Nothing at all: empty names, the unknown monitor's failure.
    r = decode(offer("FlexTWGetCALData", vora::FlexByteArray()), false, true);
    EXPECT_EQ(r.name, "ReturnFlexTWGetCALData");
    // Only the sign is checked, because the exact code is not part of what this test fixes.
    EXPECT_LT(r.result, 0);
    EXPECT_TRUE(r.bytes.empty());
}

TEST_F(CALDataCommands, ANumberedWriteOnASingleRecordMonitorLeavesTheWholeAreaData)
{
    const Bytes data = {1, 2, 3, 4, 5};
    for (const char* product : {kFullP, kBareP}) {
        SCOPED_TRACE(product);
        // Compares addresses, not text, which works because the loop variable is copied from these
        // same constants.
        const char* serial = product == kFullP ? kFullS : kBareS;
        ASSERT_EQ(setCAL(product, serial, data, false).result, 0);
        // Started after the whole-area write, so that its calls do not count against the numbered
        // write.
        startJournal();
        EXPECT_CODE(vora::kErrorInvalidArgument, setRecord(product, serial, 0, false, Bytes(32, 7), Bytes{9}).result);
        // The refusal has to come before the data call, or the single record would already be
        // overwritten.
        EXPECT_TRUE(callsOf("DxCtrlFSSetCalDataData").empty());
        const Reply back = getCAL(product, serial, false);
        EXPECT_EQ(back.result, 0);
        // The one-byte record must not have replaced the five bytes stored before.
        EXPECT_EQ(back.bytes, data);
    }
    // A monitor of numbered records still takes record 0.
    EXPECT_EQ(setRecord(kColourP, kColourS, 0, false, Bytes(32, 7), Bytes{9}).result, 0);
}
