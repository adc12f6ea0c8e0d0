// The fifth-generation self-calibration objects handed out to callers: counted until released.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dxc/Monitor.h"

namespace twqz::dxc {

enum class SelfCalKind { Target, Result, ResultSetting };

// One object: a copy of a slot's fields ("Luminance", "White", ...), as the monitor stores them.
struct SelfCalObject {
    SelfCalKind kind;
    std::map<std::string, std::vector<double>> fields;
};

class SelfCalObjects {
public:
    static SelfCalObjects& instance();

    // The family prefix of a kind ("SelfCalTargetV5.").
    static std::string prefix(SelfCalKind kind);
    // Field names of a kind, from the back end's catalog.
    static std::vector<std::string> fieldNames(SelfCalKind kind);

    // A new object with the monitor's defaults, or with the monitor's selected slot.
    void* createDefault(Monitor& m, SelfCalKind kind);
    void* createFromSlot(Monitor& m, SelfCalKind kind);
    // Writes the object into the monitor's selected slot, all fields at once.
    void storeToSlot(void* handle, SelfCalKind kind, Monitor& m);

    // Reads or changes a field; DxcError(bad argument) for a handle that is not a live object of the kind.
    std::vector<double> get(void* handle, SelfCalKind kind, const std::string& field);
    void set(void* handle, SelfCalKind kind, const std::string& field, std::vector<double> values);
    void release(void* handle, SelfCalKind kind);

    std::size_t live();

private:
    void* add(std::unique_ptr<SelfCalObject> o);
    SelfCalObject& find(void* handle, SelfCalKind kind);

    std::mutex mutex_;
    std::map<void*, std::unique_ptr<SelfCalObject>> objects_;
};

} // namespace twqz::dxc
