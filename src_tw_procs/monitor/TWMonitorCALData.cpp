/*
 * Reads and writes calibration data kept in a monitor's fixed-size records, in two layouts. The
 * whole-area form uses record 0 and starts with a 16-bit length; the numbered form puts a 41-byte
 * header with a hash before the data. Both store numbers with the low byte first. Each public
 * function first asks the monitor for its record size and last index, checks its lengths against
 * them, and only then transfers data. Helpers throw on failure, and monitorCall turns that into
 * the returned code.
 */
#include "monitor/TWMonitorUtils.h"

#include <algorithm>
#include <cstring>

#include "monitor/MonitorCall.h"
#include "vora/ErrorCode.h"

namespace {

// Numbered records: kind, header length, data length, hash.
const unsigned kHeaderLength = 41;
// Header layout: kind at byte 0, header length at 1 and 2, data length at 3 to 6, hash at 8 to 39.
// Bytes 7 and 40 are written as 0, and data starts at 41.
const unsigned kHashOffset = 8;
const unsigned kHashLength = 32;
const unsigned kHeaderRead = 512;

// recordSize is in bytes; lastIndex is the highest valid record number, not a count, so 3 means
// records 0 to 3.
struct CalDataSize {
    unsigned recordSize = 0;
    unsigned lastIndex = 0;
};

CalDataSize calDataSize(const std::string& s, const std::string& p)
{
    CalDataSize size;
    dxCheckRead(DxCtrlFSGetCalDataSize(s.c_str(), p.c_str(), &size.recordSize, &size.lastIndex));
    return size;
}

// A numbered record's size, with the record number checked; a record that cannot
// hold the header is too small.
CalDataSize numberedRecord(const std::string& s, const std::string& p, int record)
{
    CalDataSize size = calDataSize(s, p);
    if (record < 0 || static_cast<unsigned>(record) > size.lastIndex)
        monitorFail(vora::kErrorInvalidArgument);
    // Also protects the readers: with at least 41 bytes in the record, readHeader always returns
    // enough for the length fields and the hash.
    if (size.recordSize < kHeaderLength)
        monitorFail(vora::kErrorTooSmall);
    return size;
}

// A monitor of a single record keeps the whole-area CAL data in it: a numbered record
// written there would destroy that data, so such a monitor takes no numbered writes.
bool holdsWholeArea(const CalDataSize& size) { return size.lastIndex == 0; }

std::vector<unsigned char> readRecord(const std::string& s, const std::string& p, int record, unsigned length)
{
    std::vector<unsigned char> buffer(length, 0);
    dxCheckRead(DxCtrlFSGetCalDataData(s.c_str(), p.c_str(), record, buffer.data(), length));
    return buffer;
}

// The first bytes of a numbered record: 512, or the whole record when it is smaller.
std::vector<unsigned char> readHeader(const std::string& s, const std::string& p, int record, unsigned recordSize)
{
    return readRecord(s, p, record, std::min(kHeaderRead, recordSize));
}

// For example, bytes 0x2C 0x01 give 44 + 256 = 300.
unsigned le16(const unsigned char* b) { return static_cast<unsigned>(b[0]) | (static_cast<unsigned>(b[1]) << 8); }

uint32_t le32(const unsigned char* b)
{
    // Each byte is widened to unsigned before shifting, since a top byte of 0x80 or more shifted
    // by 24 would not fit a signed int.
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}

} // namespace

// Fetches the whole-area data from record 0. An empty record counts as success and leaves out as
// the caller passed it, so a caller that reuses a vector must clear it first.
int TWMonitorGetCALData(const std::string& serial, const std::string& product, std::vector<unsigned char>& out)
{
    return monitorCall([&] {
        CalDataSize size = calDataSize(serial, product);
        // Two bytes are needed for the length field alone.
        if (size.recordSize < 2)
            monitorFail(vora::kErrorTooSmall);
        std::vector<unsigned char> record = readRecord(serial, product, 0, size.recordSize);
        // A length field of FF FF is taken as no data, so 65535 can never be read back as a
        // length.
        if (record[0] == 0xFF && record[1] == 0xFF)
            return 0;
        unsigned length = le16(record.data());
        if (length == 0)
            return 0;
        // A length the record cannot hold is refused, never copied past the record.
        if (length > size.recordSize - 2)
            monitorFail(vora::kErrorTooSmall);
        out.assign(record.begin() + 2, record.begin() + 2 + length);
        return 0;
    });
}

