/*
 * Splits CAL-data XML into a base record and up to ten mode records, joins them again, and moves
 * single records to and from the monitor or a file. Both stores put a 41-byte header before a
 * compressed payload. In the monitor the header is little-endian and the payload is deflated XML;
 * in a file the header is big-endian and the payload is the deflated hex text of the enciphered
 * XML. The caller supplies the digest on saving, and reading a file's XML checks it. Monitor
 * helpers raise DxErrorException, which the public functions turn into return codes.
 */
#include "device/CalDataRecords.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/DOMWriter.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/NamedNodeMap.h>
#include <Poco/DOM/NodeList.h>
#include <Poco/Exception.h>
#include <Poco/NumberParser.h>
#include <Poco/SAX/XMLReader.h>
#include <Poco/String.h>
#include <Poco/XML/XMLException.h>

#include "device/CalDataLocations.h"
#include "device/DeviceResultCodes.h"
#include "device/DxErrorException.h"
#include "device/ResultCheck.h"
#include "dxc/DxCtrl.h"
#include "tempfile/WholeFile.h"
#include "twbase/FileNameRules.h"
#include "utils/InstallationKey.h"
#include "utils/RecordCipher.h"
#include "utils/SHA256.h"
#include "utils/ZlibText.h"

namespace tw::rizazoru::device {
namespace {

using Poco::XML::Document;
using Poco::XML::Element;
using Poco::XML::Node;

// Byte 0 is the format, 1 to 2 the header length, 3 to 6 the payload length, 8 to 39 the digest;
// bytes 7 and 40 stay zero. That makes 1 + 2 + 4 + 1 + 32 + 1 = 41.
constexpr unsigned kHeaderLength = 41;
// An upper limit for the first read of a record; it covers the whole header, and a smaller record
// is read only to its own size.
constexpr unsigned kHeadRead = 512;
constexpr std::size_t kDigestLength = tw::netagent::SHA256::kDigestLength;
// Records 1 to 10 hold one colour mode each; record 0 holds the rest of the document, which makes
// 11 records.
constexpr unsigned kModeRecords = 10;
// Far above any record's payload; a file that claims more is damaged.
constexpr std::uint32_t kMaxPayload = 64u * 1024u * 1024u;

const char* const kSettingsPath = "/MonitorInfo/MonitorConfiguration/ColorModeSettings";
const char* const kResultsPath = "/MonitorInfo/CalibrationModeResult";

// ---- Record headers --------------------------------------------------------------------------------

std::vector<unsigned char> header(std::uint32_t payload, const std::vector<unsigned char>& hash, bool bigEndian)
{
    // The copy below has room for exactly 32 bytes at offset 8 plus one spare byte, so a longer
    // digest would run past the header.
    if (hash.size() != kDigestLength)
        throw Poco::InvalidArgumentException("a record digest has 32 bytes");
    std::vector<unsigned char> bytes(kHeaderLength, 0);
    bytes[0] = 1;
    const std::uint16_t h = kHeaderLength;
    // The length 41 is 0x0029: big-endian stores 00 29, little-endian 29 00.
    for (int i = 0; i < 2; ++i)
        bytes[1 + i] = static_cast<unsigned char>(h >> (8 * (bigEndian ? 1 - i : i)));
    for (int i = 0; i < 4; ++i)
        bytes[3 + i] = static_cast<unsigned char>(payload >> (8 * (bigEndian ? 3 - i : i)));
    std::copy(hash.begin(), hash.end(), bytes.begin() + 8);
    return bytes;
}

// The inverse of the loops in header, for a width of up to 4 bytes. The bytes 00 00 01 00 read as
// 256 when big-endian and as 65536 when little-endian.
std::uint32_t number(const unsigned char* bytes, int width, bool bigEndian)
{
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= static_cast<std::uint32_t>(bytes[i]) << (8 * (bigEndian ? width - 1 - i : i));
    return value;
}

// A length of FF FF or 00 00 marks a record that holds nothing. Both patterns read the same in
// either byte order, so the test works on raw bytes; 29 00 counts as set because only one of its
// bytes is zero.
bool headerLengthSet(const std::vector<unsigned char>& head)
{
    const bool erased = head[1] == 0xFF && head[2] == 0xFF;
    const bool zero = head[1] == 0 && head[2] == 0;
    return !erased && !zero;
}

// ---- Records in the monitor --------------------------------------------------------------------------

// The record size, after the index is checked against the highest record number.
unsigned checkedRecordSize(const std::string& serial, const std::string& product, int index)
{
    unsigned size = 0, highest = 0;
    TW_DX_CHECK(DxCtrlFSGetCalDataSize(serial.c_str(), product.c_str(), &size, &highest));
    // The highest number is itself a valid index: when it is 10, index 10 passes and 11 is
    // refused.
    if (index < 0 || static_cast<unsigned>(index) > highest)
        TW_DX_CHECK(kDeviceOutOfRange);
    // Callers index into the header without a further length check, so a record too small to hold
    // one must stop here.
    if (size < kHeaderLength)
        TW_DX_CHECK(kDeviceFailure);
    return size;
}

std::vector<unsigned char> readRecord(const std::string& serial, const std::string& product, int index, unsigned length)
{
    std::vector<unsigned char> bytes(length, 0);
    TW_DX_CHECK(DxCtrlFSGetCalDataData(serial.c_str(), product.c_str(), index, bytes.data(), length));
    return bytes;
}

std::vector<unsigned char> readHead(const std::string& serial, const std::string& product, int index)
{
    // The size check comes first, so the result has at least 41 bytes: a 300-byte record gives 300
    // bytes, a 4096-byte record gives 512.
    const unsigned size = checkedRecordSize(serial, product, index);
    return readRecord(serial, product, index, std::min(kHeadRead, size));
}

// ---- Record files -------------------------------------------------------------------------------------

// The whole file when it has the record layout: format 1, header 41 and exactly 41 + N bytes.
bool readRecordFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    if (path.empty())
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<unsigned char> head(kHeaderLength, 0);
    if (!in.read(reinterpret_cast<char*>(head.data()), kHeaderLength))
        return false;
    const std::uint32_t payload = number(&head[3], 4, true);
    // The claimed payload is limited before any buffer is sized from it, so a damaged length
    // cannot cause a huge allocation.
    if (head[0] != 1 || number(&head[1], 2, true) != kHeaderLength || payload == 0 || payload > kMaxPayload)
        return false;
    in.seekg(0, std::ios::end);
    // A payload of 100 needs a file of exactly 141 bytes, so both truncated files and files with
    // trailing data are refused. The sum is made in 64 bits, and a failed tellg also ends as a
    // mismatch.
    if (static_cast<std::uint64_t>(in.tellg()) != kHeaderLength + static_cast<std::uint64_t>(payload))
        return false;
    in.seekg(kHeaderLength);
    // From here on the output is changed, even if the last read then fails, so callers use it only
    // after a true result.
    bytes = head;
    bytes.resize(kHeaderLength + payload);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data() + kHeaderLength), payload));
}

