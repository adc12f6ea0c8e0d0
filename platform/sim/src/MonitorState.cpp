/*
 * Keeps one monitor's values in an XML file that processes can share, and answers with the model's
 * default for whatever is not stored. Reads reload the map when the file's version has changed,
 * then look up a key made of family, index and mode or slot. Changes run inside edit(), which
 * takes the file lock, then the mutex, and writes once when the outermost edit ends. While the
 * store is held, memory is the authority and the file waits for flush(), the end of the hold or
 * the destructor.
 */
#include "sim/MonitorState.h"

#include "XmlUtil.h"
#include "sim/AtomicFile.h"
#include "sim/FileLock.h"
#include "sim/SimError.h"
#include "sim/ValueCatalog.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <tinyxml2.h>

namespace twqz::sim {

namespace {

const char* kHex = "0123456789abcdef";

// One counter serves the stores of the whole process, so no two loads or changes in it share a
// number.
std::uint64_t nextGeneration()
{
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

std::string toHex(const std::vector<std::uint8_t>& b)
{
    std::string s;
    s.reserve(b.size() * 2);
    for (auto c : b) {
        s.push_back(kHex[c >> 4]);
        s.push_back(kHex[c & 15]);
    }
    return s;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A null text, as an empty element has, is an empty record and not an error. "0aFF" gives the
// bytes 10 and 255.
std::vector<std::uint8_t> fromHex(const char* s, const std::string& context)
{
    std::vector<std::uint8_t> out;
    if (!s)
        return out;
    std::string t(s);
    if (t.size() % 2)
        throw SimError(SimError::Kind::Corrupt, "odd hex length in " + context);
    out.reserve(t.size() / 2);
    for (std::size_t i = 0; i < t.size(); i += 2) {
        int a = hexDigit(t[i]), b = hexDigit(t[i + 1]);
        if (a < 0 || b < 0)
            throw SimError(SimError::Kind::Corrupt, "bad hex in " + context);
        out.push_back(static_cast<std::uint8_t>(a * 16 + b));
    }
    return out;
}

// Whole numbers are written without a fraction; others get 17 significant digits, enough to read
// back the same double. 0.1 is stored as 0.10000000000000001.
void appendNumber(std::string& s, double v)
{
    char buf[40];
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%.17g", v);
    s += buf;
}

std::string storeXml(const std::string& serial, const std::string& product,
                     const std::map<std::string, std::pair<std::vector<double>, std::vector<std::uint8_t>>>& v)
{
    tinyxml2::XMLDocument doc;
    auto* root = doc.NewElement("monitor");
    root->SetAttribute("serial", serial.c_str());
    root->SetAttribute("product", product.c_str());
    root->SetAttribute("version", 1);
    doc.InsertEndChild(root);
    for (const auto& [key, e] : v) {
        auto* el = doc.NewElement("v");
        el->SetAttribute("k", key.c_str());
        // An entry with neither numbers nor bytes is written as an empty byte record and reads
        // back with both lists empty.
        if (!e.second.empty() || e.first.empty()) {
            el->SetAttribute("t", "b");
            el->SetText(toHex(e.second).c_str());
        } else {
            el->SetAttribute("t", "n");
            std::string s;
            for (std::size_t i = 0; i < e.first.size(); ++i) {
                if (i)
                    s.push_back(' ');
                appendNumber(s, e.first[i]);
            }
            el->SetText(s.c_str());
        }
        root->InsertEndChild(el);
    }
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    return std::string(printer.CStr());
}

} // namespace

MonitorState::MonitorState(std::string path, std::string lockPath, std::string serial,
                           std::shared_ptr<const MonitorModel> model, bool held)
    : path_(std::move(path)), lockPath_(std::move(lockPath)), serial_(std::move(serial)), model_(std::move(model)),
      held_(held)
{
}

MonitorState::~MonitorState()
{
    if (!pending_)
        return;
    try {
        flush();
    } catch (const std::exception&) {
        // Nothing to tell at teardown; the file keeps what it had before the hold.
    }
}

// Writes a store with no values, so each read gives the model's default until something is set.
void MonitorState::create(const std::string& path, const std::string& serial, const std::string& product)
{
    if (AtomicFile::read(path))
        throw SimError(SimError::Kind::Io, "monitor file " + path + " already exists");
    AtomicFile::replace(path, storeXml(serial, product, {}));
}

bool MonitorState::has(const std::string& name) const
{
    const ValueFamily* f = model_->family(name);
    return f && model_->present(*f);
}

// Tells two failures apart: a name that no catalogue entry has, and a family that this model
// lacks. The reference points into the model, which this object keeps alive.
const ValueFamily& MonitorState::family(const std::string& name) const
{
    const ValueFamily* f = model_->family(name);
    if (!f)
        throw SimError(SimError::Kind::NotFound, "no value family '" + name + "'");
    if (!model_->present(*f))
        throw SimError(SimError::Kind::Unsupported, product() + " has no " + name);
    return *f;
}

// Needs mutex_ held by the caller. A held store reads the file once and then keeps to its memory.
// A fileVersion_ of 0 means that the map has to be loaded.
void MonitorState::refreshLocked()
{
    if (held_ && fileVersion_ != 0)
        return;
    unsigned long long v = AtomicFile::version(path_);
    // A version of 0 does not count as a match, so the read below goes ahead and can report a
    // missing file.
    if (v != 0 && v == fileVersion_)
        return;
    auto text = AtomicFile::read(path_);
    if (!text)
        throw SimError(SimError::Kind::NotFound, "monitor file " + path_ + " is missing");
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text->data(), text->size()) != tinyxml2::XML_SUCCESS)
        throw SimError(SimError::Kind::Corrupt, "monitor file " + path_ + " is corrupt: " + doc.ErrorStr());
    const auto* root = doc.FirstChildElement("monitor");
    if (!root || xml::text(*root, "serial") != serial_)
        throw SimError(SimError::Kind::Corrupt, "monitor file " + path_ + " is not the store of monitor " + serial_);
    // Filled aside and moved in only after the whole file has parsed, so a corrupt file leaves the
    // previous values as they were.
    std::map<std::string, Entry> values;
    try {
        for (auto* e = root->FirstChildElement("v"); e; e = e->NextSiblingElement("v")) {
            std::string key = xml::text(*e, "k");
            if (key.empty())
                throw SimError(SimError::Kind::Corrupt, xml::where(*e) + ": no key");
            Entry en;
            if (xml::text(*e, "t") == "b")
                en.bytes = fromHex(e->GetText(), xml::where(*e));
            else
                en.numbers = xml::numbers(e->GetText() ? e->GetText() : "", xml::where(*e));
            values[key] = std::move(en);
        }
    } catch (const SimError& err) {
        throw SimError(SimError::Kind::Corrupt, "monitor file " + path_ + " is corrupt: " + err.what());
    }
    values_ = std::move(values);
    fileVersion_ = AtomicFile::version(path_);
    generation_ = nextGeneration();
}

// Runs under both the file lock and the mutex. The flags are cleared only after the file has been
// replaced, so a failed write leaves them for the caller to handle.
void MonitorState::writeLocked()
{
    std::map<std::string, std::pair<std::vector<double>, std::vector<std::uint8_t>>> out;
    for (const auto& [k, e] : values_)
        out[k] = {e.numbers, e.bytes};
    AtomicFile::replace(path_, storeXml(serial_, product(), out));
    // Taking over the version of our own write spares the next refresh a reload.
    fileVersion_ = AtomicFile::version(path_);
    dirty_ = false;
    pending_ = false;
}

// Runs the body as one change. Edits may nest, as setNumber calling set does: the file lock lets
// its own thread in again, the mutex is recursive, and only the outermost level loads and commits.
void MonitorState::edit(const std::function<void()>& body)
{
    // The file lock before the mutex, everywhere: a thread holding the lock may read any store.
    FileLock lock(lockPath_);
    std::lock_guard<std::recursive_mutex> g(mutex_);
    // Refreshes made by get() inside the body then find the same version, since the lock keeps
    // other stores from writing, and so they do not drop changes that are not yet written.
    if (editDepth_ == 0)
        refreshLocked();
    ++editDepth_;
    try {
        body();
    } catch (...) {
        if (--editDepth_ == 0) {
            // All or nothing: forget the body's changes and read the file again next time, or, held,
            // put back what the body changed.
            if (dirty_ && held_) {
                // Newest first, because a key changed twice has two records. After 1, 2, 3 this
                // puts back 2 and then 1.
                for (auto u = undo_.rbegin(); u != undo_.rend(); ++u) {
                    if (u->existed)
                        values_[u->key] = std::move(u->before);
                    else
                        values_.erase(u->key);
                }
                generation_ = nextGeneration();
            } else if (!held_) {
                // Forces the next refresh to load the file, which still has the state before the
                // edit.
                fileVersion_ = 0;
            }
            // pending_ is left alone: earlier edits of the same hold are still waiting to be
            // written.
            undo_.clear();
            dirty_ = false;
        }
        throw;
    }
    // dirty_ stays set here, so the outer edit knows that there is something to write.
    if (editDepth_ > 1) {
        --editDepth_;
        return;
    }
    editDepth_ = 0;
    undo_.clear();
    if (!dirty_)
        return;
    if (held_) {
        pending_ = true;
        dirty_ = false;
        return;
    }
    try {
        writeLocked();
    } catch (...) {
        // Memory now differs from the file; version 0 makes the next refresh load what is really
        // there.
        dirty_ = false;
        fileVersion_ = 0;
        throw;
    }
}

void MonitorState::hold(bool held)
{
    // The lock as in every edit, so no edit is halfway when the mode changes.
    FileLock lock(lockPath_);
    std::lock_guard<std::recursive_mutex> g(mutex_);
    // Written before the mode changes: if this throws, the store is still held and its changes
    // still pending.
    if (!held && pending_)
        writeLocked();
    if (held && !held_)
        fileVersion_ = 0; // what another process wrote before the hold is read once more
    held_ = held;
}

// Writes what a hold has gathered without ending the hold; with nothing pending the file is left
// untouched.
void MonitorState::flush()
{
    FileLock lock(lockPath_);
    std::lock_guard<std::recursive_mutex> g(mutex_);
    if (pending_)
        writeLocked();
}

// Refreshes first, so a change by another process also shows up as a new number. Equal numbers
// mean that the stored values have not changed in between.
std::uint64_t MonitorState::generation()
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    refreshLocked();
    return generation_;
}

