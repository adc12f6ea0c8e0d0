// The local watch of every tick: profiles for new monitors, colour-mode changes, profile and signal matching.
#pragma once

#include <Poco/AutoPtr.h>
#include <Poco/SharedPtr.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "device/MonitorControl.h"
#include "device/monitor_t.h"
#include "dxc/DxCtrl.h"
#include "task/TaskBase.h"
#include "tw/ColorModeSettingsObject.h"

namespace tw {
namespace rizazoru {
namespace device {

// A monitor with the CAL data read when it appeared.
struct monitorInfo_t {
    std::string serial;
    std::string product;
    std::string xml;
};

} // namespace device

class MonitorInfoXMLChangeNotification;

namespace task {

class SubPollingTask : public TaskBase {
public:
    // The counters start at the intervals as the options stand now.
    SubPollingTask();
    ~SubPollingTask() override;

    // One tick. Always true.
    bool runTask() override;

    bool checkColorModePollingCount();
    bool checkProfilePollingCount();
    bool checkSignalPollingCount();

    void createAllProfilesIfNeeded();
    void checkColorModeChange();
    void checkProfileChange();
    void checkSignalMatching();

    // Applies the new mode's profile and tells the host: the profile event (when the file name
    // can be built), then the colour-mode event.
    static void colorModeDidChange(const char* serial, const char* product, unsigned int index,
                                   Poco::SharedPtr<device::MonitorControl> controller);
    bool isInitialMonitor(const std::string& serial, const std::string& product) const;
    bool getMonitorInfoXML(const std::string& serial, const std::string& product, std::string& xml) const;

    static bool checkRangeExtensionMatching(DxCtrlRangeExtension extension, DxCtrlInputRange range);
    static bool checkColorDepthMatching(tw::ColorModeSettingsObject settings, DxCtrlBitDepth depth);
    static bool checkEOTFMatching(tw::ColorModeSettingsObject settings, DxCtrlEOTF eotf);
    // The curve name the two HDR rules compare: the red target curve's Type of a calibration mode,
    // the Fixed name of a standard mode's fixed gamma, else empty.
    static std::string gammaNameOf(const tw::ColorModeSettingsObject& settings);

private:
    // Adds 1 to counter; at the interval it starts again from 0 and the check runs.
    static bool advance(unsigned int& counter, unsigned int interval);
    // Keeps one entry per monitor: a later reading replaces the earlier one.
    void storeMonitorInfo(const std::string& serial, const std::string& product, const std::string& xml);
    // Reads the CAL data of monitors whose data changed since they were stored.
    void refreshChangedMonitorInfo();
    void onMonitorInfoChanged(const Poco::AutoPtr<MonitorInfoXMLChangeNotification>& notification);
    // The three flags of one monitor; all true when something needed cannot be read.
    void signalFlags(const device::monitor_t& monitor, bool& range, bool& depth, bool& eotf) const;

    unsigned int colorModeCounter_;
    unsigned int profileCounter_;
    unsigned int signalCounter_;
    std::map<device::monitor_t, unsigned int> colorModes_;
    std::vector<device::monitor_t> seenMonitors_;
    std::vector<device::monitorInfo_t> monitorInfo_;
    // Monitors whose CAL data changed (told from any thread) since it was stored.
    mutable std::mutex changedMutex_;
    std::set<device::monitor_t> changed_;
};

} // namespace task
} // namespace rizazoru
} // namespace tw
