/*
 * Turns the XML text of a world file into a WorldConfig and answers lookups on the result.
 * WorldConfig::parse reads the groups under <world> in a fixed order, so that what a monitor or
 * sensor refers to (models, displays, light boxes) is loaded before the reference is checked. The
 * helpers at the top each convert one element and throw SimError of kind Corrupt on a bad value;
 * parse catches these and adds the file path. The lookup methods search the filled containers, and
 * parse itself uses them to find duplicates and dangling references. After the listed sensors it
 * appends one more for each monitor whose model has a built-in sensor.
 */
#include "sim/WorldConfig.h"

#include "XmlUtil.h"
#include "sim/SimError.h"
#include "sim/SimResultCodes.h"

#include <algorithm>
#include <tinyxml2.h>

namespace twqz::sim {

namespace {

// Reads the optical attributes of a sensor element. An absent device gives id 0, which parse later
// rejects, so the id is in effect mandatory.
SensorOptics opticsFrom(const tinyxml2::XMLElement& e)
{
    SensorOptics o;
    o.deviceId = static_cast<int>(xml::number(e, "device", 0));
    // The list is either empty (attribute absent) or exactly 9 long, because xml::numbers throws
    // on any other count. That makes the copy fit, and an absent attribute leaves the default
    // matrix in place.
    auto mm = xml::numbers(e, "mismatch", 9);
    if (!mm.empty())
        std::copy(mm.begin(), mm.end(), o.mismatch.m.begin());
    o.noiseRelative = xml::number(e, "noiseRelative", 0);
    o.noiseAbsolute = xml::number(e, "noiseAbsolute", 0);
    // Same contract as above: three values or none, so indexing 0 to 2 after the empty test stays
    // in range.
    auto dark = xml::numbers(e, "darkOffset", 3);
    if (!dark.empty())
        o.darkOffset = {dark[0], dark[1], dark[2]};
    if (o.noiseRelative < 0 || o.noiseAbsolute < 0)
        throw SimError(SimError::Kind::Corrupt, xml::where(e) + ": negative noise");
    return o;
}

// Accepts 1 to max characters from a fixed ASCII set. The explicit ranges keep the result
// independent of the locale, which isalnum would not.
bool validSerial(const std::string& s, std::size_t max)
{
    if (s.empty() || s.size() > max)
        return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_';
    });
}

// Finds name in the table and casts its index to the enum, so a table must list its names in
// enumerator order starting at 0. The match is exact and case-sensitive. On no match it returns
// false and leaves *out untouched.
template <typename E, std::size_t N>
bool nameToEnum(const char* const (&names)[N], const std::string& name, E* out)
{
    for (std::size_t i = 0; i < N; ++i)
        if (name == names[i]) {
            *out = static_cast<E>(i);
            return true;
        }
    return false;
}

// The position is the Fault value: "checksum" at index 2 becomes static_cast<Fault>(2), and
// faultName indexes the same table the other way. Inserting or moving a name without the same
// change to the enum shifts the meaning of the ones after it.
const char* const kFaultNames[] = {"none",         "junk",       "checksum",   "refuse",    "echo",
                                   "length",       "shortwrite", "writefail",  "silent",    "headerstall",
                                   "payloadstall", "slow",       "neverready", "notstarted"};