// Gives keys such as "m2" or "p7". The family read here must not itself have mode scope, or
// keyLocked would call this method again without end.
std::string MonitorState::modeKey()
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    refreshLocked();
    if (model_->colourModes())
        return "m" + std::to_string(static_cast<long>(numbersLocked(*model_->family("Mode"), 0, "")[0]));
    return "p" + std::to_string(static_cast<long>(numbersLocked(*model_->family("PresetMode"), 0, "")[0]));
}

// The same rule holds here: the family that names the slot must not have slot scope. SelfIndex has
// to yield two numbers, the preset and its sub-index.
std::string MonitorState::slotKey()
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    refreshLocked();
    if (model_->colourModes())
        return slotKeyForTarget(static_cast<long>(numbersLocked(*model_->family("SelfTargetIndex"), 0, "")[0]));
    auto v = numbersLocked(*model_->family("SelfIndex"), 0, "");
    return slotKeyForPreset(static_cast<long>(v[0]), static_cast<long>(v[1]));
}

// -1 and 0xFFFFFFFF are the same 32 bits read as signed or unsigned. Where long has 64 bits they
// are different numbers, so both are tested.
std::string MonitorState::slotKeyForTarget(long index)
{
    if (index == -1 || index == 0xFFFFFFFFL)
        return "std";
    return "t" + std::to_string(index);
}