// Writing and reading a record file both fetch the key here, from the same data folder; a file can
// be deciphered only while that key stays the same.
std::string recordKey() { return tw::netagent::InstallationKey::get(AgentDataFolder()); }

// Replaces the file whole, owner-only, so a failed or killed write leaves the old file.
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    if (!twqz::WholeFile::replace(path, bytes.data(), bytes.size(), S_IRUSR | S_IWUSR))
        throw Poco::WriteFileException("cannot write the record file", path);
}

// ---- Records of a MonitorInfo document ---------------------------------------------------------------

Poco::AutoPtr<Document> parse(const std::string& xml)
{
    Poco::XML::DOMParser parser;
    // With external entities off, a document cannot make the parser load other resources.
    parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_GENERAL_ENTITIES, false);
    parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_PARAMETER_ENTITIES, false);
    return parser.parseString(xml);
}

std::string serialise(const Node* node)
{
    std::ostringstream out;
    Poco::XML::DOMWriter().writeNode(out, node);
    return out.str();
}

// The element belongs to the document, so the caller must keep the document alive while using it.
// A missing path raises an exception here, which spares callers a null check.
Element* container(Document* document, const std::string& path)
{
    Element* element = dynamic_cast<Element*>(document->getNodeByPath(path));
    if (!element)
        throw Poco::XML::XMLException("no element " + path);
    return element;
}

