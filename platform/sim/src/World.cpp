/*
 * Keeps a simulated world of monitors, displays, sensors and light boxes in a folder, with
 * world.xml as its description and a store file for each monitor. Reads start at config(), which
 * parses world.xml again when its version changes and returns a snapshot; live objects then come
 * from caches guarded by mutex_. Edits go through editWorld(), which changes the XML under the
 * file lock, checks it by parsing and replaces the file, so the next config() sees it. Code
 * needing both locks takes the file lock first. Colours come from the monitor's patch or the
 * display's signal, through the monitor's pipeline.
 */
#include "sim/World.h"

#include "sim/AtomicFile.h"
#include "sim/DefaultWorld.h"
#include "sim/Edid.h"
#include "sim/FileLock.h"
#include "sim/Hooks.h"
#include "sim/SelfCalibration.h"
#include "sim/Sensor.h"
#include "sim/SimClock.h"
#include "sim/SimError.h"
#include "tempfile/TemporaryFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <tinyxml2.h>
#include <unistd.h>
#include <vector>

namespace twqz::sim {

namespace {

// Returns the first child of that name, or appends a new one, so setters also work on a world file
// that lacks the section. doc must own parent, because tinyxml2 nodes belong to the document that
// made them.
tinyxml2::XMLElement* child(tinyxml2::XMLDocument& doc, tinyxml2::XMLElement* parent, const char* name)
{
    auto* e = parent->FirstChildElement(name);
    if (!e) {
        e = doc.NewElement(name);
        parent->InsertEndChild(e);
    }
    return e;
}

// Looks only at direct children of the first group element. A missing group or an item without a
// serial attribute counts as no match, and the first of two equal serials is returned.
tinyxml2::XMLElement* findBySerial(tinyxml2::XMLElement* root, const char* group, const char* item,
                                   const std::string& serial)
{
    auto* g = root->FirstChildElement(group);
    for (auto* e = g ? g->FirstChildElement(item) : nullptr; e; e = e->NextSiblingElement(item))
        if (const char* s = e->Attribute("serial"); s && serial == s)
            return e;
    return nullptr;
}

} // namespace

// Tries TWQZ_SIM_DIR, then HOME, then the user database, and treats a variable set to nothing like
// an unset one. TWQZ_SIM_DIR is used as it stands, while a home folder gets the suffix: /home/me
// becomes /home/me/.local/state/twqz/sim.
std::string World::defaultFolder()
{
    if (const char* d = std::getenv("TWQZ_SIM_DIR"); d && *d)
        return d;
    const char* home = std::getenv("HOME");
    std::string h = home && *home ? home : "";
    if (h.empty())
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
            h = pw->pw_dir;
    if (h.empty())
        throw SimError(SimError::Kind::Io, "no home folder for the simulated world; set TWQZ_SIM_DIR");
    return h + "/.local/state/twqz/sim";
}

// The environment is read on each call, so changing TWQZ_SIM_DIR switches to another world;
// holders of the former one keep it alive through their shared_ptr.
std::shared_ptr<World> World::current()
{
    static std::mutex m;
    static std::shared_ptr<World> world;
    std::string folder = defaultFolder();
    std::lock_guard<std::mutex> g(m);
    // The constructor runs with m locked, so nothing it calls may come back to current(). If it
    // throws, world keeps its old value and the next call tries again.
    if (!world || world->folder() != folder)
        world = std::make_shared<World>(folder);
    return world;
}

// config() at the end loads the file at once, so an unreadable world fails here and not at the
// first query.
World::World(std::string folder) : folder_(std::move(folder))
{
    clock_ = std::make_unique<SimClock>(*this);
    hooks_ = std::make_unique<Hooks>(*this);
    ensureCreated();
    config();
}

// Defined here, where SimClock and Hooks are complete types, as the unique_ptr members need for
// deleting them.
World::~World() = default;

// Unlike ensureCreated(), this replaces an existing world.xml, yet it keeps the stores of monitors
// that already have one, so their saved values survive.
void World::install(const std::string& folder, const std::string& xml)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        throw SimError(SimError::Kind::Io, "cannot create the world folder " + folder + ": " + ec.message());
    std::string path = folder + "/world.xml";
    // Parsed before the lock and before any file is written: XML that does not parse leaves the
    // present world as it was.
    auto cfg = WorldConfig::parse(xml, path);
    FileLock lock(folder + "/.lock");
    for (const auto& m : cfg->monitors) {
        std::string store = folder + "/monitor-" + m.serial + ".xml";
        if (!AtomicFile::read(store))
            MonitorState::create(store, m.serial, m.product);
    }
    // Written last, so a reader that sees the new world also finds a store for each monitor in it.
    AtomicFile::replace(path, xml);
}