std::string MonitorState::slotKeyForPreset(long preset, long sub)
{
    if (preset == -1 || preset == 0xFFFFFFFFL)
        return "std";
    return "s" + std::to_string(preset) + "." + std::to_string(sub);
}

std::vector<std::string> MonitorState::slotKeys() const
{
    std::vector<std::string> out;
    if (model_->colourModes()) {
        for (long i = 0; i < model_->fact("selfTargets"); ++i)
            out.push_back(slotKeyForTarget(i));
    } else {
        // Only presets 28 to 30 have slots. Presets 7 and 28 with a selfIndexCount of 1 give
        // "s28.0", followed by "std".
        for (int p : model_->presets())
            if (p >= 28 && p <= 30)
                for (long s = 0; s < model_->fact("selfIndexCount"); ++s)
                    out.push_back(slotKeyForPreset(p, s));
    }
    out.push_back("std");
    return out;
}

// Builds name, then "#index", then "@scope", leaving out the parts a family does not use.
// resetGroup takes these keys apart again, so the form must change in both places. An empty scope
// means the current mode or slot, which is why the caller must have refreshed the values first.
std::string MonitorState::keyLocked(const ValueFamily& f, long index, const std::string& scope)
{
    std::string key = f.name;
    if (f.indexed())
        key += "#" + std::to_string(index);
    if (f.scope == ValueScope::Mode)
        key += "@" + (scope.empty() ? modeKey() : scope);
    else if (f.scope == ValueScope::Slot)
        key += "@" + (scope.empty() ? slotKey() : scope);
    return key;
}