// Looks at direct children only, so an element of the same name deeper down is not counted.
// Document order is kept, and record numbers depend on it.
std::vector<Element*> childElements(const Element* parent, const std::string& name)
{
    std::vector<Element*> children;
    for (Node* child = parent->firstChild(); child; child = child->nextSibling())
        if (child->nodeType() == Node::ELEMENT_NODE && child->nodeName() == name)
            children.push_back(static_cast<Element*>(child));
    return children;
}

// Gives -1 both when there is no Index child and when its text is not an integer; surrounding
// blanks are allowed.
int indexOf(const Element* mode)
{
    const std::vector<Element*> index = childElements(mode, "Index");
    int value = -1;
    if (index.empty() || !Poco::NumberParser::tryParse(Poco::trim(index.front()->innerText()), value))
        return -1;
    return value;
}

void appendCopy(Document* document, Element* parent, const Node* node)
{
    // A DOM node cannot be put into another document directly, so a deep copy is made for the
    // target. The AutoPtr releases the reference from importNode, while the parent keeps its own.
    // The source node is not changed despite the const_cast.
    Poco::AutoPtr<Node> copy = document->importNode(const_cast<Node*>(node), true);
    parent->appendChild(copy);
}

const std::string& requiredAttribute(const Element* element, const std::string& name)
{
    // getAttribute gives an empty string for a missing attribute, so absence has to be tested
    // separately.
    if (!element->hasAttribute(name))
        throw Poco::XML::XMLException("no attribute " + name + " on " + element->nodeName());
    return element->getAttribute(name);
}

} // namespace

bool SupportsMultiRecord(const std::string& product)
{
    return product == "RK119" || product == "RK120" || product == "RK116";
}

bool Supports10bitLut(const std::string& product) { return SupportsMultiRecord(product); }

bool SupportsHDR(const std::string& product) { return SupportsMultiRecord(product); }

int GetRecordCount() { return kModeRecords + 1; }

std::string CreateExternalFilePath(const std::string& serial, const std::string& product, int index)
{
    // Product RK119, serial 123 and index 4 give the name "RK119123Adjustmentdata4". On an empty
    // path the readers return false and SaveCALDataToExternalFile raises an exception.
    const std::string folder = AdjustmentDataPath();
    const std::string name = product + serial + "Adjustmentdata" + std::to_string(index);
    // The identity comes from the monitor: it must not lead out of the folder.
    if (folder.empty() || index < 0 || !twbase::IsSingleFileName(name))
        return std::string();
    return folder + "/" + name;
}

int GetCALDataHashByRecordIndexFromMonitor(const std::string& serial, const std::string& product, int index,
                                           std::vector<unsigned char>& hash)
{
    try {
        const std::vector<unsigned char> head = readHead(serial, product, index);
        // An unset record still returns kDeviceOk, so a caller that must tell it from a filled one
        // has to clear hash beforehand.
        if (head[0] == 1 && headerLengthSet(head))
            hash.assign(head.begin() + 8, head.begin() + 8 + kDigestLength);
    } catch (const tw::netagent::DxErrorException& e) {
        return e.code();
    }
    return kDeviceOk;
}

bool GetCALDataHashByRecordIndexFromExternalFile(const std::string& serial, const std::string& product, int index,
                                                 std::vector<unsigned char>& hash)
{
    std::vector<unsigned char> bytes;
    if (!readRecordFile(CreateExternalFilePath(serial, product, index), bytes))
        return false;
    // This is the digest as stored, not compared with the payload; a file can pass here and still
    // be refused when its XML is read.
    hash.assign(bytes.begin() + 8, bytes.begin() + 8 + kDigestLength);
    return true;
}