// Reads the USB side of a sensor element. Nearly every attribute falls back to the value a
// default-constructed spec already holds, so those defaults live in the struct and not here.
UsbColorimeterSpec usbColorimeterFrom(const tinyxml2::XMLElement& e)
{
    UsbColorimeterSpec u;
    // Only builds the exception, prefixed with the element and its line; the caller still has to
    // write throw.
    auto bad = [&](const std::string& why) { return SimError(SimError::Kind::Corrupt, xml::where(e) + ": " + why); };
    const std::string link = xml::text(e, "link");
    // Without a link the sensor has no USB device: the default spec goes back at once, and the
    // other USB attributes are neither read nor checked.
    if (link.empty())
        return u;
    if (link != "ftdi")
        throw bad("link is ftdi or absent");
    u.present = true;
    u.description = xml::text(e, "description", u.description);
    // The default applies only when the attribute is absent, so an explicit empty description
    // arrives here as empty and is refused.
    if (u.description.empty() || u.description.size() > 63)
        throw bad("description of 1 to 63 characters needed");
    u.deviceId = static_cast<std::uint32_t>(xml::number(e, "deviceId", u.deviceId));
    u.versionWord = static_cast<std::uint32_t>(xml::number(e, "versionWord", u.versionWord));
    u.claimed = xml::number(e, "claimed", 0) != 0;
    u.readyPolls = static_cast<int>(xml::number(e, "readyPolls", u.readyPolls));
    u.countsPerCd = xml::number(e, "countsPerCd", u.countsPerCd);
    u.sensitivityFactor = xml::number(e, "sensitivityFactor", u.sensitivityFactor);
    u.fullScale = xml::number(e, "fullScale", u.fullScale);
    u.laserAvailable = xml::number(e, "laserAvailable", 1) != 0;
    u.replyDelayMs = xml::number(e, "replyDelayMs", u.replyDelayMs);
    if (!UsbColorimeterSpec::faultFromName(xml::text(e, "fault", "none"), &u.fault))
        throw bad("unknown fault '" + xml::text(e, "fault") + "'");
    u.faultReply = static_cast<long>(xml::number(e, "faultReply", 0));
    u.faultAfter = static_cast<long>(xml::number(e, "faultAfter", 0));
    // Held as a double until the range check has passed. Narrowing to a byte first would turn 256
    // into 0 and hide the error.
    const double code = xml::number(e, "faultCode", u.faultCode);
    u.slowByteMs = xml::number(e, "slowByteMs", u.slowByteMs);
    // The negated comparisons, such as !(x > 0), also reject NaN, which strtod can produce from
    // the text "nan"; x <= 0 would let it through.
    if (u.readyPolls < 0 || !(u.countsPerCd > 0) || !(u.sensitivityFactor > 0) || !(u.fullScale > 0) ||
        !(u.replyDelayMs >= 0) || u.faultReply < 0 || u.faultAfter < 0 || code < 0 || code > 255 ||
        !(u.slowByteMs >= 0))
        throw bad("readyPolls, faultReply, faultAfter, replyDelayMs, slowByteMs >= 0, countsPerCd and fullScale > 0, "
                  "faultCode a "
                  "byte needed");
    u.faultCode = static_cast<std::uint8_t>(code);
    return u;
}

// These three tables follow the same rule as kFaultNames: index equals enum value, so "stuck" is
// Kind value 2 and "serial" is Transport value 1.
const char* const kResponseNames[] = {"linear", "lag", "stuck"};
const char* const kTransportNames[] = {"d2xx", "serial"};
const char* const kReplyNames[] = {"ok", "garbage", "short", "silent"};