// A family without indexes accepts only 0, so a stray index is reported instead of ignored.
void MonitorState::checkIndex(const ValueFamily& f, long index) const
{
    if (f.indexed() ? (index < f.indexMin || index > f.indexMax) : index != 0)
        throw SimError(SimError::Kind::BadArgument, f.name + ": index " + std::to_string(index) + " out of range");
}

void MonitorState::checkNumbers(const ValueFamily& f, const std::vector<double>& v) const
{
    // A fixed count must match exactly; without one, any length up to maxCount will do, even none.
    if (f.count ? v.size() != f.count : v.size() > f.maxCount)
        throw SimError(SimError::Kind::BadArgument,
                       f.name + ": " + std::to_string(v.size()) + " values where " +
                           (f.count ? std::to_string(f.count) : "at most " + std::to_string(f.maxCount)) + " belong");
    for (double x : v) {
        // NaN passes both comparisons, so it needs the test for finite values.
        if (!std::isfinite(x) || x < f.min || x > f.max)
            throw SimError(SimError::Kind::BadArgument, f.name + ": value out of range");
        if (f.kind == ValueKind::Int && x != std::floor(x))
            throw SimError(SimError::Kind::BadArgument, f.name + ": whole numbers only");
    }
}

// A default is returned but not stored, so reading leaves the file unchanged.
std::vector<double> MonitorState::numbersLocked(const ValueFamily& f, long index, const std::string& scope)
{
    auto it = values_.find(keyLocked(f, index, scope));
    if (it != values_.end())
        return it->second.numbers;
    return model_->defaultNumbers(f);
}

// Must run before the change it guards. Undo records are needed only while held; otherwise the
// unchanged file serves as the copy to go back to.
void MonitorState::rememberLocked(const std::string& key)
{
    if (!held_)
        return;
    auto it = values_.find(key);
    if (it == values_.end())
        undo_.push_back(Undo{key, false, {}});
    else
        undo_.push_back(Undo{key, true, it->second});
}

// To be called only from an edit body: the flag set here is what makes the edit commit.
void MonitorState::storeLocked(const std::string& key, Entry e)
{
    rememberLocked(key);
    values_[key] = std::move(e);
    dirty_ = true;
    generation_ = nextGeneration();
}

std::map<std::string, MonitorState::Entry>::iterator
MonitorState::eraseLocked(std::map<std::string, Entry>::iterator it)
{
    // The key is copied into the undo list before the erase makes the iterator invalid.
    rememberLocked(it->first);
    dirty_ = true;
    generation_ = nextGeneration();
    return values_.erase(it);
}

