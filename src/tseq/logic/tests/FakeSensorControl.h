// Scriptable sensor control for the tests: device ids by handle, a call journal and injected failures.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "huecalc/ColourRecords.h"
#include "logic/MCSensorControl.h"

// The device calls go through call(), which journals the name and returns the code set for it in
// faults, or 0. A negative code leaves the outputs untouched, except in close, which clears the
// handle either way. deviceID and hasArm leave no trace in the journal.
class FakeSensorControl : public MCSensorControl {
public:
    std::map<void*, int32_t> ids;
    bool arm = true;
    std::vector<colour> frontReadings = {colour{}}; // the opened front sensor's readings, in turn
    void* openedDevice = reinterpret_cast<void*>(0xF5);

    std::vector<std::string> journal;
    std::map<std::string, int32_t> faults;
    size_t frontCalls = 0;

    int32_t deviceID(void* sensor) override
    {
        auto it = ids.find(sensor);
        return it == ids.end() ? 0 : it->second;
    }
    bool hasArm(void*) override { return arm; }
    int32_t takeOutArm(void* s) override { return call("takeOutArm", s); }
    int32_t takeInArm(void* s) override { return call("takeInArm", s); }
    int32_t calibrate(void* s) override { return call("calibrate", s); }
    int32_t updateBlackCancelParam(void* s) override { return call("updateBlackCancelParam", s); }
    int32_t openWithHIDHandle(void*, void** device) override
    {
        const int32_t r = call("openWithHIDHandle", nullptr);
        if (r >= 0)
            *device = openedDevice;
        return r;
    }
    int32_t measureXYZ(void* d, colour* result) override
    {
        const int32_t r = call("measureXYZ", d);
        // The last reading repeats once the list runs out: with two readings, calls 0, 1 and 2
        // return the first, the second and the second.
        if (r >= 0 && !frontReadings.empty()) {
            const colour& c = frontReadings[std::min(frontCalls, frontReadings.size() - 1)];
            result->X = c.X;
            result->Y = c.Y;
            result->Z = c.Z;
        }
        // Failed calls count too, so each uses up its place in frontReadings.
        ++frontCalls;
        return r;
    }
    int32_t close(void** d) override
    {
        // Journalled before the handle is cleared, because call() recognises the front sensor by
        // it.
        const int32_t r = call("close", *d);
        *d = nullptr;
        return r;
    }

private:
    int32_t call(const std::string& name, void* handle)
    {
        journal.push_back(handle == openedDevice && handle ? name + " front" : name);
        auto it = faults.find(name);
        return it == faults.end() ? 0 : it->second;
    }
};

class ScopedSensorControl {
public:
    explicit ScopedSensorControl(MCSensorControl* sc) { MCSensorControl::setCurrent(sc); }
    // Leaves no current control rather than the one set before, so scopes do not nest.
    ~ScopedSensorControl() { MCSensorControl::setCurrent(nullptr); }
    ScopedSensorControl(const ScopedSensorControl&) = delete;
    ScopedSensorControl& operator=(const ScopedSensorControl&) = delete;
};
