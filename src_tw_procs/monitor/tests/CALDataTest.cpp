// CAL data records in the monitor: record 0, numbered records, sizes, hashes, and records that do not fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxc/DxCtrl.h"
#include "monitor/TWMonitorUtils.h"
#include "monitor/tests/MonitorWorld.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace {

typedef std::vector<unsigned char> Bytes;

Bytes pattern(std::size_t n, unsigned char seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(seed + i * 7);
    return b;
}

} // namespace

class CALData : public MonitorWorld {
protected:
    // Writes raw bytes at the start of a record, as a monitor or another program may have left them.
    void writeRaw(const char* serial, const char* product, int record, const Bytes& bytes)
    {
        ASSERT_EQ(DxCtrlFSSetCalDataData(serial, product, record, bytes.data(), static_cast<unsigned>(bytes.size())),
                  DXC_OK);
    }
    Bytes readRaw(const char* serial, const char* product, int record, unsigned length)
    {
        Bytes b(length);
        EXPECT_EQ(DxCtrlFSGetCalDataData(serial, product, record, b.data(), length), DXC_OK);
        return b;
    }
};

TEST_F(CALData, RecordZeroNeedsRoomForTheLengthAndRoundTrips)
{
    Bytes data = pattern(100, 3);
    // Records of 100 bytes cannot hold 100 bytes and their length.
    startJournal();
    EXPECT_CODE(vora::kErrorTooSmall, TWMonitorSetCALData(kBareS, kBareP, data));
    EXPECT_TRUE(callsOf("DxCtrlFSSetCalDataData").empty());

    // Records of 102 bytes can.
    startJournal();
    ASSERT_EQ(TWMonitorSetCALData(kFlatS, kFlatP, data), 0);
    EXPECT_EQ(callsOf("DxCtrlFSSetCalDataData"), std::vector<std::string>{"30000001 RK112 0 102\t0x00000000"});
    Bytes raw = readRaw(kFlatS, kFlatP, 0, 102);
    EXPECT_EQ(raw[0], 100);
    EXPECT_EQ(raw[1], 0);
    Bytes back;
    ASSERT_EQ(TWMonitorGetCALData(kFlatS, kFlatP, back), 0);
    EXPECT_EQ(back, data);

    // A longer record: little-endian length, zeros after the data up to the record size.
    Bytes big = pattern(300, 1);
    ASSERT_EQ(TWMonitorSetCALData(kFullS, kFullP, big), 0);
    raw = readRaw(kFullS, kFullP, 0, 4096);
    EXPECT_EQ(raw[0], 300 % 256);
    EXPECT_EQ(raw[1], 1);
    EXPECT_EQ(raw[302], 0);
    EXPECT_EQ(raw[4095], 0);
    ASSERT_EQ(TWMonitorGetCALData(kFullS, kFullP, back), 0);
    EXPECT_EQ(back, big);

    // Shorter data replaces longer data whole.
    ASSERT_EQ(TWMonitorSetCALData(kFullS, kFullP, Bytes{1, 2, 3}), 0);
    ASSERT_EQ(TWMonitorGetCALData(kFullS, kFullP, back), 0);
    EXPECT_EQ(back, (Bytes{1, 2, 3}));
}

TEST_F(CALData, EmptyRecordZeroLeavesTheOutputAlone)
{
    Bytes out = {9, 9};
    // Erased: both length bytes 0xFF.
    ASSERT_EQ(TWMonitorGetCALData(kFullS, kFullP, out), 0);
    EXPECT_EQ(out, (Bytes{9, 9}));
    // Written with no data: length 0.
    ASSERT_EQ(TWMonitorSetCALData(kFullS, kFullP, Bytes{}), 0);
    ASSERT_EQ(TWMonitorGetCALData(kFullS, kFullP, out), 0);
    EXPECT_EQ(out, (Bytes{9, 9}));
}

TEST_F(CALData, RecordZeroThatDoesNotFitIsRefused)
{
    // A length the record cannot hold: refused, nothing copied.
    struct Case {
        const char* what;
        Bytes head;
    } cases[] = {
        {"one byte over", {101, 0}},
        {"far over", {0xFE, 0xFF}},
    };
    for (const Case& c : cases) {
        writeRaw(kFlatS, kFlatP, 0, c.head);
        Bytes out = {7};
        EXPECT_CODE(vora::kErrorTooSmall, TWMonitorGetCALData(kFlatS, kFlatP, out)) << c.what;
        EXPECT_EQ(out, Bytes{7}) << c.what;
    }
    // Exactly the room there is.
    writeRaw(kFlatS, kFlatP, 0, {100, 0});
    Bytes out;
    EXPECT_EQ(TWMonitorGetCALData(kFlatS, kFlatP, out), 0);
    EXPECT_EQ(out.size(), 100u);

    // More than the 16-bit length can tell, whatever the record size.
    startJournal();
    EXPECT_CODE(vora::kErrorTooSmall, TWMonitorSetCALData(kFullS, kFullP, Bytes(65536 + 3, 1)));
    EXPECT_CODE(vora::kErrorTooSmall, TWMonitorSetCALData(kFullS, kFullP, Bytes(4095, 1)));
    EXPECT_TRUE(callsOf("DxCtrlFSSetCalDataData").empty());
    EXPECT_EQ(TWMonitorSetCALData(kFullS, kFullP, Bytes(4094, 1)), 0);
}