// Reads one light box, checking each group of values right after reading it, so the error names
// the first group that fails. Uniqueness of the serial is left to parse, which knows the other
// boxes.
LightBoxSpec lightBoxFrom(const tinyxml2::XMLElement& e)
{
    LightBoxSpec b;
    auto bad = [&](const std::string& why) { return SimError(SimError::Kind::Corrupt, xml::where(e) + ": " + why); };
    b.serial = xml::text(e, "serial");
    if (!validSerial(b.serial, 15))
        throw bad("serial of 1 to 15 letters, digits, '-' or '_' needed");
    b.productType = static_cast<int>(xml::number(e, "productType", 1));
    if (!LightBoxSpec::transportFromName(xml::text(e, "transport", "d2xx"), &b.transport))
        throw bad("transport is d2xx or serial");
    b.plugged = xml::number(e, "plugged", 1) != 0;
    // The mode is stored only as a flag, so any other word has to be refused here or it would
    // silently count as normal.
    const std::string mode = xml::text(e, "mode", "normal");
    if (mode != "normal" && mode != "remote")
        throw bad("mode is normal or remote");
    b.remote = mode == "remote";
    b.brightness1 = static_cast<int>(xml::number(e, "brightness1", 100));
    b.brightness2 = static_cast<int>(xml::number(e, "brightness2", 100));
    b.counter1 = static_cast<long>(xml::number(e, "counter1", 0));
    b.counter2 = static_cast<long>(xml::number(e, "counter2", 0));
    if (b.brightness1 < 0 || b.brightness1 > 100 || b.brightness2 < 0 || b.brightness2 > 100)
        throw bad("brightness runs from 0 to 100");
    if (b.counter1 < 0 || b.counter1 > 99999 || b.counter2 < 0 || b.counter2 > 99999)
        throw bad("counters run from 0 to 99999");
    if (!LightBoxSpec::replyFromName(xml::text(e, "reply", "ok"), &b.reply))
        throw bad("reply is ok, garbage, short or silent");
    // A reference into b, so the assignments below fill the light box directly.
    LightResponse& l = b.light;
    if (!LightResponse::kindFromName(xml::text(e, "response", "linear"), &l.kind))
        throw bad("response is linear, lag or stuck");
    l.minCd = xml::number(e, "minCd", l.minCd);
    l.maxCd = xml::number(e, "maxCd", l.maxCd);
    l.lagMs = xml::number(e, "lagMs", l.lagMs);
    l.stuckLow = static_cast<int>(xml::number(e, "stuckLow", l.stuckLow));
    l.stuckHigh = static_cast<int>(xml::number(e, "stuckHigh", l.stuckHigh));
    l.x = xml::number(e, "x", l.x);
    l.y = xml::number(e, "y", l.y);
    // Written as a negated conjunction so that a NaN in any of the three values fails too. Equal
    // minCd and maxCd are allowed.
    if (!(l.minCd >= 0 && l.maxCd >= l.minCd && l.lagMs >= 0))
        throw bad("0 <= minCd <= maxCd and lagMs >= 0 needed");
    // Three tests bound both ends: with low at least 0, high at most 100 and low not above high,
    // neither can leave 0 to 100.
    if (l.stuckLow < 0 || l.stuckHigh > 100 || l.stuckLow > l.stuckHigh)
        throw bad("0 <= stuckLow <= stuckHigh <= 100 needed");
    // Keeps z = 1 - x - y positive and y non-zero, as conversion from chromaticity to XYZ divides
    // by y. For example x 0.31 and y 0.33 leave z at 0.36.
    if (!(l.x > 0 && l.y > 0 && l.x + l.y < 1))
        throw bad("chromaticity x and y above 0 with x + y below 1 needed");
    b.fromCd = xml::number(e, "fromCd", -1);
    b.changedMs = xml::number(e, "changedMs", 0);
    return b;
}

} // namespace

// Indexes the table without a bounds check, so fault must be one of the listed enumerators. The
// other table-based name methods below have the same precondition.
const char* UsbColorimeterSpec::faultName(Fault fault) { return kFaultNames[static_cast<int>(fault)]; }

bool UsbColorimeterSpec::faultFromName(const std::string& name, Fault* fault)
{
    return nameToEnum(kFaultNames, name, fault);
}

const char* LightResponse::kindName(Kind kind) { return kResponseNames[static_cast<int>(kind)]; }

bool LightResponse::kindFromName(const std::string& name, Kind* kind) { return nameToEnum(kResponseNames, name, kind); }

const char* LightBoxSpec::transportName(Transport t) { return kTransportNames[static_cast<int>(t)]; }

bool LightBoxSpec::transportFromName(const std::string& name, Transport* t)
{
    return nameToEnum(kTransportNames, name, t);
}

const char* LightBoxSpec::replyName(Reply r) { return kReplyNames[static_cast<int>(r)]; }

bool LightBoxSpec::replyFromName(const std::string& name, Reply* r) { return nameToEnum(kReplyNames, name, r); }

// Uses a switch, not a table, so the spelling does not depend on enumerator order. Fail, and any
// value outside the enum, ends up at the final return.
const char* FaultSpec::actionName(Action action)
{
    switch (action) {
    case Action::Hang: return "hang";
    case Action::Spin: return "spin";
    case Action::Fail: break;
    }
    return "fail";
}

// Compares against actionName so that each spelling exists once. A new action needs a case there
// and an entry in this list; otherwise its name is not recognised.
bool FaultSpec::actionFromName(const std::string& name, Action* action)
{
    for (Action a : {Action::Fail, Action::Hang, Action::Spin})
        if (name == actionName(a)) {
            *action = a;
            return true;
        }
    return false;
}