// Name, kind and index are checked against the model before the mutex is taken, so a bad argument
// fails without reading the file.
std::vector<double> MonitorState::get(const std::string& name, long index, const std::string& scope)
{
    const ValueFamily& f = family(name);
    if (f.kind == ValueKind::Bytes)
        throw SimError(SimError::Kind::BadArgument, name + " holds bytes, not numbers");
    checkIndex(f, index);
    std::lock_guard<std::recursive_mutex> g(mutex_);
    refreshLocked();
    return numbersLocked(f, index, scope);
}

double MonitorState::getNumber(const std::string& name, std::size_t element, long index, const std::string& scope)
{
    auto v = get(name, index, scope);
    if (element >= v.size())
        throw SimError(SimError::Kind::BadArgument, name + ": element " + std::to_string(element) + " out of range");
    return v[element];
}

std::vector<std::uint8_t> MonitorState::getBytes(const std::string& name, long index, const std::string& scope)
{
    const ValueFamily& f = family(name);
    if (f.kind != ValueKind::Bytes)
        throw SimError(SimError::Kind::BadArgument, name + " holds numbers, not bytes");
    checkIndex(f, index);
    std::lock_guard<std::recursive_mutex> g(mutex_);
    refreshLocked();
    auto it = values_.find(keyLocked(f, index, scope));
    if (it != values_.end())
        return it->second.bytes;
    return model_->defaultBytes(f);
}

void MonitorState::set(const std::string& name, const std::vector<double>& values, long index, const std::string& scope)
{
    const ValueFamily& f = family(name);
    if (f.kind == ValueKind::Bytes)
        throw SimError(SimError::Kind::BadArgument, name + " holds bytes, not numbers");
    // Checked before the edit starts, so bad values cost neither a lock nor a reload.
    checkIndex(f, index);
    checkNumbers(f, values);
    edit([&] {
        // The write and its mirrored tables share one edit, so they reach the file together or not
        // at all.
        storeLocked(keyLocked(f, index, scope), Entry{values, {}});
        syncLutViewsLocked(f, index, values, scope);
    });
}

// Treats LUT, LUT10bit and FrontLUT as views of one curve at different sizes and carries a write
// to one over to the others the model has. LUT keeps one channel under each index 1 to 3, while
// the other two hold three channels in a row. It stores directly instead of calling set, which
// would mirror back without end.
void MonitorState::syncLutViewsLocked(const ValueFamily& written, long index, const std::vector<double>& values,
                                      const std::string& scope)
{
    static const char* const kViews[] = {"LUT", "LUT10bit", "FrontLUT"};
    bool eightBit = written.name == "LUT";
    // Other families and other LUT indexes have no counterpart and end here.
    if (eightBit ? (index < 1 || index > 3) : (written.name != "LUT10bit" && written.name != "FrontLUT"))
        return;
    // Per-channel tables of what was written (an 8-bit write carries one channel).
    std::vector<double> channel[3];
    if (eightBit) {
        channel[index - 1] = values;
    } else {
        // 3072 values, for example, split into three runs of 1024.
        std::size_t n = values.size() / 3;
        for (int c = 0; c < 3; ++c)
            channel[c].assign(values.begin() + long(c * n), values.begin() + long((c + 1) * n));
    }
    // Linear interpolation that keeps both end points: 0, 1 stretched to three entries gives 0,
    // 0.5, 1. The last entry has no right neighbour and is copied as it is.
    auto resample = [](const std::vector<double>& t, std::size_t m) {
        std::vector<double> out(m);
        for (std::size_t j = 0; j < m; ++j) {
            double pos = m > 1 ? double(j) * double(t.size() - 1) / double(m - 1) : 0;
            std::size_t a = std::min(static_cast<std::size_t>(pos), t.size() - 1);
            double f = pos - double(a);
            out[j] = a + 1 < t.size() ? t[a] * (1 - f) + t[a + 1] * f : t[a];
        }
        return out;
    };
    for (const char* name : kViews) {
        const ValueFamily* f = model_->family(name);
        if (name == written.name || !f || !model_->present(*f))
            continue;
        if (std::string(name) == "LUT") {
            for (int c = 0; c < 3; ++c)
                if (!channel[c].empty())
                    storeLocked(keyLocked(*f, c + 1, scope), Entry{resample(channel[c], f->count), {}});
            continue;
        }
        std::size_t per = f->count / 3;
        // Starts from the present table, or its default, because an 8-bit write replaces one
        // channel and the other two must survive.
        std::vector<double> all = numbersLocked(*f, 0, scope);
        for (int c = 0; c < 3; ++c) {
            if (channel[c].empty())
                continue;
            auto part = resample(channel[c], per);
            std::copy(part.begin(), part.end(), all.begin() + long(c * per));
        }
        storeLocked(keyLocked(*f, 0, scope), Entry{all, {}});
    }
}