int TWMonitorSetCALData(const std::string& serial, const std::string& product, const std::vector<unsigned char>& data)
{
    return monitorCall([&] {
        CalDataSize size = calDataSize(serial, product);
        // The length field has 16 bits: longer data would wrap it.
        if (data.size() > 0xFFFF || static_cast<unsigned long long>(size.recordSize) < data.size() + 2)
            monitorFail(vora::kErrorTooSmall);
        // The whole record is written, with zeros after the data, so no bytes of a longer earlier
        // content remain.
        std::vector<unsigned char> record(size.recordSize, 0);
        // 300 bytes of data store 44 here and 1 in the next byte, which le16 reads back as 300.
        record[0] = static_cast<unsigned char>(data.size() % 256);
        record[1] = static_cast<unsigned char>(data.size() / 256 % 256);
        std::copy(data.begin(), data.end(), record.begin() + 2);
        return static_cast<int>(
            DxCtrlFSSetCalDataData(serial.c_str(), product.c_str(), 0, record.data(), size.recordSize));
    });
}

int TWMonitorGetCALDataHashbyRecordIndex(const std::string& serial, const std::string& product, int record,
                                         std::vector<unsigned char>& out)
{
    return monitorCall([&] {
        CalDataSize size = numberedRecord(serial, product, record);
        std::vector<unsigned char> head = readHeader(serial, product, record, size.recordSize);
        // A header length of FF FF or 0, or a kind other than 1, means the record holds no entry.
        // The caller gets the end-of-list code, so it can count upwards until that appears.
        if ((head[1] == 0xFF && head[2] == 0xFF) || (head[1] == 0 && head[2] == 0) || head[0] != 0x01)
            monitorFail(vora::kErrorEndOfList);
        out.assign(head.begin() + kHashOffset, head.begin() + kHashOffset + kHashLength);
        return 0;
    });
}

int TWMonitorGetCALDatabyRecordIndex(const std::string& serial, const std::string& product, int record,
                                     std::vector<unsigned char>& out)
{
    return monitorCall([&] {
        CalDataSize size = numberedRecord(serial, product, record);
        std::vector<unsigned char> head = readHeader(serial, product, record, size.recordSize);
        // The stored header length decides where the data begins, not kHeaderLength, and unlike
        // the hash reader this one does not look at the kind byte.
        unsigned headerLength = le16(head.data() + 1);
        if ((head[1] == 0xFF && head[2] == 0xFF) || headerLength == 0)
            monitorFail(vora::kErrorEndOfList);
        uint32_t dataLength = le32(head.data() + 3);
        // Header and data must lie inside the record: the monitor delivers no more.
        unsigned long long total = static_cast<unsigned long long>(headerLength) + dataLength;
        // The sum is kept in 64 bits: in 32 bits, a header of 41 plus a data length of 0xFFFFFFFF
        // would wrap to 40 and pass this check.
        if (total > size.recordSize)
            monitorFail(vora::kErrorTooSmall);
        // Reads again from the start of the record, because the first read stopped at 512 bytes
        // and may not cover the data.
        std::vector<unsigned char> whole = readRecord(serial, product, record, static_cast<unsigned>(total));
        out.assign(whole.begin() + headerLength, whole.end());
        return 0;
    });
}

int TWMonitorSetCALDatabyRecordIndex(const std::string& serial, const std::string& product, int record,
                                     const std::vector<unsigned char>& hash, const std::vector<unsigned char>& data)
{
    return monitorCall([&] {
        CalDataSize size = numberedRecord(serial, product, record);
        // A longer hash is accepted, but only its first 32 bytes are stored.
        if (hash.size() < kHashLength)
            monitorFail(vora::kErrorInvalidArgument);
        // A record of 4096 bytes therefore takes at most 4055 bytes of data.
        if (static_cast<unsigned long long>(size.recordSize) < data.size() + kHeaderLength)
            monitorFail(vora::kErrorTooSmall);
        if (holdsWholeArea(size))
            monitorFail(vora::kErrorInvalidArgument);
        // Only header and data are sent, not the full record; readers rely on the stored lengths
        // to know where the data ends.
        std::vector<unsigned char> bytes(kHeaderLength + data.size(), 0);
        uint32_t n = static_cast<uint32_t>(data.size());
        bytes[0] = 0x01;
        bytes[1] = static_cast<unsigned char>(kHeaderLength & 0xFF);
        bytes[2] = static_cast<unsigned char>(kHeaderLength >> 8);
        // Low byte first, as le32 expects: 300 becomes 2C 01 00 00.
        for (int i = 0; i < 4; ++i)
            bytes[3 + i] = static_cast<unsigned char>(n >> (8 * i));
        std::copy(hash.begin(), hash.begin() + kHashLength, bytes.begin() + kHashOffset);
        std::copy(data.begin(), data.end(), bytes.begin() + kHeaderLength);
        return static_cast<int>(DxCtrlFSSetCalDataData(serial.c_str(), product.c_str(), record, bytes.data(),
                                                       static_cast<unsigned>(bytes.size())));
    });
}
