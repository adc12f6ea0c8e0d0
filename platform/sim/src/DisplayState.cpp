/*
 * Keeps what one display shows (gamma tables, background and a stack of patches) in an XML file,
 * with a copy in memory. Reads take the mutex, reload the copy if the file's version has changed,
 * and answer from it. Changes go through modify, which also takes the file lock, so that processes
 * sharing the file edit it in turn. A point's colour comes from the topmost patch covering it, or
 * else the background, and signalAt then passes it through the gamma tables. Methods ending in
 * Locked expect the caller to hold the mutex.
 */
#include "sim/DisplayState.h"

#include "XmlUtil.h"
#include "sim/AtomicFile.h"
#include "sim/FileLock.h"
#include "sim/SimError.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tinyxml2.h>

namespace twqz::sim {

namespace {

// n must be at least 2, because n - 1 is the divisor; 5 entries give 0, 0.25, 0.5, 0.75, 1.
std::vector<float> identity(int n)
{
    std::vector<float> t(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        t[i] = static_cast<float>(double(i) / double(n - 1));
    return t;
}

// Linear interpolation that keeps both end values. Going from 3 entries to 5, output 1 falls at
// position 1 * 2 / 4 = 0.5, halfway between inputs 0 and 1.
std::vector<float> resample(const std::vector<float>& in, int n)
{
    if (static_cast<int>(in.size()) == n)
        return in;
    std::vector<float> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        double pos = double(i) * double(in.size() - 1) / double(n - 1);
        std::size_t a = static_cast<std::size_t>(pos);
        // The last output falls exactly on the last input, where a + 1 would be past the end.
        std::size_t b = std::min(a + 1, in.size() - 1);
        double f = pos - double(a);
        out[i] = static_cast<float>(in[a] * (1 - f) + in[b] * f);
    }
    return out;
}

std::string joinFloats(const std::vector<float>& v)
{
    std::string s;
    char buf[32];
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Nine significant digits bring a float back unchanged when the file is read again.
        std::snprintf(buf, sizeof buf, i ? " %.9g" : "%.9g", double(v[i]));
        s += buf;
    }
    return s;
}

} // namespace

DisplayState::DisplayState(std::string path, std::string lockPath, int id, int gammaSize)
    : path_(std::move(path)), lockPath_(std::move(lockPath)), id_(id), gammaSize_(gammaSize)
{
    // Gives the display usable tables before any file has been read.
    for (auto& t : content_.gamma)
        t = identity(gammaSize_);
}

// Builds the new state aside and adopts it only after the whole file has parsed, so a corrupt file
// leaves the old content and version, and the next call tries again.
void DisplayState::refreshLocked()
{
    // Taken before the text is read: if the file is replaced in between, the stored version is
    // already out of date and the next call reloads.
    unsigned long long v = AtomicFile::version(path_);
    if (v == fileVersion_)
        return;
    // Starts from defaults, so elements absent from the file, or a file that has gone (version 0),
    // fall back to them.
    Content c;
    for (auto& t : c.gamma)
        t = identity(gammaSize_);
    if (v != 0) {
        auto text = AtomicFile::read(path_);
        tinyxml2::XMLDocument doc;
        if (!text || doc.Parse(text->data(), text->size()) != tinyxml2::XML_SUCCESS ||
            !doc.FirstChildElement("display"))
            throw SimError(SimError::Kind::Corrupt, "display file " + path_ + " is corrupt");
        const auto* root = doc.FirstChildElement("display");
        try {
            if (const auto* g = root->FirstChildElement("gamma")) {
                const char* names[] = {"red", "green", "blue"};
                for (int i = 0; i < 3; ++i) {
                    auto* t = g->FirstChildElement(names[i]);
                    // Once a gamma element exists, a missing channel counts as empty text and is
                    // rejected instead of becoming an identity table.
                    auto nums = xml::numbers(t && t->GetText() ? t->GetText() : "", path_);
                    if (nums.size() < 2)
                        throw SimError(SimError::Kind::Corrupt, "gamma table too short");
                    std::vector<float> f(nums.begin(), nums.end());
                    // The file may hold another table length; in memory each table has gammaSize_
                    // entries.
                    c.gamma[i] = resample(f, gammaSize_);
                }
            }
            if (const auto* b = root->FirstChildElement("background")) {
                auto n = xml::numbers(*b, "rgb", 3);
                if (!n.empty())
                    c.background = {n[0], n[1], n[2]};
            }
            // File order is stacking order, with later patches on top.
            for (auto* p = root->FirstChildElement("patch"); p; p = p->NextSiblingElement("patch")) {
                ShownPatch sp;
                sp.id = static_cast<int>(xml::number(*p, "id", 0));
                sp.x = static_cast<long>(xml::number(*p, "x", 0));
                sp.y = static_cast<long>(xml::number(*p, "y", 0));
                sp.width = static_cast<long>(xml::number(*p, "width", 0));
                sp.height = static_cast<long>(xml::number(*p, "height", 0));
                auto n = xml::numbers(*p, "rgb", 3);
                if (!n.empty())
                    sp.rgb = {n[0], n[1], n[2]};
                c.patches.push_back(sp);
            }
        } catch (const SimError& e) {
            // Adds the file's path to errors from the parsing helpers, which may lack it.
            throw SimError(SimError::Kind::Corrupt, "display file " + path_ + " is corrupt: " + e.what());
        }
    }
    content_ = std::move(c);
    fileVersion_ = v;
    ++generation_;
}