// Either returns a fully checked configuration or throws; a partly filled one never reaches the
// caller. The path is used only in error messages, since the content comes in as text.
std::shared_ptr<WorldConfig> WorldConfig::parse(const std::string& text, const std::string& path)
{
    tinyxml2::XMLDocument doc;
    // Syntax errors and a missing root are reported with the path already in the message, so they
    // are thrown outside the try block below, which would add it a second time.
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
        throw SimError(SimError::Kind::Corrupt, "world file " + path + " is not valid XML: " + doc.ErrorStr());
    const auto* root = doc.FirstChildElement("world");
    if (!root)
        throw SimError(SimError::Kind::Corrupt, "world file " + path + " has no <world> element");
    auto w = std::make_shared<WorldConfig>();
    try {
        // Each group is optional and is looked up by name, so its place in the file does not
        // matter. If a group occurs twice, only the first is read.
        if (const auto* t = root->FirstChildElement("time")) {
            w->timeScale = xml::number(*t, "scale", 1.0);
            w->measurementMs = xml::number(*t, "measurementMs", 0.0);
            // Zero is accepted for both values; only negatives are refused.
            if (w->timeScale < 0 || w->measurementMs < 0)
                throw SimError(SimError::Kind::Corrupt, xml::where(*t) + ": negative time");
        }
        if (const auto* n = root->FirstChildElement("noise"))
            w->seed = static_cast<std::uint64_t>(xml::number(*n, "seed", 1));
        if (const auto* h = root->FirstChildElement("hooks")) {
            w->journal = xml::number(*h, "journal", 0) != 0;
            for (auto* f = h->FirstChildElement("fault"); f; f = f->NextSiblingElement("fault")) {
                FaultSpec fs;
                fs.function = xml::text(*f, "function");
                fs.call = static_cast<long>(xml::number(*f, "call", 1));
                // The two-step cast lets a code be written unsigned or signed: 0x80000001 and
                // -2147483647 both end as the int32 -2147483647. Going through long long matters
                // because converting a negative double straight to an unsigned type is undefined.
                fs.code = static_cast<std::int32_t>(static_cast<std::uint32_t>(
                    static_cast<long long>(xml::number(*f, "code", static_cast<uint32_t>(twqz::sim::kFailure)))));
                // Both checks come before push_back, so a stored fault has a function name and a
                // call number of at least 1.
                if (fs.function.empty() || fs.call < 1)
                    throw SimError(SimError::Kind::Corrupt, xml::where(*f) + ": function and call of 1 or more needed");
                if (!FaultSpec::actionFromName(xml::text(*f, "action", "fail"), &fs.action))
                    throw SimError(SimError::Kind::Corrupt, xml::where(*f) + ": action is fail, hang or spin");
                w->faults.push_back(fs);
            }
        }
        if (const auto* ms = root->FirstChildElement("models"))
            for (auto* m = ms->FirstChildElement("model"); m; m = m->NextSiblingElement("model")) {
                auto model = MonitorModel::fromXml(*m);
                // The product name is the key of the map; emplace refuses a key that exists, and
                // its second result reveals the duplicate.
                if (!w->models.emplace(model->product(), model).second)
                    throw SimError(SimError::Kind::Corrupt, xml::where(*m) + ": product listed twice");
            }
        if (const auto* ds = root->FirstChildElement("displays"))
            for (auto* d = ds->FirstChildElement("display"); d; d = d->NextSiblingElement("display")) {
                DisplaySpec s;
                s.id = static_cast<int>(xml::number(*d, "id", 0));
                s.x = static_cast<long>(xml::number(*d, "x", 0));
                s.y = static_cast<long>(xml::number(*d, "y", 0));
                s.width = static_cast<long>(xml::number(*d, "width", 1920));
                s.height = static_cast<long>(xml::number(*d, "height", 1200));
                s.gammaSize = static_cast<int>(xml::number(*d, "gammaSize", 1024));
                s.scale = xml::number(*d, "scale", 1.0);
                s.main = xml::number(*d, "main", 0) != 0;
                s.mirrorOf = static_cast<int>(xml::number(*d, "mirrorOf", 0));
                // Ids must be positive because 0 means "no display" in monitors and sensors. The
                // display being read is not in the list yet, so w->display finds only an earlier
                // one with the same id.
                if (s.id <= 0 || s.width <= 0 || s.height <= 0 || s.gammaSize < 2 || s.gammaSize > 65536 ||
                    s.scale <= 0 || w->display(s.id))
                    throw SimError(SimError::Kind::Corrupt, xml::where(*d) + ": bad or repeated display");
                w->displays.push_back(s);
            }
        if (const auto* ms = root->FirstChildElement("monitors"))
            for (auto* m = ms->FirstChildElement("monitor"); m; m = m->NextSiblingElement("monitor")) {
                MonitorEntry e;
                e.serial = xml::text(*m, "serial");
                e.product = xml::text(*m, "product");
                e.display = static_cast<int>(xml::number(*m, "display", 0));
                e.plugged = xml::number(*m, "plugged", 1) != 0;
                if (!validSerial(e.serial, 8))
                    throw SimError(SimError::Kind::Corrupt,
                                   xml::where(*m) + ": serial of 1 to 8 letters or digits needed");
                // The built-in sensor loop further down dereferences the model without a null test
                // and relies on this check.
                if (!w->model(e.product))
                    throw SimError(SimError::Kind::Corrupt, xml::where(*m) + ": no model '" + e.product + "'");
                // Display 0, the default, leaves the monitor unattached and skips the lookup.
                if (e.display && !w->display(e.display))
                    throw SimError(SimError::Kind::Corrupt,
                                   xml::where(*m) + ": no display " + std::to_string(e.display));
                if (w->monitor(e.serial))
                    throw SimError(SimError::Kind::Corrupt, xml::where(*m) + ": serial listed twice");
                w->monitors.push_back(e);
            }
        if (const auto* bs = root->FirstChildElement("lightboxes"))
            for (auto* b = bs->FirstChildElement("lightbox"); b; b = b->NextSiblingElement("lightbox")) {
                LightBoxSpec box = lightBoxFrom(*b);
                // Loaded before the sensors because a sensor may name a light box by its serial.
                if (w->lightBox(box.serial))
                    throw SimError(SimError::Kind::Corrupt, xml::where(*b) + ": serial listed twice");
                w->lightBoxes.push_back(box);
            }
        if (const auto* ss = root->FirstChildElement("sensors"))
            for (auto* s = ss->FirstChildElement("sensor"); s; s = s->NextSiblingElement("sensor")) {
                SensorSpec sp;
                sp.serial = xml::text(*s, "serial");
                sp.name = xml::text(*s, "name", "Colorimeter");
                sp.display = static_cast<int>(xml::number(*s, "display", 0));
                // -1 is what x and y hold when the file gives no position.
                sp.x = static_cast<long>(xml::number(*s, "x", -1));
                sp.y = static_cast<long>(xml::number(*s, "y", -1));
                sp.plugged = xml::number(*s, "plugged", 1) != 0;
                sp.lightBox = xml::text(*s, "lightbox");
                sp.optics = opticsFrom(*s);
                sp.usb = usbColorimeterFrom(*s);
                // Comes after optics and USB data are parsed, so an error in those is reported
                // first.
                if (!validSerial(sp.serial, 32) || sp.optics.deviceId <= 0)
                    throw SimError(SimError::Kind::Corrupt, xml::where(*s) + ": serial and device id needed");
                if (sp.display && !w->display(sp.display))
                    throw SimError(SimError::Kind::Corrupt,
                                   xml::where(*s) + ": no display " + std::to_string(sp.display));
                if (w->sensor(sp.serial))
                    throw SimError(SimError::Kind::Corrupt, xml::where(*s) + ": serial listed twice");
                // A sensor may lie on a display or on a light box, not both, and a named box must
                // exist. With neither given it is simply not placed.
                if (!sp.lightBox.empty() && (sp.display || !w->lightBox(sp.lightBox)))
                    throw SimError(SimError::Kind::Corrupt, xml::where(*s) + ": lies on no light box '" + sp.lightBox +
                                                                "' (or on a display too)");
                w->sensors.push_back(sp);
            }
        // A monitor whose model has a sensor brings its own.
        for (const auto& m : w->monitors) {
            // Not null: every monitor was accepted only after its product was found among the
            // models.
            const MonitorModel* model = w->model(m.product);
            if (!model->hasSensor())
                continue;
            SensorSpec sp;
            // The prefix sets the serial apart from the monitor's own: monitor "A123" gets sensor
            // "BA123". Display and plugged state are taken from the monitor, so the two agree.
            sp.serial = "B" + m.serial;
            sp.name = "Built-in Sensor";
            sp.display = m.display;
            sp.plugged = m.plugged;
            sp.builtinOf = m.serial;
            sp.optics = model->sensor();
            // A monitor on display 0 finds nothing here, since display ids start at 1, and the
            // position keeps the defaults of SensorSpec.
            if (const DisplaySpec* d = w->display(m.display)) {
                const auto& r = model->sensorRect();
                // Scales from the model's own width and height to the display's current size. With
                // a rectangle of 900, 0, 120, 40 on a 1920 x 1200 model and a 960 x 600 display,
                // the centre (960, 20) times 0.5 becomes (480, 10). The casts to double prevent
                // integer division.
                double sx = double(d->width) / double(model->fact("width"));
                double sy = double(d->height) / double(model->fact("height"));
                sp.x = static_cast<long>((double(r[0]) + double(r[2]) / 2) * sx);
                sp.y = static_cast<long>((double(r[1]) + double(r[3]) / 2) * sy);
            }
            w->sensors.push_back(sp);
        }
    } catch (const SimError& e) {
        // Rethrown with the path in front, because the helpers know only the element and line. The
        // kind becomes Corrupt whatever it was; exceptions of other types pass through unchanged.
        throw SimError(SimError::Kind::Corrupt, "world file " + path + ": " + e.what());
    }
    return w;
}

