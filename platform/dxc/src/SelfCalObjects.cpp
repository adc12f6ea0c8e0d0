/*
 * Keeps self-calibration objects behind opaque handles, each object being a kind plus named lists
 * of numbers. The field names come from the back end's families under the kind's prefix, so no
 * field list is written here. An object is filled from a monitor's defaults or stored values, read
 * and changed field by field through its handle, and written to a monitor on request until it is
 * released. One map guarded by one mutex owns them all, and each use of a handle goes through the
 * same check of liveness and kind.
 */
#include "SelfCalObjects.h"

#include "DxcError.h"
#include "dxc/DxCtrl.h"
#include "dxc/MonitorBackend.h"

#include <cmath>

namespace twqz::dxc {

SelfCalObjects& SelfCalObjects::instance()
{
    static SelfCalObjects objects;
    return objects;
}

// The prefix ends in a dot, so adding a field name directly gives the full family name that the
// monitor and the catalog are asked for.
std::string SelfCalObjects::prefix(SelfCalKind kind)
{
    switch (kind) {
    case SelfCalKind::Target: return "SelfCalTargetV5.";
    case SelfCalKind::Result: return "SelfCalResultV5.";
    case SelfCalKind::ResultSetting: return "SelfCalResultSettingV5.";
    }
    // Reached only if kind holds none of the enumerators listed above.
    return "";
}

// Callers put the prefix in front of each name again, so the names are used as relative to it and
// also serve as the keys of an object's fields.
std::vector<std::string> SelfCalObjects::fieldNames(SelfCalKind kind)
{
    return MonitorBackend::current()->familiesUnder(prefix(kind));
}

// The map takes ownership and the object's address becomes its handle. The address is unique among
// live objects, but may be used again for a new object once this one is released.
void* SelfCalObjects::add(std::unique_ptr<SelfCalObject> o)
{
    // Must be read before the move below, which leaves o null.
    void* h = o.get();
    std::lock_guard<std::mutex> g(mutex_);
    objects_.emplace(h, std::move(o));
    return h;
}

// The object is filled completely before add registers it, so if a default can't be read the
// exception leaves no half-filled object and no handle behind.
void* SelfCalObjects::createDefault(Monitor& m, SelfCalKind kind)
{
    auto o = std::make_unique<SelfCalObject>();
    o->kind = kind;
    for (const auto& name : fieldNames(kind))
        o->fields[name] = m.defaultNumbers(prefix(kind) + name); // unsupported without V5
    return add(std::move(o));
}

// Works like createDefault but takes the monitor's stored values. The 0 passed to get is the same
// one storeToSlot passes to set.
void* SelfCalObjects::createFromSlot(Monitor& m, SelfCalKind kind)
{
    auto o = std::make_unique<SelfCalObject>();
    o->kind = kind;
    for (const auto& name : fieldNames(kind))
        o->fields[name] = m.get(prefix(kind) + name, 0);
    return add(std::move(o));
}

void SelfCalObjects::storeToSlot(void* handle, SelfCalKind kind, Monitor& m)
{
    // A copy is taken under the lock and written after it is dropped, so slow monitor traffic does
    // not block other objects. A change made to the object meanwhile is not part of this store. A
    // bad handle throws before the monitor is touched.
    std::map<std::string, std::vector<double>> fields;
    {
        std::lock_guard<std::mutex> g(mutex_);
        fields = find(handle, kind).fields;
    }
    // All fields are written inside a single edit call rather than one edit per field.
    m.edit([&] {
        for (const auto& [name, values] : fields)
            m.set(prefix(kind) + name, values, 0);
    });
}

// The caller must hold mutex_ and keep it while using the reference, because release in another
// thread could otherwise destroy the object.
SelfCalObject& SelfCalObjects::find(void* handle, SelfCalKind kind)
{
    auto it = objects_.find(handle);
    // The end test has to come before it->second is read. The kind test stops, for example, a
    // Target handle from being used as a Result, whose fields have other names.
    if (!handle || it == objects_.end() || it->second->kind != kind)
        throw DxcError(DXC_E_ARGUMENT, "not a live self-calibration object of this kind");
    return *it->second;
}

// Returns a copy, so the caller needs no lock afterwards. A field the object does not have makes
// at throw std::out_of_range rather than DxcError.
std::vector<double> SelfCalObjects::get(void* handle, SelfCalKind kind, const std::string& field)
{
    std::lock_guard<std::mutex> g(mutex_);
    return find(handle, kind).fields.at(field);
}

// The field and its values are checked before the handle, so with both wrong the caller hears
// about the field or value first. The stored list is replaced only after all checks have passed.
void SelfCalObjects::set(void* handle, SelfCalKind kind, const std::string& field, std::vector<double> values)
{
    // The catalog's limits: a value the monitor would refuse is refused here already.
    std::optional<ValueShape> f = MonitorBackend::current()->catalogFamily(prefix(kind) + field);
    if (!f)
        throw DxcError(DXC_E_FAILURE, "no field " + field);
    // A non-zero count demands exactly that many values; zero means a variable length up to
    // maxCount. With count 3, two values are refused; with count 0 and maxCount 8, anything from
    // none to eight passes.
    if (f->count ? values.size() != f->count : values.size() > f->maxCount)
        throw DxcError(DXC_E_ARGUMENT, field + ": wrong number of values");
    // The finite test is needed because NaN compares false against both limits and would slip
    // through them. The limits themselves are allowed values. For an integral field 2.5 is
    // refused, since its floor is 2, while 2.0 passes.
    for (double v : values)
        if (!std::isfinite(v) || v < f->min || v > f->max || (f->integral && v != std::floor(v)))
            throw DxcError(DXC_E_ARGUMENT, field + ": value out of range");
    std::lock_guard<std::mutex> g(mutex_);
    find(handle, kind).fields[field] = std::move(values);
}

void SelfCalObjects::release(void* handle, SelfCalKind kind)
{
    std::lock_guard<std::mutex> g(mutex_);
    // Called only for its check: a dead handle or one of another kind throws here, before anything
    // is erased.
    find(handle, kind);
    objects_.erase(handle);
}

// Counts objects of all kinds together, from creation until release.
std::size_t SelfCalObjects::live()
{
    std::lock_guard<std::mutex> g(mutex_);
    return objects_.size();
}

} // namespace twqz::dxc
