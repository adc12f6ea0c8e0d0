#include "SelfCalObjects.h"

#include "DxcError.h"
#include "dxc/DxCtrl.h"
#include "sim/MonitorState.h"
#include "sim/ValueCatalog.h"

#include <cmath>

namespace twqz::dxc {

SelfCalObjects& SelfCalObjects::instance()
{
    static SelfCalObjects objects;
    return objects;
}

std::string SelfCalObjects::prefix(SelfCalKind kind)
{
    switch (kind) {
    case SelfCalKind::Target: return "SelfCalTargetV5.";
    case SelfCalKind::Result: return "SelfCalResultV5.";
    case SelfCalKind::ResultSetting: return "SelfCalResultSettingV5.";
    }
    return "";
}

std::vector<std::string> SelfCalObjects::fieldNames(SelfCalKind kind)
{
    std::string pre = prefix(kind);
    std::vector<std::string> out;
    for (const auto& f : sim::ValueCatalog::all())
        if (f.name.compare(0, pre.size(), pre) == 0)
            out.push_back(f.name.substr(pre.size()));
    return out;
}

void* SelfCalObjects::add(std::unique_ptr<SelfCalObject> o)
{
    void* h = o.get();
    std::lock_guard<std::mutex> g(mutex_);
    objects_.emplace(h, std::move(o));
    return h;
}

void* SelfCalObjects::createDefault(sim::MonitorState& m, SelfCalKind kind)
{
    auto o = std::make_unique<SelfCalObject>();
    o->kind = kind;
    for (const auto& name : fieldNames(kind)) {
        const sim::ValueFamily& f = m.family(prefix(kind) + name); // Unsupported without V5
        o->fields[name] = m.model().defaultNumbers(f);
    }
    return add(std::move(o));
}

void* SelfCalObjects::createFromSlot(sim::MonitorState& m, SelfCalKind kind)
{
    auto o = std::make_unique<SelfCalObject>();
    o->kind = kind;
    for (const auto& name : fieldNames(kind))
        o->fields[name] = m.get(prefix(kind) + name);
    return add(std::move(o));
}

void SelfCalObjects::storeToSlot(void* handle, SelfCalKind kind, sim::MonitorState& m)
{
    std::map<std::string, std::vector<double>> fields;
    {
        std::lock_guard<std::mutex> g(mutex_);
        fields = find(handle, kind).fields;
    }
    m.edit([&] {
        for (const auto& [name, values] : fields)
            m.set(prefix(kind) + name, values);
    });
}

SelfCalObject& SelfCalObjects::find(void* handle, SelfCalKind kind)
{
    auto it = objects_.find(handle);
    if (!handle || it == objects_.end() || it->second->kind != kind)
        throw DxcError(DXC_E_ARGUMENT, "not a live self-calibration object of this kind");
    return *it->second;
}

std::vector<double> SelfCalObjects::get(void* handle, SelfCalKind kind, const std::string& field)
{
    std::lock_guard<std::mutex> g(mutex_);
    return find(handle, kind).fields.at(field);
}

void SelfCalObjects::set(void* handle, SelfCalKind kind, const std::string& field, std::vector<double> values)
{
    // The catalog's limits: a value the monitor would refuse is refused here already.
    const sim::ValueFamily* f = sim::ValueCatalog::find(prefix(kind) + field);
    if (!f)
        throw DxcError(DXC_E_FAILURE, "no field " + field);
    if (f->count ? values.size() != f->count : values.size() > f->maxCount)
        throw DxcError(DXC_E_ARGUMENT, field + ": wrong number of values");
    for (double v : values)
        if (!std::isfinite(v) || v < f->min || v > f->max || (f->kind == sim::ValueKind::Int && v != std::floor(v)))
            throw DxcError(DXC_E_ARGUMENT, field + ": value out of range");
    std::lock_guard<std::mutex> g(mutex_);
    find(handle, kind).fields[field] = std::move(values);
}

void SelfCalObjects::release(void* handle, SelfCalKind kind)
{
    std::lock_guard<std::mutex> g(mutex_);
    find(handle, kind);
    objects_.erase(handle);
}

std::size_t SelfCalObjects::live()
{
    std::lock_guard<std::mutex> g(mutex_);
    return objects_.size();
}

} // namespace twqz::dxc