void DisplayState::writeLocked(const Content& c)
{
    tinyxml2::XMLDocument doc;
    auto* root = doc.NewElement("display");
    root->SetAttribute("id", id_);
    doc.InsertEndChild(root);
    auto* g = doc.NewElement("gamma");
    root->InsertEndChild(g);
    const char* names[] = {"red", "green", "blue"};
    for (int i = 0; i < 3; ++i) {
        auto* t = doc.NewElement(names[i]);
        t->SetText(joinFloats(c.gamma[i]).c_str());
        g->InsertEndChild(t);
    }
    char buf[96];
    // Each call overwrites the shared buffer; this works because SetAttribute copies the text
    // before the next call.
    auto rgb = [&](const Vec3& v) {
        std::snprintf(buf, sizeof buf, "%.17g %.17g %.17g", v[0], v[1], v[2]);
        return buf;
    };
    auto* b = doc.NewElement("background");
    b->SetAttribute("rgb", rgb(c.background));
    root->InsertEndChild(b);
    for (const auto& p : c.patches) {
        auto* e = doc.NewElement("patch");
        e->SetAttribute("id", p.id);
        // The cast selects one tinyxml2 overload on platforms where long and int64_t are different
        // types.
        e->SetAttribute("x", static_cast<int64_t>(p.x));
        e->SetAttribute("y", static_cast<int64_t>(p.y));
        e->SetAttribute("width", static_cast<int64_t>(p.width));
        e->SetAttribute("height", static_cast<int64_t>(p.height));
        e->SetAttribute("rgb", rgb(p.rgb));
        root->InsertEndChild(e);
    }
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    AtomicFile::replace(path_, printer.CStr());
    // Records our own write, so the next refresh doesn't reload it.
    fileVersion_ = AtomicFile::version(path_);
}

template <typename F>
void DisplayState::modify(F f)
{
    FileLock lock(lockPath_); // before the mutex, as everywhere
    std::lock_guard<std::mutex> g(mutex_);
    // Picks up the latest edit by another process, which writing back an older copy would undo.
    refreshLocked();
    // f works on a copy, so if it or the write throws, memory still holds the old content.
    Content c = content_;
    f(c);
    writeLocked(c);
    content_ = std::move(c);
    ++generation_;
}

std::array<std::vector<float>, 3> DisplayState::gammaTable()
{
    std::lock_guard<std::mutex> g(mutex_);
    refreshLocked();
    return content_.gamma;
}

void DisplayState::setGammaTable(const std::vector<float>& r, const std::vector<float>& g, const std::vector<float>& b)
{
    for (const auto* t : {&r, &g, &b}) {
        if (t->size() < 2 || t->size() > 65536)
            throw SimError(SimError::Kind::BadArgument, "gamma table needs 2 to 65536 entries");
        // The isfinite test is needed for NaN, which passes both range comparisons.
        for (float v : *t)
            if (!std::isfinite(v) || v < 0 || v > 1)
                throw SimError(SimError::Kind::BadArgument, "gamma table entries must be 0..1");
    }
    modify([&](Content& c) { c.gamma = {resample(r, gammaSize_), resample(g, gammaSize_), resample(b, gammaSize_)}; });
}