TEST_F(CALData, NumberedRecordRoundTripsWithItsHash)
{
    Bytes hash = pattern(32, 100);
    Bytes data = pattern(10, 5);
    startJournal();
    ASSERT_EQ(TWMonitorSetCALDatabyRecordIndex(kColourS, kColourP, 10, hash, data), 0);
    EXPECT_EQ(callsOf("DxCtrlFSSetCalDataData"), std::vector<std::string>{"20000001 RK119 10 51\t0x00000000"});

    Bytes raw = readRaw(kColourS, kColourP, 10, 51);
    EXPECT_EQ(raw[0], 0x01);
    EXPECT_EQ(raw[1], 41);
    EXPECT_EQ(raw[2], 0);
    EXPECT_EQ(raw[3], 10);
    EXPECT_EQ(raw[6], 0);
    EXPECT_EQ(raw[7], 0);
    EXPECT_EQ(Bytes(raw.begin() + 8, raw.begin() + 40), hash);
    EXPECT_EQ(raw[40], 0);

    Bytes back, backHash;
    ASSERT_EQ(TWMonitorGetCALDatabyRecordIndex(kColourS, kColourP, 10, back), 0);
    EXPECT_EQ(back, data);
    ASSERT_EQ(TWMonitorGetCALDataHashbyRecordIndex(kColourS, kColourP, 10, backHash), 0);
    EXPECT_EQ(backHash, hash);

    // Only the first 32 bytes of a longer hash are kept.
    Bytes longHash = pattern(40, 1);
    ASSERT_EQ(TWMonitorSetCALDatabyRecordIndex(kColourS, kColourP, 3, longHash, data), 0);
    ASSERT_EQ(TWMonitorGetCALDataHashbyRecordIndex(kColourS, kColourP, 3, backHash), 0);
    EXPECT_EQ(backHash, Bytes(longHash.begin(), longHash.begin() + 32));

    // The data starts where the record's header length says.
    Bytes custom = {0x01, 45, 0, 3, 0, 0, 0, 0};
    custom.resize(45, 0);
    custom.push_back(0xA1);
    custom.push_back(0xA2);
    custom.push_back(0xA3);
    writeRaw(kColourS, kColourP, 4, custom);
    ASSERT_EQ(TWMonitorGetCALDatabyRecordIndex(kColourS, kColourP, 4, back), 0);
    EXPECT_EQ(back, (Bytes{0xA1, 0xA2, 0xA3}));
}

TEST_F(CALData, NumberedRecordsRefuseNumbersSizesAndEmptyRecords)
{
    Bytes hash(32, 1), out = {5};
    // Record numbers 0 to the highest index only.
    for (int record : {-1, 11, 1000}) {
        EXPECT_CODE(vora::kErrorInvalidArgument,
                    TWMonitorSetCALDatabyRecordIndex(kColourS, kColourP, record, hash, Bytes{1}));
        EXPECT_CODE(vora::kErrorInvalidArgument, TWMonitorGetCALDatabyRecordIndex(kColourS, kColourP, record, out));
        EXPECT_CODE(vora::kErrorInvalidArgument, TWMonitorGetCALDataHashbyRecordIndex(kColourS, kColourP, record, out));
    }
    // Data and header must fit the record; the hash must have its 32 bytes.
    EXPECT_CODE(vora::kErrorTooSmall,
                TWMonitorSetCALDatabyRecordIndex(kColourS, kColourP, 0, hash, Bytes(1024 - 40, 1)));
    EXPECT_EQ(TWMonitorSetCALDatabyRecordIndex(kColourS, kColourP, 0, hash, Bytes(1024 - 41, 1)), 0);
    EXPECT_CODE(vora::kErrorInvalidArgument,
                TWMonitorSetCALDatabyRecordIndex(kColourS, kColourP, 1, Bytes(31, 1), Bytes{1}));

    // Erased records have no data block.
    EXPECT_CODE(vora::kErrorEndOfList, TWMonitorGetCALDatabyRecordIndex(kColourS, kColourP, 5, out));
    EXPECT_CODE(vora::kErrorEndOfList, TWMonitorGetCALDataHashbyRecordIndex(kColourS, kColourP, 5, out));
    EXPECT_EQ(out, Bytes{5});

    writeRaw(kColourS, kColourP, 6, {0x01, 0, 0, 1, 0, 0, 0});
    EXPECT_CODE(vora::kErrorEndOfList, TWMonitorGetCALDatabyRecordIndex(kColourS, kColourP, 6, out));
    EXPECT_CODE(vora::kErrorEndOfList, TWMonitorGetCALDataHashbyRecordIndex(kColourS, kColourP, 6, out));
    // A record of another kind has no hash, though its data can be read.
    Bytes other = {0x02, 41, 0, 1, 0, 0, 0};
    other.resize(41, 0);
    other.push_back(0x77);
    writeRaw(kColourS, kColourP, 7, other);
    EXPECT_CODE(vora::kErrorEndOfList, TWMonitorGetCALDataHashbyRecordIndex(kColourS, kColourP, 7, out));
    EXPECT_EQ(TWMonitorGetCALDatabyRecordIndex(kColourS, kColourP, 7, out), 0);
    EXPECT_EQ(out, Bytes{0x77});
}