// Prepares the folder and writes the default world if there is none. Everything after the folder
// itself happens under the file lock, so of two processes starting together one creates the files
// and the other finds them.
void World::ensureCreated()
{
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec)
        throw SimError(SimError::Kind::Io, "cannot create the world folder " + folder_ + ": " + ec.message());
    FileLock lock(lockPath());
    // Temporaries of killed writers: those nobody holds, and those of the older "<file>.tmp-XXXXXX" form.
    twqz::TemporaryFile::removeStaleIn(folder_);
    // With ec, a folder that cannot be opened gives an empty loop, and a file that cannot be
    // removed is passed over: leftovers should not stop the world from opening.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec))
        if (entry.path().filename().string().find(".tmp-") != std::string::npos)
            std::filesystem::remove(entry.path(), ec);
    if (AtomicFile::read(worldPath()))
        return;
    auto cfg = WorldConfig::parse(DefaultWorld::xml(), worldPath());
    for (const auto& m : cfg->monitors)
        if (!AtomicFile::read(monitorPath(m.serial)))
            MonitorState::create(monitorPath(m.serial), m.serial, m.product);
    // world.xml marks the set-up as finished. If the process dies before this, the next start
    // keeps the stores already made, creates the rest and writes it then.
    AtomicFile::replace(worldPath(), DefaultWorld::xml());
}

// The returned snapshot is const and shared: a later reload replaces config_ but not what a caller
// holds. Methods here therefore fetch it once and use it throughout, so their lookups agree with
// each other.
std::shared_ptr<const WorldConfig> World::config()
{
    std::lock_guard<std::mutex> g(mutex_);
    // The version must be read before the text. If a writer goes from version 5 to 6 in between,
    // the new text is kept under 5 and the next call simply parses again; the other way round, old
    // text would be kept under 6 and stay.
    unsigned long long v = AtomicFile::version(worldPath());
    if (config_ && v == configVersion_)
        return config_;
    auto text = AtomicFile::read(worldPath());
    if (!text)
        throw SimError(SimError::Kind::NotFound, "world file " + worldPath() + " is missing");
    config_ = WorldConfig::parse(*text, worldPath());
    configVersion_ = v;
    return config_;
}

// The temporary shared_ptr lives until the end of the full expression, so the reference stays
// valid for the whole call.
std::shared_ptr<MonitorState> World::monitor(const std::string& serial, const std::string& product)
{
    return monitorIn(*config(), serial, product);
}

// Returns the one cached store for the serial, making a new one if there is none or the model
// object has changed. The caller passes its own snapshot so that this lookup uses the same world
// as its earlier ones.
std::shared_ptr<MonitorState> World::monitorIn(const WorldConfig& cfg, const std::string& serial,
                                               const std::string& product)
{
    const MonitorEntry* e = cfg.monitor(serial, product);
    if (!e)
        throw SimError(SimError::Kind::NotFound, "no monitor " + serial + " " + product + " in the world");
    std::shared_ptr<MonitorState> state;
    // Usually one pass. If the cached store has an outdated model and is held, the first pass only
    // picks it out, hold(false) releases it without the mutex, and the second pass finds it no
    // longer held and replaces it.
    while (!state) {
        std::shared_ptr<MonitorState> unwritten;
        {
            std::lock_guard<std::mutex> g(mutex_);
            // Compared by address below, not by content. at() throws if the product has no model,
            // which operator[] could not do on a const map.
            auto model = cfg.models.at(product);
            auto& slot = monitors_[serial];
            // A reloaded world brings new models: a new store object, so holders of the old one keep
            // a consistent model. A held one writes its changes first, for the new one to read.
            if (slot && &slot->model() != model.get() && slot->held())
                unwritten = slot;
            else if (!slot || &slot->model() != model.get())
                slot = std::make_shared<MonitorState>(monitorPath(serial), lockPath(), serial, model, storesHeld_);
            if (!unwritten)
                state = slot;
        }
        if (unwritten)
            unwritten->hold(false); // outside the world's mutex: the file lock is taken first everywhere
    }
    // Runs on each fetch, cached or new, so callers get the state after it. mutex_ is free by now,
    // which matters because the call receives the world and may use methods that lock it.
    SelfCalibration::advance(*this, *state);
    return state;
}