void DisplayState::resetGammaTable()
{
    modify([&](Content& c) {
        for (auto& t : c.gamma)
            t = identity(gammaSize_);
    });
}

Vec3 DisplayState::background()
{
    std::lock_guard<std::mutex> g(mutex_);
    refreshLocked();
    return content_.background;
}

void DisplayState::setBackground(const Vec3& rgb)
{
    // Written as a negated range so that NaN is rejected too.
    for (double v : rgb)
        if (!(v >= 0 && v <= 1))
            throw SimError(SimError::Kind::BadArgument, "colour components must be 0..1");
    modify([&](Content& c) { c.background = rgb; });
}

std::vector<ShownPatch> DisplayState::patches()
{
    std::lock_guard<std::mutex> g(mutex_);
    refreshLocked();
    return content_.patches;
}

void DisplayState::showPatch(const ShownPatch& p) { updatePatches({}, {p}); }

void DisplayState::hidePatch(int id) { updatePatches({id}, {}); }

// Hides first, then shows, in a single file write, so no reader sees the state in between. Hiding
// an unknown id is harmless, but the file is still written and the generation still rises.
void DisplayState::updatePatches(const std::vector<int>& hide, const std::vector<ShownPatch>& show)
{
    // Checked whole before anything changes.
    for (const auto& p : show) {
        for (double v : p.rgb)
            if (!(v >= 0 && v <= 1))
                throw SimError(SimError::Kind::BadArgument, "colour components must be 0..1");
        if (p.width < 0 || p.height < 0)
            throw SimError(SimError::Kind::BadArgument, "negative patch size");
    }
    modify([&](Content& c) {
        auto drop = [&](int id) {
            c.patches.erase(
                std::remove_if(c.patches.begin(), c.patches.end(), [&](const ShownPatch& q) { return q.id == id; }),
                c.patches.end());
        };
        for (int id : hide)
            drop(id);
        for (const auto& p : show) {
            // Showing an id again replaces its patch and moves it to the top; if an id occurs
            // twice in show, the last one stays.
            drop(p.id);
            c.patches.push_back(p);
        }
    });
}

void DisplayState::clear()
{
    modify([&](Content& c) {
        c.patches.clear();
        c.background = {0, 0, 0};
    });
}

// Searches from the newest patch down. Right and bottom edges are exclusive: x 100 with width 50
// covers 100 to 149, and a zero size covers nothing.
Vec3 DisplayState::colourAtLocked(long x, long y) const
{
    for (auto it = content_.patches.rbegin(); it != content_.patches.rend(); ++it)
        if (x >= it->x && x < it->x + it->width && y >= it->y && y < it->y + it->height)
            return it->rgb;
    return content_.background;
}

// Clamps each channel to 0..1 and interpolates in its table. With 1024 entries, 0.5 falls at
// position 511.5, the mean of entries 511 and 512.
Vec3 DisplayState::gammaLocked(const Vec3& v) const
{
    Vec3 out;
    for (int c = 0; c < 3; ++c) {
        const auto& t = content_.gamma[c];
        double x = v[c] < 0 ? 0 : (v[c] > 1 ? 1 : v[c]);
        double pos = x * double(t.size() - 1);
        std::size_t a = static_cast<std::size_t>(pos);
        // Full signal lands on the last entry, which has no neighbour to interpolate with.
        if (a >= t.size() - 1) {
            out[c] = t.back();
            continue;
        }
        double f = pos - double(a);
        out[c] = t[a] * (1 - f) + t[a + 1] * f;
    }
    return out;
}

Vec3 DisplayState::colourAt(long x, long y)
{
    std::lock_guard<std::mutex> g(mutex_);
    refreshLocked();
    return colourAtLocked(x, y);
}

Vec3 DisplayState::signalAt(long x, long y)
{
    std::lock_guard<std::mutex> g(mutex_);
    refreshLocked();
    // Both steps run under one lock, so colour and gamma come from the same state.
    return gammaLocked(colourAtLocked(x, y));
}

Vec3 DisplayState::applyGamma(const Vec3& signal)
{
    std::lock_guard<std::mutex> g(mutex_);
    refreshLocked();
    return gammaLocked(signal);
}

// Refreshes first, so a change made by another process also raises the number.
std::uint64_t DisplayState::generation()
{
    std::lock_guard<std::mutex> g(mutex_);
    refreshLocked();
    return generation_;
}

} // namespace twqz::sim
