// The process-wide list of monitors that the monitor-control library finds, each with its screen.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "dxc/DxCtrl.h"
#include "vora/CriticalSection.h"
#include "vora/Monitor.h"
#include "vora/Uncopyable.h"

namespace vora {

class ScreenManager;

class MonitorManager : Uncopyable {
public:
    using MonitorName = std::pair<std::string, std::string>; // serial, product
    using MonitorNames = std::vector<MonitorName>;

    static MonitorManager& Inst();

    // Bit 0 sets the use-setting-file flag; nothing here clears it.
    void setOption(int option);
    void setUseSettingFile(bool use);
    bool getUseSettingFile() const { return useSettingFile_; }
    // Replaces the communication paths searched by detect().
    void setCommunicationPath(const DxCtrlCommunicationPass* paths, int count);
    const std::vector<DxCtrlCommunicationPass>& getCommunicationPath() const { return paths_; }

    // The list itself, in library index order. Changed only by detect/update/release, which
    // run at start-up and under the device-event lock; hold getLock() to read it elsewhere.
    const std::vector<Monitor*>& getMonitors() const { return monitors_; }
    CriticalSection& getLock() { return lock_; }

    // Deletes every monitor and releases the library, when there were any.
    void release();
    // Finds the monitors again and attaches each to its screen.
    void detect();
    // detect(), then the pairs that appeared (new order) and vanished (old order); either may be null.
    void update(MonitorNames* added, MonitorNames* removed);
    // Throws vora::no_data (empty message) when no listed monitor has both texts.
    Monitor* getMonitor(const std::string& serial, const std::string& product);

    static MonitorNames GetMonitorNames(const std::vector<Monitor*>& monitors);

    // Re-attaches every monitor to its screen after the screens changed; appends those whose
    // screen changed. The screen list calls this through the attacher this manager installs.
    void attachScreens(const ScreenManager& screens, std::vector<Monitor*>* changed);

private:
    MonitorManager();
    ~MonitorManager();

    std::vector<Monitor*> monitors_;
    CriticalSection lock_;
    bool useSettingFile_ = false;
    std::vector<DxCtrlCommunicationPass> paths_{0};
};

} // namespace vora