// Applies to stores that exist and, through storesHeld_, to those monitorIn() creates later. Flag
// and list are taken under one lock, so a store created meanwhile is either in the list or made
// with the new flag.
void World::holdStores(bool held)
{
    std::vector<std::shared_ptr<MonitorState>> stores;
    {
        std::lock_guard<std::mutex> g(mutex_);
        storesHeld_ = held;
        for (const auto& [serial, store] : monitors_)
            stores.push_back(store);
    }
    // Called on copies of the pointers after mutex_ is released, which keeps the lock order and
    // keeps each store alive even if its cache slot is replaced meanwhile.
    for (const auto& store : stores)
        store->hold(held);
}

// Takes the product from the world's entry, then continues with the same snapshot, so a reload
// cannot come between the two lookups.
std::shared_ptr<MonitorState> World::monitor(const std::string& serial)
{
    auto cfg = config();
    const MonitorEntry* e = cfg->monitor(serial);
    if (!e)
        throw SimError(SimError::Kind::NotFound, "no monitor " + serial + " in the world");
    return monitorIn(*cfg, serial, e->product);
}

std::shared_ptr<DisplayState> World::display(int id) { return displayIn(*config(), id); }

// A changed gamma size calls for a new DisplayState, since the old one was made for the old table
// length. Code still holding the old object keeps it.
std::shared_ptr<DisplayState> World::displayIn(const WorldConfig& cfg, int id)
{
    const DisplaySpec* d = cfg.display(id);
    if (!d)
        throw SimError(SimError::Kind::NotFound, "no display " + std::to_string(id) + " in the world");
    std::lock_guard<std::mutex> g(mutex_);
    auto& slot = displays_[id];
    if (!slot || slot->gammaSize() != d->gammaSize)
        slot = std::make_shared<DisplayState>(displayPath(id), lockPath(), id, d->gammaSize);
    return slot;
}

// The world is asked first on each call, so a sensor removed from world.xml is refused even while
// its object is cached. The noise seed is passed on creation only; editing the world's seed does
// not reach a cached sensor this way.
std::shared_ptr<Sensor> World::sensor(const std::string& serial)
{
    auto cfg = config();
    if (!cfg->sensor(serial))
        throw SimError(SimError::Kind::NotFound, "no sensor " + serial + " in the world");
    std::lock_guard<std::mutex> g(mutex_);
    auto& slot = sensors_[serial];
    if (!slot)
        slot = std::make_shared<Sensor>(*this, serial, NoiseSource::seedFor(cfg->seed, serial));
    return slot;
}

// A sensor entry alone is not enough: its USB part must be present. The object has its own cache,
// apart from the Sensor of the same serial.
std::shared_ptr<UsbColorimeter> World::colorimeter(const std::string& serial)
{
    auto cfg = config();
    const SensorSpec* s = cfg->sensor(serial);
    if (!s || !s->usb.present)
        throw SimError(SimError::Kind::NotFound, "no USB colorimeter " + serial + " in the world");
    std::lock_guard<std::mutex> g(mutex_);
    auto& slot = colorimeters_[serial];
    if (!slot)
        slot = std::make_shared<UsbColorimeter>(*this, serial);
    return slot;
}

std::shared_ptr<const Pipeline> World::pipeline(const std::string& serial) { return pipelineOf(*monitor(serial)); }

// Rebuilds only when the monitor's generation differs from the cached one, so repeated colour
// queries on an unchanged monitor share one pipeline.
std::shared_ptr<const Pipeline> World::pipelineOf(MonitorState& m)
{
    // Read before building: if the monitor changes during the build, the result is stored under
    // the older number and the next call builds again.
    std::uint64_t gen = m.generation();
    {
        std::lock_guard<std::mutex> g(mutex_);
        auto it = pipelines_.find(m.serial());
        if (it != pipelines_.end() && it->second.generation == gen && it->second.pipeline)
            return it->second.pipeline;
    }
    // Built without mutex_, so other lookups need not wait. Two threads may both build; the later
    // one stored replaces the other, and each caller keeps a usable pipeline.
    auto p = std::make_shared<const Pipeline>(Pipeline::fromMonitor(m));
    std::lock_guard<std::mutex> g(mutex_);
    pipelines_[m.serial()] = CachedPipeline{gen, p};
    return p;
}

