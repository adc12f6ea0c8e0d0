// What one simulated monitor stores, as value families, kept in its own file and shared by processes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/MonitorModel.h"

namespace twqz::sim {

// Every access checks the file first, so a change by another process (the control tool, the core
// host) is seen by the next call. Every change is written at once, atomically, under the world's
// lock; edit() groups several changes into one write. A missing or corrupt file makes every access
// throw SimError(NotFound / Corrupt) and is never overwritten. A held store (hold()) is the exception:
// see there.
class MonitorState {
public:
    // `held` starts the store held (see hold()).
    MonitorState(std::string path, std::string lockPath, std::string serial, std::shared_ptr<const MonitorModel> model,
                 bool held = false);
    ~MonitorState();
    MonitorState(const MonitorState&) = delete;
    MonitorState& operator=(const MonitorState&) = delete;

    // Writes a store holding only defaults; refuses (SimError Io) to replace an existing file.
    static void create(const std::string& path, const std::string& serial, const std::string& product);

    const std::string& serial() const { return serial_; }
    const std::string& product() const { return model_->product(); }
    const MonitorModel& model() const { return *model_; }
    const std::string& path() const { return path_; }

    // Whether the model has the family (its feature is listed or it needs none).
    bool has(const std::string& family) const;
    // The model's family; SimError NotFound for an unknown name, Unsupported when the model lacks it.
    const ValueFamily& family(const std::string& name) const;

    // `scope` picks another mode or slot than the current one (see modeKey(), slotKey()); empty = current.
    std::vector<double> get(const std::string& name, long index = 0, const std::string& scope = "");
    double getNumber(const std::string& name, std::size_t element = 0, long index = 0, const std::string& scope = "");
    std::vector<std::uint8_t> getBytes(const std::string& name, long index = 0, const std::string& scope = "");
    // Set checks size, index, range and integrality: SimError BadArgument, nothing changed.
    void set(const std::string& name, const std::vector<double>& values, long index = 0, const std::string& scope = "");
    void setNumber(const std::string& name, double value, std::size_t element = 0, long index = 0,
                   const std::string& scope = "");
    void setBytes(const std::string& name, const std::vector<std::uint8_t>& bytes, long index = 0,
                  const std::string& scope = "");
    // Back to the model's default (one value, or every value of the current mode in a reset group).
    void reset(const std::string& name, long index = 0, const std::string& scope = "");
    void resetGroup(int group);

    // Runs `body` holding the lock; all its changes are written once at the end.
    void edit(const std::function<void()>& body);

    // Held, the store lives in this process: the file is read once, changes stay in memory and
    // another process's changes go unseen, until flush() or the end of the hold writes the file
    // once. Only for a process that owns the world alone (benchmarks, tests); the store is
    // written out when destroyed held.
    void hold(bool held);
    bool held() const { return held_; }
    // Writes the changes a held store kept (nothing when there are none).
    void flush();

    // Changes whenever a value changed, here or in another process (checked on each call); unique
    // across all stores of the process, so a cache keyed by it never mixes two monitors.
    std::uint64_t generation();

    // The generation at which the monitor's self-calibration last found nothing to do (no run,
    // no schedule on); it need not look again until something changes.
    std::uint64_t idleGeneration() const { return idleGeneration_; }
    void setIdleGeneration(std::uint64_t g) { idleGeneration_ = g; }

    // Scope keys: the current colour / preset mode ("m3", "p7") and self-calibration slot
    // ("t2", "s29.1", "std" for the standard-mode slot, "none" when nothing is selected).
    std::string modeKey();
    std::string slotKey();
    static std::string slotKeyForTarget(long index);
    static std::string slotKeyForPreset(long preset, long sub);
    // Every slot the model has, standard slot last.
    std::vector<std::string> slotKeys() const;

private:
    struct Entry {
        std::vector<double> numbers;
        std::vector<std::uint8_t> bytes;
    };
    // A held store's edit undoes itself from these when its body fails (there is no file to re-read).
    struct Undo {
        std::string key;
        bool existed;
        Entry before;
    };

    void refreshLocked();
    void writeLocked();
    std::string keyLocked(const ValueFamily& f, long index, const std::string& scope);
    void checkIndex(const ValueFamily& f, long index) const;
    void checkNumbers(const ValueFamily& f, const std::vector<double>& v) const;
    std::vector<double> numbersLocked(const ValueFamily& f, long index, const std::string& scope);
    void storeLocked(const std::string& key, Entry e);
    std::map<std::string, Entry>::iterator eraseLocked(std::map<std::string, Entry>::iterator it);
    void rememberLocked(const std::string& key);
    // The 8-bit LUT (kinds 1-3), the 10-bit LUT and the front LUT are one table per channel seen at
    // three resolutions: a write through one view rewrites the others.
    void syncLutViewsLocked(const ValueFamily& written, long index, const std::vector<double>& values,
                            const std::string& scope);

    std::string path_;
    std::string lockPath_;
    std::string serial_;
    std::shared_ptr<const MonitorModel> model_;
    std::recursive_mutex mutex_;
    std::map<std::string, Entry> values_;
    unsigned long long fileVersion_ = 0;
    std::uint64_t generation_ = 0;
    int editDepth_ = 0;
    bool dirty_ = false;
    std::atomic<bool> held_{false};
    bool pending_ = false;
    std::vector<Undo> undo_;
    std::atomic<std::uint64_t> idleGeneration_{~0ULL};
};

} // namespace twqz::sim
