/*
 * Keeps correlation records and correction matrices as one XML text, read and replaced whole
 * through the back end. Adding goes through append(), which loads the content under the back end's
 * lock, numbers the new entry and saves everything again. Look-ups load a fresh copy without that
 * lock and scan it, so nothing is cached between calls. load() and save() are a pair: element
 * names, attribute names and number formats must agree in both.
 */
#include "meterfix/CorrectionStore.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>

#include "clock/Clock.h"
#include "meterfix/MeterError.h"
#include "meterfix/MeterResultCodes.h"

namespace twqz::meterfix {

namespace {

// A store that cannot be read is kept as it is and fails the call.
[[noreturn]] void corrupt(const std::string& why) { throw MeterError(MD_ERR_FAILURE, why); }

const std::string kWhat = "correction store";

// Writes each byte as two lowercase digits, high half first, so 0x1f 0x02 becomes "1f02". The
// bytes are taken as they lie in memory, so the stored record depends on the struct's layout and
// byte order.
std::string hex(const void* p, std::size_t n)
{
    static const char* digits = "0123456789abcdef";
    const auto* b = static_cast<const std::uint8_t*>(p);
    std::string s(n * 2, '0');
    for (std::size_t i = 0; i < n; ++i) {
        s[2 * i] = digits[b[i] >> 4];
        s[2 * i + 1] = digits[b[i] & 15];
    }
    return s;
}

// Accepts only the lowercase digits that hex() writes; an "A" gives -1, which unhex() reports as a
// corrupt store.
int nibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reverses hex(). The text must have exactly two digits per byte, so changing the size of
// MDOPTK2CorrelationData makes load() refuse stores that hold older records.
void unhex(const char* text, void* p, std::size_t n, const std::string& path)
{
    if (!text || std::strlen(text) != n * 2)
        corrupt(path + ": record of the wrong length");
    auto* b = static_cast<std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i) {
        int hi = nibble(text[2 * i]), lo = nibble(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            corrupt(path + ": record is not hexadecimal");
        b[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
}

std::string dateText(const MDSensorDate& d)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u", d.year, d.month, d.day, d.hour, d.minute);
    return buf;
}

MDSensorDate dateFrom(const char* text, const std::string& path)
{
    unsigned y, mo, d, h, mi;
    // All five fields must be present. The limits are those of the target types, so the casts
    // below can't wrap: a year of 65536 would otherwise become 0.
    if (!text || std::sscanf(text, "%u-%u-%u %u:%u", &y, &mo, &d, &h, &mi) != 5 || y > 65535 || mo > 255 || d > 255 ||
        h > 255 || mi > 255)
        corrupt(path + ": bad date");
    MDSensorDate out{};
    out.year = static_cast<std::uint16_t>(y);
    out.month = static_cast<std::uint8_t>(mo);
    out.day = static_cast<std::uint8_t>(d);
    out.hour = static_cast<std::uint8_t>(h);
    out.minute = static_cast<std::uint8_t>(mi);
    return out;
}

// The attribute names must stay the same as in readKey(), or saved entries no longer load with
// their key.
void writeKey(tinyxml2::XMLElement& e, const CorrelationKey& k)
{
    e.SetAttribute("builtinId", k.builtinId);
    e.SetAttribute("builtinSerial", k.builtinSerial.c_str());
    e.SetAttribute("referenceId", k.referenceId);
    e.SetAttribute("referenceSerial", k.referenceSerial.c_str());
    e.SetAttribute("product", k.product.c_str());
    e.SetAttribute("monitorSerial", k.monitorSerial.c_str());
    e.SetAttribute("revision", static_cast<unsigned>(k.revision));
}

// A missing text attribute reads as empty, while integer() fails the load for a missing number.
std::string text(const tinyxml2::XMLElement& e, const char* name)
{
    const char* v = e.Attribute(name);
    return v ? v : "";
}

std::int64_t integer(const tinyxml2::XMLElement& e, const char* name, const std::string& path)
{
    std::int64_t v = 0;
    if (e.QueryInt64Attribute(name, &v) != tinyxml2::XML_SUCCESS)
        corrupt(path + ": attribute " + name + " missing");
    return v;
}

CorrelationKey readKey(const tinyxml2::XMLElement& e, const std::string& path)
{
    CorrelationKey k;
    k.builtinId = static_cast<std::int32_t>(integer(e, "builtinId", path));
    k.builtinSerial = text(e, "builtinSerial");
    k.referenceId = static_cast<std::int32_t>(integer(e, "referenceId", path));
    k.referenceSerial = text(e, "referenceSerial");
    k.product = text(e, "product");
    k.monitorSerial = text(e, "monitorSerial");
    k.revision = static_cast<std::uint16_t>(integer(e, "revision", path));
    return k;
}

// Newest first: later date, then higher id.
template <typename E>
bool newer(const E& a, const E& b)
{
    // Dates go down to the minute only, so two entries of the same minute are told apart by id: 5
    // beats 4.
    int c = CorrectionStore::compare(a.date, b.date);
    return c != 0 ? c > 0 : a.id > b.id;
}

} // namespace

CorrectionStore::CorrectionStore(std::shared_ptr<CorrectionBackend> backend) : backend_(std::move(backend)) {}

CorrectionStore CorrectionStore::current() { return CorrectionStore(CorrectionBackend::current()); }

// UTC time from the clock, with the seconds dropped. tm counts years from 1900 and months from 0,
// so 126 and 2 become 2026 and 3.
MDSensorDate CorrectionStore::now()
{
    double ms = clock::nowMs();
    std::time_t t = static_cast<std::time_t>(ms / 1000.0);
    std::tm tm{};
    gmtime_r(&t, &tm);
    MDSensorDate d{};
    d.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    d.month = static_cast<std::uint8_t>(tm.tm_mon + 1);
    d.day = static_cast<std::uint8_t>(tm.tm_mday);
    d.hour = static_cast<std::uint8_t>(tm.tm_hour);
    d.minute = static_cast<std::uint8_t>(tm.tm_min);
    return d;
}

int CorrectionStore::compare(const MDSensorDate& a, const MDSensorDate& b)
{
    // Packs the date into one number. Each field after the year is below 256, so none spills into
    // the next: at the month step 2026-01 gives 518657 and 2025-12 gives 518412. The full value
    // needs more than 32 bits, hence long long.
    auto rank = [](const MDSensorDate& d) {
        return ((((long long)d.year * 256 + d.month) * 256 + d.day) * 256 + d.hour) * 256 + d.minute;
    };
    long long ra = rank(a), rb = rank(b);
    return ra < rb ? -1 : ra > rb ? 1 : 0;
}

CorrectionStore::Content CorrectionStore::load() const
{
    Content c;
    // No bytes means no store yet, which gives the default Content and not an error.
    std::optional<std::string> bytes = backend_->read();
    if (!bytes)
        return c;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(bytes->data(), bytes->size()) != tinyxml2::XML_SUCCESS)
        corrupt(kWhat + ": not a correction store");
    const tinyxml2::XMLElement* root = doc.FirstChildElement("corrections");
    if (!root)
        corrupt(kWhat + ": not a correction store");
    c.nextCorrelation = static_cast<std::uint32_t>(integer(*root, "nextCorrelation", kWhat));
    c.nextMatrix = static_cast<std::uint32_t>(integer(*root, "nextMatrix", kWhat));
    // Entries keep their file order. One bad entry fails the whole load, since a later save of the
    // remainder would drop it for good.
    for (auto* e = root->FirstChildElement("correlation"); e; e = e->NextSiblingElement("correlation")) {
        CorrelationEntry en;
        en.id = static_cast<std::uint32_t>(integer(*e, "id", kWhat));
        en.date = dateFrom(e->Attribute("date"), kWhat);
        en.key = readKey(*e, kWhat);
        unhex(e->GetText(), &en.data, sizeof en.data, kWhat);
        c.correlations.push_back(en);
    }
    for (auto* e = root->FirstChildElement("matrix"); e; e = e->NextSiblingElement("matrix")) {
        MatrixEntry en;
        en.id = static_cast<std::uint32_t>(integer(*e, "id", kWhat));
        en.date = dateFrom(e->Attribute("date"), kWhat);
        en.key = readKey(*e, kWhat);
        en.priority = static_cast<std::int32_t>(integer(*e, "priority", kWhat));
        std::istringstream in(e->GetText() ? e->GetText() : "");
        for (double& v : en.matrix)
            if (!(in >> v))
                corrupt(kWhat + ": matrix needs nine numbers");
        c.matrices.push_back(en);
    }
    return c;
}

// Writes everything anew, both counters included, so the caller must pass all that load() returned
// plus its own change.
void CorrectionStore::save(const Content& c) const
{
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration());
    auto* root = doc.NewElement("corrections");
    doc.InsertEndChild(root);
    root->SetAttribute("nextCorrelation", c.nextCorrelation);
    root->SetAttribute("nextMatrix", c.nextMatrix);
    for (const auto& en : c.correlations) {
        auto* e = root->InsertNewChildElement("correlation");
        e->SetAttribute("id", en.id);
        e->SetAttribute("date", dateText(en.date).c_str());
        writeKey(*e, en.key);
        e->SetText(hex(&en.data, sizeof en.data).c_str());
    }
    for (const auto& en : c.matrices) {
        auto* e = root->InsertNewChildElement("matrix");
        e->SetAttribute("id", en.id);
        e->SetAttribute("date", dateText(en.date).c_str());
        writeKey(*e, en.key);
        e->SetAttribute("priority", en.priority);
        std::ostringstream out;
        // 17 significant digits bring back the same double; the default 6 would turn 1.0123456
        // into 1.01235.
        out.precision(17);
        for (double v : en.matrix)
            out << v << ' ';
        e->SetText(out.str().c_str());
    }
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    backend_->replace(printer.CStr());
}

