// The CAL-data members of MonitorControl: one compressed block, or 11 records with their files.
#include <algorithm>
#include <cstdint>

#include <Poco/Exception.h>

#include "device/CalDataRecords.h"
#include "device/DeviceResultCodes.h"
#include "device/DxErrorException.h"
#include "device/MonitorControl.h"
#include "device/ResultCheck.h"
#include "utils/SHA256.h"
#include "utils/ZlibText.h"

namespace tw::rizazoru::device {
namespace {

// Stored low byte first, the length counts these two bytes as well as the data after them.
constexpr unsigned kLengthBytes = 2;
// Two length bytes and at least one byte of data; the check against it also makes reading
// record[0] and record[1] valid.
constexpr unsigned kMinimumRecordSize = 3;
constexpr unsigned kKeyLockForCalData = 2;

// The whole record as read, prefix included, so the data runs from offset kLengthBytes up to
// offset length. That range may be used only when holdsData is true.
struct Block {
    std::vector<unsigned char> record;
    unsigned length = 0; // L
    bool holdsData = false;
};

// Reads record 0 of a single-record monitor: 0 (or the time-out) with the block, else the failing code.
int readBlock(const char* s, const char* p, Block& block)
{
    unsigned size = 0, highest = 0;
    const int sizeCode = DxCtrlFSGetCalDataSize(s, p, &size, &highest);
    if (IsDeviceFailure(sizeCode))
        return sizeCode;
    if (size < kMinimumRecordSize)
        return kDeviceFailure;
    block.record.assign(size, 0);
    const int code = DxCtrlFSGetCalDataData(s, p, 0, block.record.data(), size);
    if (IsDeviceFailure(code))
        return code;
    // FF FF would decode to 65535, which a record larger than that would accept as a length, so
    // this pattern is ruled out separately.
    const bool erased = block.record[0] == 0xFF && block.record[1] == 0xFF;
    block.length = block.record[0] | static_cast<unsigned>(block.record[1]) << 8;
    // With a size of 1024, the bytes 05 00 give length 5, hence three data bytes at offsets 2 to
    // 4. A length of 2 means a prefix without data, and one at or past the record size cannot be
    // right; both leave holdsData false while the call still succeeds.
    block.holdsData = !erased && block.length >= kMinimumRecordSize && block.length < size;
    return code;
}

// SHA256::get writes through a bare pointer, so the vector must have its full length beforehand. A
// vector also compares directly with the hash read from the monitor.
std::vector<unsigned char> digestOf(const std::string& text)
{
    std::vector<unsigned char> digest(tw::netagent::SHA256::kDigestLength);
    tw::netagent::SHA256::get(digest.data(), text.data(), text.size());
    return digest;
}

} // namespace

int MonitorControl::getCALData(std::vector<unsigned char>& data)
{
    Block block;
    const int code = readBlock(s(), p(), block);
    if (IsDeviceFailure(code))
        return code;
    // Cleared only once the read has succeeded: a failure leaves the caller's bytes alone, while
    // success with an empty vector means that the monitor holds no block.
    data.clear();
    if (block.holdsData)
        data.assign(block.record.begin() + kLengthBytes, block.record.begin() + block.length);
    return code;
}

int MonitorControl::setCALData(const std::vector<unsigned char>& data)
{
    unsigned size = 0, highest = 0;
    const int sizeCode = DxCtrlFSGetCalDataSize(s(), p(), &size, &highest);
    if (IsDeviceFailure(sizeCode))
        return sizeCode;
    if (size < kMinimumRecordSize)
        return kDeviceFailure;
    // For 300 bytes of data this is 302, or 0x012E, stored as 2E 01. Empty data gives 2, which
    // readBlock reports as holding nothing.
    const std::size_t length = data.size() + kLengthBytes;
    // The prefix has only 16 bits, and the length must stay below the record size because
    // readBlock accepts nothing else.
    if (length > 0xFFFF || length >= size)
        return kDeviceFailure;
    // The full record is written, zero-filled behind the data, so nothing of a longer earlier
    // block remains.
    std::vector<unsigned char> record(size, 0);
    record[0] = static_cast<unsigned char>(length & 0xFF);
    record[1] = static_cast<unsigned char>(length >> 8);
    std::copy(data.begin(), data.end(), record.begin() + kLengthBytes);
    return DxCtrlFSSetCalDataData(s(), p(), 0, record.data(), size);
}

int MonitorControl::getCALDataString(std::string& xml)
{
    if (!SupportsMultiRecord(product_)) {
        Block block;
        const int code = readBlock(s(), p(), block);
        // A record without data returns the success code and leaves xml as the caller passed it.
        if (IsDeviceFailure(code) || !block.holdsData)
            return code;
        // The stream ends by itself: blocks whose length counts the two length bytes and blocks
        // whose length does not both read.
        try {
            xml = tw::netagent::InflateText(block.record.data() + kLengthBytes, block.record.size() - kLengthBytes);
        } catch (const Poco::Exception&) {
            xml.clear();
            return kDeviceFailure;
        }
        return code;
    }
    try {
        std::vector<std::string> records(static_cast<std::size_t>(GetRecordCount()));
        for (int i = 0; i < GetRecordCount(); ++i) {
            std::vector<unsigned char> monitorHash, fileHash;
            TW_DX_CHECK(GetCALDataHashByRecordIndexFromMonitor(serial_, product_, i, monitorHash));
            std::string text;
            // The file spares reading the full record from the monitor, but counts only while its
            // hash equals the monitor's. If the file cannot be read or differs, the record comes
            // from the monitor.
            if (GetCALDataHashByRecordIndexFromExternalFile(serial_, product_, i, fileHash) &&
                fileHash == monitorHash &&
                GetCALDataXMLStringByRecordIndexFromExternalFile(serial_, product_, i, text)) {
                records[static_cast<std::size_t>(i)] = text;
                continue;
            }
            TW_DX_CHECK(GetCALDataXMLStringByRecordIndexFromMonitor(serial_, product_, i, text));
            records[static_cast<std::size_t>(i)] = text;
        }
        // Reached only with every record in place, each at its own index; one failed record fails
        // the whole call with an empty text.
        xml = CreateCALDataXMLStringByRecordsXMLString(records, static_cast<unsigned>(GetRecordCount()));
    } catch (const std::exception&) {
        xml.clear();
        return kDeviceFailure;
    }
    return kDeviceOk;
}

int MonitorControl::setCALDataString(const std::string& xml)
{
    DxCtrlKeyLockState oldState = 0;
    try {
        TW_DX_CHECK(DxCtrlGetKeyLockState(s(), p(), &oldState));
    } catch (const tw::netagent::DxErrorException&) {
        // Without the old state it could not be put back: nothing is locked or written.
        return kDeviceFailure;
    }
    int result = kDeviceOk;
    try {
        // Inside the try block, so that a failure here also reaches the restoring call at the end.
        TW_DX_CHECK(DxCtrlSetKeyLockState(s(), p(), kKeyLockForCalData));
        if (SupportsMultiRecord(product_)) {
            for (int i = 0; i < GetRecordCount(); ++i) {
                const std::string text = CreateRecordsXMLStringByCALDataXMLString(xml, static_cast<unsigned>(i));
                const std::vector<unsigned char> digest = digestOf(text);
                std::vector<unsigned char> monitorHash;
                TW_DX_CHECK(GetCALDataHashByRecordIndexFromMonitor(serial_, product_, i, monitorHash));
                TW_DX_CHECK(SaveCALDataToExternalFile(serial_, product_, i, digest, text));
                // The file is saved for each record, the monitor written only where its hash
                // differs: if one record of the XML changed, one is written to the monitor.
                // Records written before a later failure stay written.
                if (monitorHash != digest)
                    TW_DX_CHECK(SaveCALDataToMonitor(serial_, product_, i, digest, text));
            }
        } else {
            result = setCALData(tw::netagent::DeflateText(xml));
        }
    } catch (const std::exception&) {
        result = kDeviceFailure;
    }
    // Reached after success and failure alike. Its own result is dropped, so the caller gets the
    // outcome of the write.
    DxCtrlSetKeyLockState(s(), p(), oldState);
    return result;
}

} // namespace tw::rizazoru::device