// Linear search returning null when the id is unknown. The pointer refers into the displays
// vector, so it holds only while this object lives and the vector is not changed; the same goes
// for the monitor, sensor and light box lookups.
const DisplaySpec* WorldConfig::display(int id) const
{
    for (const auto& d : displays)
        if (d.id == id)
            return &d;
    return nullptr;
}

const MonitorEntry* WorldConfig::monitor(const std::string& serial) const
{
    for (const auto& m : monitors)
        if (m.serial == serial)
            return &m;
    return nullptr;
}

// Succeeds only if serial and product both match. One lookup is enough since parse keeps monitor
// serials unique.
const MonitorEntry* WorldConfig::monitor(const std::string& serial, const std::string& product) const
{
    const MonitorEntry* m = monitor(serial);
    return m && m->product == product ? m : nullptr;
}

// Also finds built-in sensors, under "B" plus the serial of their monitor.
const SensorSpec* WorldConfig::sensor(const std::string& serial) const
{
    for (const auto& s : sensors)
        if (s.serial == serial)
            return &s;
    return nullptr;
}

const LightBoxSpec* WorldConfig::lightBox(const std::string& serial) const
{
    for (const auto& b : lightBoxes)
        if (b.serial == serial)
            return &b;
    return nullptr;
}

// Returns copies in file order, so the result stays usable after the configuration is gone. Empty
// when no plugged box uses this transport.
std::vector<LightBoxSpec> WorldConfig::pluggedLightBoxes(LightBoxSpec::Transport transport) const
{
    std::vector<LightBoxSpec> out;
    for (const auto& b : lightBoxes)
        if (b.plugged && b.transport == transport)
            out.push_back(b);
    return out;
}

// Hands out a plain pointer that the map entry continues to own; null for an unknown product.
const MonitorModel* WorldConfig::model(const std::string& product) const
{
    auto it = models.find(product);
    return it == models.end() ? nullptr : it->second.get();
}

// Skips unplugged monitors. parse lets several monitors name the same display, and then the first
// plugged one in file order wins.
const MonitorEntry* WorldConfig::monitorOnDisplay(int display) const
{
    for (const auto& m : monitors)
        if (m.plugged && m.display == display)
            return &m;
    return nullptr;
}

} // namespace twqz::sim