// Tells whether the monitor's own patch covers a display point, and writes rgb only when it
// returns true. has() comes first so that a model without the patch is never asked for its values.
bool World::hardwarePatchAt(const DisplaySpec& d, MonitorState& m, long x, long y, Vec3& rgb)
{
    if (!m.has("ColorPatchShown") || m.getNumber("ColorPatchShown") == 0)
        return false;
    auto r = m.get("ColorPatchRect");
    // The rectangle is in panel pixels, the point in display pixels. With a panel 1920 wide and a
    // display 960 wide, x = 100 becomes 200.
    double nx = double(x) * double(m.model().fact("width")) / double(d.width);
    double ny = double(y) * double(m.model().fact("height")) / double(d.height);
    // Left and top edges belong to the patch, right and bottom do not: x 100 with width 50 covers
    // 100 up to just below 150. Negating the whole test also puts a NaN, as from 0/0 with a
    // display width of 0, outside.
    if (!(nx >= r[0] && nx < r[0] + r[2] && ny >= r[1] && ny < r[1] + r[3]))
        return false;
    auto c = m.get("ColorPatchColor");
    rgb = {c[0], c[1], c[2]};
    return true;
}

// Signal at a point before the pipeline; the monitor's patch lies over whatever the display shows.
// hardwarePatch may be null, and is cleared first so that it is set on each path, even if the
// display is unknown.
Vec3 World::signalAt(int displayId, long x, long y, bool* hardwarePatch)
{
    auto cfg = config();
    if (hardwarePatch)
        *hardwarePatch = false;
    const DisplaySpec* d = cfg->display(displayId);
    if (!d)
        throw SimError(SimError::Kind::NotFound, "no display " + std::to_string(displayId) + " in the world");
    if (const MonitorEntry* me = cfg->monitorOnDisplay(displayId)) {
        Vec3 rgb;
        if (hardwarePatchAt(*d, *monitorIn(*cfg, me->serial, me->product), x, y, rgb)) {
            if (hardwarePatch)
                *hardwarePatch = true;
            return rgb;
        }
    }
    return displayIn(*cfg, displayId)->colourAt(x, y);
}

// Light at a point: the patch or the display's signal, evaluated by the pipeline of the monitor
// there. An unknown display throws.
Vec3 World::displayXYZ(int displayId, long x, long y)
{
    auto cfg = config();
    const DisplaySpec* d = cfg->display(displayId);
    if (!d)
        throw SimError(SimError::Kind::NotFound, "no display " + std::to_string(displayId) + " in the world");
    const MonitorEntry* me = cfg->monitorOnDisplay(displayId);
    // No monitor or a point off the display means no light, not an error. On a display 1920 wide,
    // the last valid x is 1919.
    if (!me || x < 0 || y < 0 || x >= d->width || y >= d->height)
        return {0, 0, 0};
    auto m = monitorIn(*cfg, me->serial, me->product);
    Vec3 s;
    if (!hardwarePatchAt(*d, *m, x, y, s))
        s = displayIn(*cfg, displayId)->signalAt(x, y);
    return pipelineOf(*m)->evaluate(s);
}

// An unknown display throws, while a known one without a monitor gives an empty vector; callers
// can tell the two apart.
std::vector<std::uint8_t> World::edid(int displayId)
{
    auto cfg = config();
    if (!cfg->display(displayId))
        throw SimError(SimError::Kind::NotFound, "no display " + std::to_string(displayId) + " in the world");
    const MonitorEntry* me = cfg->monitorOnDisplay(displayId);
    if (!me)
        return {};
    return Edid::build(*me, *cfg->model(me->product));
}