TEST_F(CALData, NumberedRecordThatDoesNotFitIsRefusedNotCopied)
{
    // Header and data lengths the record cannot hold, as a damaged record may carry them.
    struct Case {
        const char* what;
        Bytes head;
    } cases[] = {
        {"data to near the end", {0x01, 41, 0, 0xB8, 0x03, 0, 0}},   // 41 + 952 = 993 fits
        {"data one past the end", {0x01, 41, 0, 0xDC, 0x03, 0, 0}},  // 41 + 988 = 1029
        {"huge data length", {0x01, 41, 0, 0xFF, 0xFF, 0xFF, 0xFF}}, // would wrap in 32 bits
        {"header past the end", {0x01, 0x00, 0x08, 1, 0, 0, 0}},     // header length 2048
    };
    Bytes out = {5};
    writeRaw(kColourS, kColourP, 2, cases[0].head);
    EXPECT_EQ(TWMonitorGetCALDatabyRecordIndex(kColourS, kColourP, 2, out), 0) << cases[0].what;
    EXPECT_EQ(out.size(), 952u);
    for (std::size_t i = 1; i < sizeof cases / sizeof cases[0]; ++i) {
        out = {5};
        writeRaw(kColourS, kColourP, 2, cases[i].head);
        startJournal();
        EXPECT_CODE(vora::kErrorTooSmall, TWMonitorGetCALDatabyRecordIndex(kColourS, kColourP, 2, out))
            << cases[i].what;
        EXPECT_EQ(out, Bytes{5}) << cases[i].what;
        // Only the header was read.
        EXPECT_EQ(callsOf("DxCtrlFSGetCalDataData").size(), 1u) << cases[i].what;
    }

    // A small record holds the header and what is left of it; on a monitor of one record even a
    // numbered write that fits is refused, since that record holds the whole area.
    EXPECT_CODE(vora::kErrorTooSmall, TWMonitorSetCALDatabyRecordIndex(kBareS, kBareP, 0, Bytes(32, 0), Bytes(60, 1)));
    ASSERT_EQ(TWMonitorSetCALData(kBareS, kBareP, Bytes{1, 2, 3}), 0);
    startJournal();
    EXPECT_CODE(vora::kErrorInvalidArgument,
                TWMonitorSetCALDatabyRecordIndex(kBareS, kBareP, 0, Bytes(32, 0), Bytes(59, 1)));
    EXPECT_TRUE(callsOf("DxCtrlFSSetCalDataData").empty());
    ASSERT_EQ(TWMonitorGetCALData(kBareS, kBareP, out), 0);
    EXPECT_EQ(out, (Bytes{1, 2, 3}));
}

TEST_F(CALData, LibraryFailuresEndTheCallWithTheirCode)
{
    Bytes out = {1};
    world_->addFault({"DxCtrlFSGetCalDataSize", 1, DXC_E_FAILURE});
    EXPECT_CODE(vora::kErrorGeneral, TWMonitorGetCALData(kFullS, kFullP, out));
    // A monitor without CAL data.
    EXPECT_CODE(vora::kErrorGeneral, TWMonitorSetCALData("99999999", kFullP, Bytes{1}));

    // The final write's result comes back unchanged.
    world_->clearFaults();
    world_->addFault({"DxCtrlFSSetCalDataData", 1, DXC_E_TIMEOUT});
    EXPECT_CODE(vora::kErrorTimeout, TWMonitorSetCALData(kFullS, kFullP, Bytes{1}));
    world_->clearFaults();
    world_->addFault({"DxCtrlFSSetCalDataData", 1, DXC_E_NO_DATA});
    EXPECT_CODE(vora::kErrorNoData, TWMonitorSetCALDatabyRecordIndex(kColourS, kColourP, 0, Bytes(32, 0), Bytes{1}));
    EXPECT_EQ(out, Bytes{1});
}