int GetCALDataXMLStringByRecordIndexFromMonitor(const std::string& serial, const std::string& product, int index,
                                                std::string& xml)
{
    try {
        // Reads twice: first the head to learn the payload length, then exactly header plus
        // payload. A payload of 1000 bytes makes the second read 1041 bytes, however large the
        // record is.
        const unsigned size = checkedRecordSize(serial, product, index);
        const std::vector<unsigned char> head = readRecord(serial, product, index, std::min(kHeadRead, size));
        if (!headerLengthSet(head))
            return kDeviceOk;
        // Little-endian, to match the header that SaveCALDataToMonitor builds.
        const std::uint32_t h = number(&head[1], 2, false);
        const std::uint32_t n = number(&head[3], 4, false);
        // A record must hold what its header claims.
        if (h != kHeaderLength || static_cast<std::uint64_t>(h) + n > size)
            TW_DX_CHECK(kDeviceFailure);
        const std::vector<unsigned char> whole = readRecord(serial, product, index, h + n);
        xml = tw::netagent::InflateText(whole.data() + h, n);
    } catch (const tw::netagent::DxErrorException& e) {
        return e.code();
    }
    return kDeviceOk;
}

bool GetCALDataXMLStringByRecordIndexFromExternalFile(const std::string& serial, const std::string& product, int index,
                                                      std::string& xml)
{
    try {
        std::vector<unsigned char> bytes;
        if (!readRecordFile(CreateExternalFilePath(serial, product, index), bytes))
            return false;
        // Undoes SaveCALDataToExternalFile in reverse order: inflate to hex text, then decipher. A
        // wrong key or damaged payload ends as an exception or a digest mismatch; both return
        // false with xml untouched.
        const std::string hex = tw::netagent::InflateText(bytes.data() + kHeaderLength, bytes.size() - kHeaderLength);
        const std::string plain = tw::netagent::RecordCipher(recordKey()).decipherFromHex(hex);
        // Only text of the digest the file carries counts: anything else is read from the monitor.
        unsigned char digest[kDigestLength];
        tw::netagent::SHA256::get(digest, plain.data(), plain.size());
        if (!std::equal(digest, digest + kDigestLength, bytes.begin() + 8))
            return false;
        xml = plain;
        return true;
    } catch (const Poco::Exception&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

int SaveCALDataToMonitor(const std::string& serial, const std::string& product, int index,
                         const std::vector<unsigned char>& hash, const std::string& xml)
{
    const std::vector<unsigned char> payload = tw::netagent::DeflateText(xml);
    // This runs outside the try block, so a digest of the wrong length raises an exception instead
    // of giving a return code.
    std::vector<unsigned char> bytes = header(static_cast<std::uint32_t>(payload.size()), hash, false);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    try {
        const unsigned size = checkedRecordSize(serial, product, index);
        // Header and payload must fit together: in a 4096-byte record a payload of 4055 bytes is
        // the largest that passes.
        if (bytes.size() > size)
            TW_DX_CHECK(kDeviceFailure);
        TW_DX_CHECK(DxCtrlFSSetCalDataData(serial.c_str(), product.c_str(), index, bytes.data(),
                                           static_cast<unsigned>(bytes.size())));
    } catch (const tw::netagent::DxErrorException& e) {
        return e.code();
    }
    return kDeviceOk;
}

// The hash is stored as given and must be the SHA-256 of the plain xml, since the file reader
// recomputes it from the deciphered text and refuses the file otherwise.
int SaveCALDataToExternalFile(const std::string& serial, const std::string& product, int index,
                              const std::vector<unsigned char>& hash, const std::string& xml)
{
    const std::string path = CreateExternalFilePath(serial, product, index);
    if (path.empty())
        throw Poco::PathSyntaxException("no record file for this monitor", product + serial);
    const std::string hex = tw::netagent::RecordCipher(recordKey()).encipherToHex(xml);
    if (hex.empty())
        return kDeviceOk;
    const std::vector<unsigned char> payload = tw::netagent::DeflateText(hex);
    std::vector<unsigned char> bytes = header(static_cast<std::uint32_t>(payload.size()), hash, true);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    writeFile(path, bytes);
    return kDeviceOk;
}

std::string CreateRecordsXMLStringByCALDataXMLString(std::string xml, unsigned index)
{
    if (index > kModeRecords)
        throw Poco::InvalidArgumentException("no such CAL-data record");
    Poco::AutoPtr<Document> document = parse(xml);
    Element* settings = container(document, kSettingsPath);
    Element* results = container(document, kResultsPath);
    const std::vector<Element*> modes = childElements(settings, "ColorMode");
    // Checked for each index, including 0, so a document with an eleventh mode is refused outright
    // instead of losing that mode in the split.
    if (modes.size() > kModeRecords)
        throw Poco::XML::XMLException("more colour modes than records");
    // Only the children go; the two empty containers stay, because the join looks them up in
    // record 0 and appends the modes to them.
    if (index == 0) {
        // A removed node stays the document's until it goes.
        for (Element* parent : {settings, results})
            while (Node* child = parent->firstChild())
                parent->removeChild(child);
        return serialise(document);
    }
    Poco::AutoPtr<Document> record = new Document;
    Poco::AutoPtr<Element> root = record->createElement("MonitorInfoModeData");
    root->setAttribute("Version", requiredAttribute(settings, "Version"));
    root->setAttribute("MinorVersion", requiredAttribute(settings, "MinorVersion"));
    record->appendChild(root);
    // A document with fewer modes gives empty mode records.
    if (index <= modes.size()) {
        // Mode records count from 1, so record 3 takes modes[2].
        const Element* mode = modes[index - 1];
        appendCopy(record, root, mode);
        const int wanted = indexOf(mode);
        // The result is matched by its Index value, not by position, and the first match wins. It
        // goes after the settings element, an order the join relies on; a mode without a result
        // leaves a record with one ColorMode.
        for (const Element* result : childElements(results, "ColorMode")) {
            const std::vector<Element*> resultIndex = childElements(result, "Index");
            if (!resultIndex.empty() && indexOf(result) == wanted) {
                appendCopy(record, root, result);
                break;
            }
        }
    }
    return serialise(record);
}

std::string CreateCALDataXMLStringByRecordsXMLString(std::vector<std::string> records, unsigned count)
{
    if (count == 0 || records.size() < count)
        throw Poco::InvalidArgumentException("too few CAL-data records");
    Poco::AutoPtr<Document> base = parse(records[0]);
    Element* settings = container(base, kSettingsPath);
    Element* results = container(base, kResultsPath);
    // Modes are appended in record order, which restores their order in the document. Records from
    // count onwards are ignored, and a count of 1 gives the base record alone.
    for (unsigned i = 1; i < count; ++i) {
        Poco::AutoPtr<Document> record = parse(records[i]);
        const Element* root = record->documentElement();
        if (!root || root->nodeName() != "MonitorInfoModeData")
            throw Poco::XML::XMLException("not a mode record");
        const std::vector<Element*> modes = childElements(root, "ColorMode");
        if (modes.empty())
            continue; // an empty mode record
        // By the order the split writes, the first ColorMode holds the settings and the second, if
        // there is one, the result.
        appendCopy(base, settings, modes[0]);
        if (modes.size() > 1)
            appendCopy(base, results, modes[1]);
    }
    return serialise(base);
}

// Flags 0, 2 and 10 set give 0x0001 + 0x0004 + 0x8000 = 0x8005. Values other than 1 count as not
// set, a short vector leaves the remaining bits clear, and entries after the eleventh are ignored.
unsigned short CreateSelfTargetEnableFlagsCombination(const std::vector<signed char>& flags)
{
    unsigned short mask = 0;
    for (std::size_t p = 0; p < flags.size() && p <= kModeRecords; ++p)
        if (flags[p] == 1)
            mask |= static_cast<unsigned short>(1u << (p == kModeRecords ? 15 : p));
    return mask;
}

// The array needs room for 11 entries and should be cleared first when old values must not
// survive, as nothing is reset here. Mask 0x8005 sets entries 0, 2 and 10; bits 10 to 14 are not
// looked at.
void GetTargetEnablesSettingWithSelfTargetEnableFlagsCombination(unsigned short mask, signed char* enables)
{
    for (unsigned p = 0; p <= kModeRecords; ++p)
        if (mask & (1u << (p == kModeRecords ? 15 : p)))
            enables[p] = 1;
}

} // namespace tw::rizazoru::device
