#include "sim/WorldConfig.h"

#include "XmlUtil.h"
#include "sim/SimError.h"
#include "sim/SimResultCodes.h"

#include <algorithm>
#include <tinyxml2.h>

namespace twqz::sim {

namespace {

SensorOptics opticsFrom(const tinyxml2::XMLElement& e)
{
    SensorOptics o;
    o.deviceId = static_cast<int>(xml::number(e, "device", 0));
    auto mm = xml::numbers(e, "mismatch", 9);
    if (!mm.empty())
        std::copy(mm.begin(), mm.end(), o.mismatch.m.begin());
    o.noiseRelative = xml::number(e, "noiseRelative", 0);
    o.noiseAbsolute = xml::number(e, "noiseAbsolute", 0);
    auto dark = xml::numbers(e, "darkOffset", 3);
    if (!dark.empty())
        o.darkOffset = {dark[0], dark[1], dark[2]};
    if (o.noiseRelative < 0 || o.noiseAbsolute < 0)
        throw SimError(SimError::Kind::Corrupt, xml::where(e) + ": negative noise");
    return o;
}

bool validSerial(const std::string& s, std::size_t max)
{
    if (s.empty() || s.size() > max)
        return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_';
    });
}

} // namespace

const char* FaultSpec::actionName(Action action)
{
    switch (action) {
    case Action::Hang: return "hang";
    case Action::Spin: return "spin";
    case Action::Fail: break;
    }
    return "fail";
}

bool FaultSpec::actionFromName(const std::string& name, Action* action)
{
    for (Action a : {Action::Fail, Action::Hang, Action::Spin})
        if (name == actionName(a)) {
            *action = a;
            return true;
        }
    return false;
}

std::shared_ptr<WorldConfig> WorldConfig::parse(const std::string& text, const std::string& path)
{
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
        throw SimError(SimError::Kind::Corrupt, "world file " + path + " is not valid XML: " + doc.ErrorStr());
    const auto* root = doc.FirstChildElement("world");
    if (!root)
        throw SimError(SimError::Kind::Corrupt, "world file " + path + " has no <world> element");
    auto w = std::make_shared<WorldConfig>();
    try {
        if (const auto* t = root->FirstChildElement("time")) {
            w->timeScale = xml::number(*t, "scale", 1.0);
            w->measurementMs = xml::number(*t, "measurementMs", 0.0);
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
                fs.code = static_cast<std::int32_t>(static_cast<std::uint32_t>(
                    static_cast<long long>(xml::number(*f, "code", static_cast<uint32_t>(twqz::sim::kFailure)))));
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
                if (!w->model(e.product))
                    throw SimError(SimError::Kind::Corrupt, xml::where(*m) + ": no model '" + e.product + "'");
                if (e.display && !w->display(e.display))
                    throw SimError(SimError::Kind::Corrupt,
                                   xml::where(*m) + ": no display " + std::to_string(e.display));
                if (w->monitor(e.serial))
                    throw SimError(SimError::Kind::Corrupt, xml::where(*m) + ": serial listed twice");
                w->monitors.push_back(e);
            }
        if (const auto* ss = root->FirstChildElement("sensors"))
            for (auto* s = ss->FirstChildElement("sensor"); s; s = s->NextSiblingElement("sensor")) {
                SensorSpec sp;
                sp.serial = xml::text(*s, "serial");
                sp.name = xml::text(*s, "name", "Colorimeter");
                sp.display = static_cast<int>(xml::number(*s, "display", 0));
                sp.x = static_cast<long>(xml::number(*s, "x", -1));
                sp.y = static_cast<long>(xml::number(*s, "y", -1));
                sp.plugged = xml::number(*s, "plugged", 1) != 0;
                sp.optics = opticsFrom(*s);
                if (!validSerial(sp.serial, 32) || sp.optics.deviceId <= 0)
                    throw SimError(SimError::Kind::Corrupt, xml::where(*s) + ": serial and device id needed");
                if (sp.display && !w->display(sp.display))
                    throw SimError(SimError::Kind::Corrupt,
                                   xml::where(*s) + ": no display " + std::to_string(sp.display));
                if (w->sensor(sp.serial))
                    throw SimError(SimError::Kind::Corrupt, xml::where(*s) + ": serial listed twice");
                w->sensors.push_back(sp);
            }
        // A monitor whose model has a sensor brings its own.
        for (const auto& m : w->monitors) {
            const MonitorModel* model = w->model(m.product);
            if (!model->hasSensor())
                continue;
            SensorSpec sp;
            sp.serial = "B" + m.serial;
            sp.name = "Built-in Sensor";
            sp.display = m.display;
            sp.plugged = m.plugged;
            sp.builtinOf = m.serial;
            sp.optics = model->sensor();
            if (const DisplaySpec* d = w->display(m.display)) {
                const auto& r = model->sensorRect();
                double sx = double(d->width) / double(model->fact("width"));
                double sy = double(d->height) / double(model->fact("height"));
                sp.x = static_cast<long>((double(r[0]) + double(r[2]) / 2) * sx);
                sp.y = static_cast<long>((double(r[1]) + double(r[3]) / 2) * sy);
            }
            w->sensors.push_back(sp);
        }
    } catch (const SimError& e) {
        throw SimError(SimError::Kind::Corrupt, "world file " + path + ": " + e.what());
    }
    return w;
}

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

const MonitorEntry* WorldConfig::monitor(const std::string& serial, const std::string& product) const
{
    const MonitorEntry* m = monitor(serial);
    return m && m->product == product ? m : nullptr;
}

const SensorSpec* WorldConfig::sensor(const std::string& serial) const
{
    for (const auto& s : sensors)
        if (s.serial == serial)
            return &s;
    return nullptr;
}

const MonitorModel* WorldConfig::model(const std::string& product) const
{
    auto it = models.find(product);
    return it == models.end() ? nullptr : it->second.get();
}

const MonitorEntry* WorldConfig::monitorOnDisplay(int display) const
{
    for (const auto& m : monitors)
        if (m.plugged && m.display == display)
            return &m;
    return nullptr;
}

} // namespace twqz::sim