void MonitorState::setNumber(const std::string& name, double value, std::size_t element, long index,
                             const std::string& scope)
{
    // Reading and writing happen in one edit, so no other store can change the list in between. An
    // element out of range throws and leaves everything as it was.
    edit([&] {
        auto v = get(name, index, scope);
        if (element >= v.size())
            throw SimError(SimError::Kind::BadArgument,
                           name + ": element " + std::to_string(element) + " out of range");
        v[element] = value;
        set(name, v, index, scope);
    });
}

void MonitorState::setBytes(const std::string& name, const std::vector<std::uint8_t>& bytes, long index,
                            const std::string& scope)
{
    const ValueFamily& f = family(name);
    if (f.kind != ValueKind::Bytes)
        throw SimError(SimError::Kind::BadArgument, name + " holds numbers, not bytes");
    checkIndex(f, index);
    if (f.count ? bytes.size() != f.count : bytes.size() > f.maxCount)
        throw SimError(SimError::Kind::BadArgument, name + ": " + std::to_string(bytes.size()) + " bytes do not fit");
    // An empty record is stored as one entry with no numbers; keep it distinguishable from numbers.
    edit([&] { storeLocked(keyLocked(f, index, scope), Entry{{}, bytes}); });
}

// Removes the stored entry, so the default applies again. If nothing was stored, the edit stays
// clean and the file is not written.
void MonitorState::reset(const std::string& name, long index, const std::string& scope)
{
    const ValueFamily& f = family(name);
    checkIndex(f, index);
    edit([&] {
        auto it = values_.find(keyLocked(f, index, scope));
        if (it != values_.end())
            eraseLocked(it);
    });
}

// Drops the stored entries of the families in one group, at all their indexes and slots. Those
// with mode scope lose only the entries of the current mode.
void MonitorState::resetGroup(int group)
{
    edit([&] {
        // Taken once before the loop, since erasing the entry that holds the mode would change the
        // current mode halfway through.
        std::string mk = modeKey();
        for (const auto& base : ValueCatalog::all()) {
            const ValueFamily* f = model_->family(base.name);
            if (f->resetGroup != group || !model_->present(*f))
                continue;
            std::string prefix = f->name;
            for (auto it = values_.begin(); it != values_.end();) {
                const std::string& k = it->first;
                // The name must be followed by the end, "#" or "@"; otherwise resetting LUT would
                // also take LUT10bit.
                bool mine = k.compare(0, prefix.size(), prefix) == 0 &&
                            (k.size() == prefix.size() || k[prefix.size()] == '#' || k[prefix.size()] == '@');
                // Compares the tail including the "@", so mode "p7" does not match a key ending in
                // "@p17". The length test keeps the subtraction from wrapping round.
                bool inMode =
                    f->scope != ValueScope::Mode ||
                    (k.size() > mk.size() && k.compare(k.size() - mk.size() - 1, mk.size() + 1, "@" + mk) == 0);
                if (mine && inMode) {
                    it = eraseLocked(it);
                } else {
                    ++it;
                }
            }
        }
    });
}

} // namespace twqz::sim