template <typename F, typename G>
void World::editWorld(F f, G beforeWrite)
{
    // Held from reading to replacing, so two processes cannot both start from the same text and
    // lose one edit. If f, the check or beforeWrite throws, the lock is released and world.xml
    // stays as it was.
    FileLock lock(lockPath());
    // Read from disk, not taken from config_, which may be older than the file.
    auto text = AtomicFile::read(worldPath());
    if (!text)
        throw SimError(SimError::Kind::NotFound, "world file " + worldPath() + " is missing");
    tinyxml2::XMLDocument doc;
    // Testing for the root here means that f can rely on a non-null element.
    if (doc.Parse(text->data(), text->size()) != tinyxml2::XML_SUCCESS || !doc.FirstChildElement("world"))
        throw SimError(SimError::Kind::Corrupt, "world file " + worldPath() + " is not valid XML");
    f(doc, doc.FirstChildElement("world"));
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    std::string out = printer.CStr();
    WorldConfig::parse(out, worldPath()); // a bad edit never lands
    // Runs once the edit has been accepted but before it becomes visible: the place for files that
    // the new world refers to.
    beforeWrite();
    AtomicFile::replace(worldPath(), out);
}

template <typename F>
void World::editWorld(F f)
{
    editWorld(f, [] {});
}

// Searches monitors, then sensors, then light boxes, and changes the first match, so a serial used
// in two groups reaches the earlier group only.
void World::setPlugged(const std::string& serial, bool plugged)
{
    editWorld([&](tinyxml2::XMLDocument&, tinyxml2::XMLElement* root) {
        auto* e = findBySerial(root, "monitors", "monitor", serial);
        if (!e)
            e = findBySerial(root, "sensors", "sensor", serial);
        if (!e)
            e = findBySerial(root, "lightboxes", "lightbox", serial);
        if (!e)
            throw SimError(SimError::Kind::NotFound, "no monitor or external sensor " + serial +
                                                         " in the world, nor a light box (built-in sensors follow "
                                                         "their monitor)");
        e->SetAttribute("plugged", plugged ? 1 : 0);
    });
}

// The store is created in the second callback: an entry that fails the parse leaves no store
// behind, and world.xml does not name a monitor before its store exists.
void World::addMonitor(const MonitorEntry& monitor)
{
    if (AtomicFile::read(monitorPath(monitor.serial)))
        throw SimError(SimError::Kind::BadArgument, "a store for monitor " + monitor.serial + " exists already");
    editWorld(
        [&](tinyxml2::XMLDocument& doc, tinyxml2::XMLElement* root) {
            if (findBySerial(root, "monitors", "monitor", monitor.serial))
                throw SimError(SimError::Kind::BadArgument, "monitor " + monitor.serial + " is in the world already");
            auto* e = doc.NewElement("monitor");
            e->SetAttribute("serial", monitor.serial.c_str());
            e->SetAttribute("product", monitor.product.c_str());
            e->SetAttribute("display", monitor.display);
            e->SetAttribute("plugged", monitor.plugged ? 1 : 0);
            child(doc, root, "monitors")->InsertEndChild(e);
        },
        [&] { MonitorState::create(monitorPath(monitor.serial), monitor.serial, monitor.product); });
}

void World::setTimeScale(double scale)
{
    // Written as a negation so that NaN is refused too; scale < 0 would let it through. Zero is
    // allowed.
    if (!(scale >= 0))
        throw SimError(SimError::Kind::BadArgument, "time scale must be 0 or more");
    editWorld([&](tinyxml2::XMLDocument& doc, tinyxml2::XMLElement* root) {
        child(doc, root, "time")->SetAttribute("scale", scale);
    });
}

void World::setMeasurementMs(double ms)
{
    if (!(ms >= 0))
        throw SimError(SimError::Kind::BadArgument, "measurement time must be 0 or more");
    editWorld([&](tinyxml2::XMLDocument& doc, tinyxml2::XMLElement* root) {
        child(doc, root, "time")->SetAttribute("measurementMs", ms);
    });
}

void World::setJournal(bool on)
{
    editWorld([&](tinyxml2::XMLDocument& doc, tinyxml2::XMLElement* root) {
        child(doc, root, "hooks")->SetAttribute("journal", on ? 1 : 0);
    });
}

// Appends a fault and leaves earlier ones in place, so several may exist for one function. Calls
// are counted from 1.
void World::addFault(const FaultSpec& fault)
{
    if (fault.function.empty() || fault.call < 1)
        throw SimError(SimError::Kind::BadArgument, "a fault needs a function and a call number of 1 or more");
    editWorld([&](tinyxml2::XMLDocument& doc, tinyxml2::XMLElement* root) {
        auto* f = doc.NewElement("fault");
        f->SetAttribute("function", fault.function.c_str());
        f->SetAttribute("call", static_cast<int64_t>(fault.call));
        char code[16];
        // Always eight hex digits: 5 becomes 0x00000005 and -1 becomes 0xFFFFFFFF. With the
        // terminator that takes 11 of the 16 bytes.
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(fault.code));
        f->SetAttribute("code", code);
        if (fault.action != FaultSpec::Action::Fail)
            f->SetAttribute("action", FaultSpec::actionName(fault.action));
        child(doc, root, "hooks")->InsertEndChild(f);
    });
}