// The member pointers choose the counter and the list, so correlations and matrices are numbered
// apart and both may have an id 1.
template <typename Entry>
std::uint32_t CorrectionStore::append(Entry entry, std::uint32_t Content::*next, std::vector<Entry> Content::*list)
{
    // Load, numbering and save stay inside one lock, or two processes could take the same id and
    // the later save would lose the other's entry. If load() throws, save() isn't reached.
    backend_->locked([&] {
        Content c = load();
        // The entry takes the counter's value and the store keeps the next one: 1 is given, 2 is
        // saved.
        entry.id = (c.*next)++;
        (c.*list).push_back(entry);
        save(c);
    });
    return entry.id;
}

std::uint32_t CorrectionStore::addCorrelation(const CorrelationKey& key, const MDOPTK2CorrelationData& data,
                                              const MDSensorDate& date)
{
    CorrelationEntry en;
    en.date = date;
    en.key = key;
    en.data = data;
    return append(en, &Content::nextCorrelation, &Content::correlations);
}

std::uint32_t CorrectionStore::addMatrix(const CorrelationKey& key, std::int32_t priority,
                                         const std::array<double, 9>& m, const MDSensorDate& date)
{
    MatrixEntry en;
    en.date = date;
    en.key = key;
    en.priority = priority;
    en.matrix = m;
    return append(en, &Content::nextMatrix, &Content::matrices);
}