void World::clearFaults()
{
    editWorld([&](tinyxml2::XMLDocument& doc, tinyxml2::XMLElement* root) {
        auto* h = child(doc, root, "hooks");
        // Asks for the first fault each time, because a deleted element can no longer lead to its
        // sibling. Other content of the hooks element stays.
        while (auto* f = h->FirstChildElement("fault"))
            h->DeleteChild(f);
    });
}

void World::placeSensor(const std::string& serial, int displayId, long x, long y)
{
    editWorld([&](tinyxml2::XMLDocument&, tinyxml2::XMLElement* root) {
        auto* e = findBySerial(root, "sensors", "sensor", serial);
        if (!e)
            throw SimError(SimError::Kind::NotFound, "no external sensor " + serial + " in the world");
        // A sensor is in one place, so the light box link goes when it moves to a display; for a
        // sensor without that link this does nothing.
        e->DeleteAttribute("lightbox");
        e->SetAttribute("display", displayId);
        // tinyxml2 has overloads for int and for 64-bit integers; the cast picks one, where a
        // plain long can be ambiguous on some platforms.
        e->SetAttribute("x", static_cast<int64_t>(x));
        e->SetAttribute("y", static_cast<int64_t>(y));
    });
}

void World::placeSensorOnLightBox(const std::string& serial, const std::string& lightBox)
{
    editWorld([&](tinyxml2::XMLDocument&, tinyxml2::XMLElement* root) {
        auto* e = findBySerial(root, "sensors", "sensor", serial);
        if (!e)
            throw SimError(SimError::Kind::NotFound, "no external sensor " + serial + " in the world");
        if (!findBySerial(root, "lightboxes", "lightbox", lightBox))
            throw SimError(SimError::Kind::NotFound, "no light box " + lightBox + " in the world");
        // The counterpart of placeSensor(): display 0 takes the sensor off its display, while the
        // stored x and y remain.
        e->SetAttribute("display", 0);
        e->SetAttribute("lightbox", lightBox.c_str());
    });
}

// Overwrites each attribute listed here, so pass a complete spec, normally a changed copy of the
// current one; a field left at its initial value replaces the stored one. A box that is not in the
// world is refused, not added.
void World::setLightBox(const LightBoxSpec& box)
{
    editWorld([&](tinyxml2::XMLDocument&, tinyxml2::XMLElement* root) {
        auto* e = findBySerial(root, "lightboxes", "lightbox", box.serial);
        if (!e)
            throw SimError(SimError::Kind::NotFound, "no light box " + box.serial + " in the world");
        const LightResponse& l = box.light;
        e->SetAttribute("productType", box.productType);
        e->SetAttribute("transport", LightBoxSpec::transportName(box.transport));
        e->SetAttribute("plugged", box.plugged ? 1 : 0);
        e->SetAttribute("mode", box.remote ? "remote" : "normal");
        e->SetAttribute("brightness1", box.brightness1);
        e->SetAttribute("brightness2", box.brightness2);
        e->SetAttribute("counter1", static_cast<int64_t>(box.counter1));
        e->SetAttribute("counter2", static_cast<int64_t>(box.counter2));
        e->SetAttribute("reply", LightBoxSpec::replyName(box.reply));
        e->SetAttribute("response", LightResponse::kindName(l.kind));
        e->SetAttribute("minCd", l.minCd);
        e->SetAttribute("maxCd", l.maxCd);
        e->SetAttribute("lagMs", l.lagMs);
        e->SetAttribute("stuckLow", l.stuckLow);
        e->SetAttribute("stuckHigh", l.stuckHigh);
        e->SetAttribute("x", l.x);
        e->SetAttribute("y", l.y);
        e->SetAttribute("fromCd", box.fromCd);
        e->SetAttribute("changedMs", box.changedMs);
    });
}

} // namespace twqz::sim