std::optional<CorrelationEntry> CorrectionStore::correlation(std::uint32_t id) const
{
    for (const auto& e : correlations())
        if (e.id == id)
            return e;
    return std::nullopt;
}

std::optional<MatrixEntry> CorrectionStore::matrix(std::uint32_t id) const
{
    for (const auto& e : matrices())
        if (e.id == id)
            return e;
    return std::nullopt;
}

std::vector<CorrelationEntry> CorrectionStore::correlations() const { return load().correlations; }
std::vector<MatrixEntry> CorrectionStore::matrices() const { return load().matrices; }

// Each of the seven key fields must match exactly, serials included; 0 means that no entry did.
std::uint32_t CorrectionStore::latestCorrelation(const CorrelationKey& k) const
{
    // Points into the local c, so only the id may leave this function.
    const CorrelationEntry* best = nullptr;
    Content c = load();
    for (const auto& e : c.correlations) {
        const CorrelationKey& o = e.key;
        if (o.builtinId == k.builtinId && o.builtinSerial == k.builtinSerial && o.referenceId == k.referenceId &&
            o.referenceSerial == k.referenceSerial && o.product == k.product && o.monitorSerial == k.monitorSerial &&
            o.revision == k.revision && (!best || newer(e, *best)))
            best = &e;
    }
    return best ? best->id : 0;
}

// Leaves out the built-in and monitor serials, so a matrix made on one unit serves others of the
// same product and revision. Priority plays no part; date and id decide.
std::uint32_t CorrectionStore::latestMatrix(const CorrelationKey& k) const
{
    const MatrixEntry* best = nullptr;
    Content c = load();
    for (const auto& e : c.matrices) {
        const CorrelationKey& o = e.key;
        if (o.builtinId == k.builtinId && o.referenceId == k.referenceId && o.referenceSerial == k.referenceSerial &&
            o.product == k.product && o.revision == k.revision && (!best || newer(e, *best)))
            best = &e;
    }
    return best ? best->id : 0;
}

} // namespace twqz::meterfix
