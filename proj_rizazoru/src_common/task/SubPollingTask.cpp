/*
 * Watches the monitors of this PC, one tick per runTask call, and tells the rest of the program
 * through Poco notifications. A tick first creates profiles for monitors missing from the previous
 * tick's list, then runs the colour-mode, profile and signal checks whose counters have reached
 * their intervals. Work on a monitor goes through forMonitor or withController, so an exception
 * there does not end the loop. CAL data is kept in monitorInfo_; change notifications just mark a
 * monitor in changed_, and the signal check rereads the marked ones before comparing. Apart from
 * changed_ the state has no lock, so ticks must not overlap.
 */
#include "task/SubPollingTask.h"

#include <Poco/Exception.h>
#include <Poco/NObserver.h>
#include <Poco/NotificationCenter.h>
#include <Poco/String.h>

#include <algorithm>
#include <exception>
#include <functional>

#include "config/DetailConfig.h"
#include "data/ApplicationChangeProfileNotification.h"
#include "data/MonitorColorModeChangeNotification.h"
#include "data/MonitorInfoXMLChangeNotification.h"
#include "data/ProfileMatchingNotification.h"
#include "data/SignalMatchingNotification.h"
#include "device/ColorModeIndex.h"
#include "device/DeviceResultCodes.h"
#include "device/DxShortProcLocker.h"
#include "device/SignalMatchingRules.h"
#include "tw/MonitorInfo.h"
#include "twcommon/DisplayProfiles.h"
#include "twcommon/ProfileNames.h"
#include "utils/Logger.h"
#include "utils/ModeProfiles.h"

namespace tw {
namespace rizazoru {
namespace task {

namespace {

using ChangeObserver = Poco::NObserver<SubPollingTask, MonitorInfoXMLChangeNotification>;

// What GetCurrentICCProfileByMonitorSerialProduct may write, its zero included.
constexpr unsigned long kProfilePathCapacity = 1024;

void post(Poco::Notification* notification)
{
    // The notification center wraps the raw pointer in an AutoPtr that takes ownership, so callers
    // pass a fresh object and do not delete it.
    Poco::NotificationCenter::defaultCenter().postNotification(notification);
}

// "product(serial)_TW_<mode>.icc" in the profile folder; empty when the name cannot be built.
std::string modeProfilePath(const std::string& serial, const std::string& product, const std::string& modeName)
{
    // The first call, without a buffer, asks for the length; the second fills a buffer of that
    // size.
    unsigned long length = 0;
    if (!tw::profile::GetProfileNameString(product.c_str(), serial.c_str(), modeName.c_str(), nullptr, &length) ||
        length == 0)
        return std::string();
    std::string name(length, '\0');
    if (!tw::profile::GetProfileNameString(product.c_str(), serial.c_str(), modeName.c_str(), &name[0], &length))
        return std::string();
    // The length may count a closing zero, so the name is cut at the first one. A zero left inside
    // would spoil the joined path and later comparisons.
    name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
    if (name.empty())
        return std::string();
    return config::DetailConfig::Inst().profilePath(name);
}

// Runs one monitor's part of an activity; a fault there is logged and the others go on.
void forMonitor(const device::monitor_t& monitor, const std::function<void()>& work)
{
    try {
        work();
    } catch (const Poco::Exception& e) {
        GetLogStream().warning() << "<SubPollingTask> " << monitor.product << "(" << monitor.serial << ") "
                                 << TaskBase::MessageOf(e) << std::endl;
    } catch (const std::exception& e) {
        GetLogStream().warning() << "<SubPollingTask> " << monitor.product << "(" << monitor.serial << ") " << e.what()
                                 << std::endl;
    }
}

// The work on the monitor's controller, where it has one, with forMonitor's handling.
void withController(const device::monitor_t& monitor,
                    const std::function<void(Poco::SharedPtr<device::MonitorControl>&)>& work)
{
    forMonitor(monitor, [&] {
        // This lookup runs inside forMonitor, so an exception from it is logged like one from the
        // work itself.
        Poco::SharedPtr<device::MonitorControl> controller =
            device::MonitorControl::GetMonitorControl(monitor.serial, monitor.product);
        if (!controller.isNull())
            work(controller);
    });
}

bool sameMonitor(const device::monitor_t& a, const std::string& serial, const std::string& product)
{
    return a.serial == serial && a.product == product;
}

} // namespace

SubPollingTask::SubPollingTask() : TaskBase("SubPollingTask")
{
    // Starting at the interval makes the checks due on the first tick: with an interval of 5,
    // advance computes 6, which is not below 5, and the check runs.
    const config::DetailConfig& options = config::DetailConfig::Inst();
    colorModeCounter_ = options.ColorModeCheckInterval.value;
    profileCounter_ = options.ProfileCheckInterval.value;
    signalCounter_ = options.SignalCheckInterval.value;
    Poco::NotificationCenter::defaultCenter().addObserver(ChangeObserver(*this, &SubPollingTask::onMonitorInfoChanged));
}

SubPollingTask::~SubPollingTask()
{
    // Poco finds the observer to remove by comparing object and method, so an equal temporary is
    // enough. It must go before the members it uses are destroyed.
    Poco::NotificationCenter::defaultCenter().removeObserver(
        ChangeObserver(*this, &SubPollingTask::onMonitorInfoChanged));
}

bool SubPollingTask::runTask()
{
    // Comes before the checks so that a new monitor's CAL data is stored by the time the signal
    // check looks for it.
    createAllProfilesIfNeeded();
    if (checkColorModePollingCount())
        checkColorModeChange();
    if (checkProfilePollingCount())
        checkProfileChange();
    if (checkSignalPollingCount())
        checkSignalMatching();
    return true;
}

bool SubPollingTask::advance(unsigned int& counter, unsigned int interval)
{
    // With an interval of 3 and a counter at 0, two ticks store 1 and 2 and the third runs the
    // check and returns to 0. An interval of 0 or 1 runs it on each tick. The interval is passed
    // in anew on every call, so a changed option counts from the next tick.
    const unsigned int next = counter + 1;
    if (next < interval) {
        counter = next;
        return false;
    }
    counter = 0;
    return true;
}

bool SubPollingTask::checkColorModePollingCount()
{
    return advance(colorModeCounter_, config::DetailConfig::Inst().ColorModeCheckInterval.value);
}

bool SubPollingTask::checkProfilePollingCount()
{
    return advance(profileCounter_, config::DetailConfig::Inst().ProfileCheckInterval.value);
}

bool SubPollingTask::checkSignalPollingCount()
{
    return advance(signalCounter_, config::DetailConfig::Inst().SignalCheckInterval.value);
}

bool SubPollingTask::isInitialMonitor(const std::string& serial, const std::string& product) const
{
    // seenMonitors_ is the list of the previous tick, so a monitor is new if it was absent then,
    // even if it had been there earlier.
    return std::none_of(seenMonitors_.begin(), seenMonitors_.end(),
                        [&](const device::monitor_t& m) { return sameMonitor(m, serial, product); });
}

bool SubPollingTask::getMonitorInfoXML(const std::string& serial, const std::string& product, std::string& xml) const
{
    for (const device::monitorInfo_t& info : monitorInfo_) {
        if (info.serial == serial && info.product == product) {
            // xml is written on a match and otherwise left as the caller had it.
            xml = info.xml;
            return true;
        }
    }
    return false;
}

void SubPollingTask::storeMonitorInfo(const std::string& serial, const std::string& product, const std::string& xml)
{
    for (device::monitorInfo_t& info : monitorInfo_) {
        if (info.serial == serial && info.product == product) {
            info.xml = xml;
            return;
        }
    }
    monitorInfo_.push_back({serial, product, xml});
}

void SubPollingTask::onMonitorInfoChanged(const Poco::AutoPtr<MonitorInfoXMLChangeNotification>& notification)
{
    // Poco calls observers on the thread that posts, so this does no more than note the monitor.
    // The set keeps one entry however often the same monitor is reported before the next signal
    // check.
    std::lock_guard<std::mutex> lock(changedMutex_);
    changed_.insert({notification->serial.value, notification->product.value});
}

void SubPollingTask::refreshChangedMonitorInfo()
{
    std::set<device::monitor_t> changed;
    {
        // Swapping under the lock empties the shared set at once. The slow device reads then run
        // without the lock, and a change reported meanwhile lands in changed_ for the next round.
        std::lock_guard<std::mutex> lock(changedMutex_);
        changed.swap(changed_);
    }
    for (const device::monitor_t& monitor : changed) {
        withController(monitor, [&](Poco::SharedPtr<device::MonitorControl>& controller) {
            std::string xml;
            // A failed or empty reading does not overwrite the text stored before.
            if (!device::IsDeviceFailure(controller->getCALDataString(xml)) && !xml.empty())
                storeMonitorInfo(monitor.serial, monitor.product, xml);
        });
    }
}

void SubPollingTask::createAllProfilesIfNeeded()
{
    const std::vector<device::monitor_t> monitors = device::MonitorControl::GetMonitors(false);
    for (const device::monitor_t& monitor : monitors) {
        if (!isInitialMonitor(monitor.serial, monitor.product))
            continue;
        forMonitor(monitor, [&] {
            // The lock is taken before the controller is asked for and is held by this local
            // object until the lambda ends, so reading the CAL data and creating the profiles
            // happen under one lock.
            device::DxShortProcLocker locker(monitor.serial, monitor.product);
            if (!locker.startLock())
                return;
            Poco::SharedPtr<device::MonitorControl> controller =
                device::MonitorControl::GetMonitorControl(monitor.serial, monitor.product);
            if (controller.isNull())
                return;
            std::string xml;
            if (device::IsDeviceFailure(controller->getCALDataString(xml)) || xml.empty())
                return;
            // A monitor that comes back may carry other CAL data than at its last appearance.
            storeMonitorInfo(monitor.serial, monitor.product, xml);
            // Stored before parsing, so the text is kept even when it cannot be parsed and no
            // profiles are made.
            tw::MonitorInfo record;
            if (!record.parseXMLString(xml))
                return;
            CreateProfilesWithMonitorInfo(monitor.serial, monitor.product,
                                          record.MonitorConfiguration.value.ColorModeSettings.value,
                                          record.CalibrationModeResult.value);
            GetLogStream().information() << monitor.product << "(" << monitor.serial << ") Create profiles."
                                         << std::endl;
        });
    }
    // Replacing the whole list, instead of adding to it, drops monitors that are gone. One that is
    // unplugged for a tick and returns is new again and goes through profile creation once more.
    seenMonitors_ = monitors;
}

void SubPollingTask::checkColorModeChange()
{
    for (const device::monitor_t& monitor : device::MonitorControl::GetMonitors(false)) {
        withController(monitor, [&](Poco::SharedPtr<device::MonitorControl>& controller) {
            unsigned int index = 0;
            if (device::IsDeviceFailure(controller->getColorModeIndex(&index)))
                return;
            // The first reading of a monitor has nothing to compare with and is merely recorded.
            // If 2 is stored and 4 is read, changed is true, previous is 2 and the map then holds
            // 4.
            const auto known = colorModes_.find(monitor);
            const bool changed = known != colorModes_.end() && known->second != index;
            // Copied before the map entry is overwritten, because known points at that same entry.
            const unsigned int previous = changed ? known->second : index;
            colorModes_[monitor] = index;
            if (!changed)
                return;
            GetLogStream().information() << "<Monitor> " << monitor.product << "(" << monitor.serial
                                         << ") did change color mode: " << previous << " > " << index << "."
                                         << std::endl;
            colorModeDidChange(monitor.serial.c_str(), monitor.product.c_str(), index, controller);
        });
    }
}

void SubPollingTask::colorModeDidChange(const char* serial, const char* product, unsigned int index,
                                        Poco::SharedPtr<device::MonitorControl> controller)
{
    std::string modeName;
    if (!controller.isNull() && !device::IsDeviceFailure(controller->getColorModeName(modeName))) {
        const std::string path = modeProfilePath(serial, product, modeName);
        if (!path.empty()) {
            // The outcome is sent along with the path whatever it is, so the listener hears of a
            // failed change too.
            const ErrorCode outcome = ApplyCurrentColorModeProfile(serial, product);
            post(new ApplicationChangeProfileNotification(serial, product, path, outcome));
        }
    }
    // Sent even without a controller or a readable mode name, since the index alone is known to
    // have changed.
    post(new MonitorColorModeChangeNotification(serial, product, index));
}

void SubPollingTask::checkProfileChange()
{
    for (const device::monitor_t& monitor : device::MonitorControl::GetMonitors(false)) {
        withController(monitor, [&](Poco::SharedPtr<device::MonitorControl>& controller) {
            std::string modeName;
            if (device::IsDeviceFailure(controller->getColorModeName(modeName)) || modeName.empty())
                return;
            std::string assigned(kProfilePathCapacity, '\0');
            // One byte less than the buffer holds, so the last zero stays in place and the search
            // for the end finds it.
            unsigned long capacity = kProfilePathCapacity - 1;
            if (!tw::profile::GetCurrentICCProfileByMonitorSerialProduct(
                    monitor.serial.c_str(), monitor.product.c_str(), &assigned[0], &capacity))
                assigned.clear();
            assigned.resize(assigned.find('\0') == std::string::npos ? assigned.size() : assigned.find('\0'));
            const std::string expected = modeProfilePath(monitor.serial, monitor.product, modeName);
            // Both paths must be non-empty, or two failed lookups would compare equal and count as
            // a match. Lower case makes paths that differ just in letter case match.
            const bool matches =
                !assigned.empty() && !expected.empty() && Poco::toLower(assigned) == Poco::toLower(expected);
            // Posted at each check with a readable mode name, not just when the result differs
            // from the last one.
            post(new ProfileMatchingNotification(monitor.serial, monitor.product, matches));
        });
    }
}

void SubPollingTask::signalFlags(const device::monitor_t& monitor, bool& range, bool& depth, bool& eotf) const
{
    const char* s = monitor.serial.c_str();
    const char* p = monitor.product.c_str();
    // With several inputs the signal may belong to another port than the mode.
    if (DxCtrlGetInputPortCount(s, p) != 1 || !DxCtrlSupportedSignalInfoFrame(s, p))
        return;
    DxCtrlSignalInfoFrame frame{};
    if (DxCtrlGetSignalInfoFrame(s, p, &frame) != 0 || !DxCtrlSupportedRangeExtension(s, p))
        return;
    DxCtrlRangeExtension extension = 0;
    if (DxCtrlGetRangeExtension(s, p, &extension) != 0)
        return;
    if (device::MonitorControl::GetMonitorControl(monitor.serial, monitor.product).isNull())
        return;
    std::string xml;
    tw::MonitorInfo record;
    if (!getMonitorInfoXML(monitor.serial, monitor.product, xml) || !record.parseXMLString(xml))
        return;
    unsigned long index = 0;
    if (device::GetColorModeIndex(monitor.serial, monitor.product, &index) != 0)
        return;
    // A reference into record, which must therefore stay alive until the flags are computed.
    const std::vector<tw::ColorModeSettingsObject>& modes =
        record.MonitorConfiguration.value.ColorModeSettings.value.items.value;
    // The index comes from the monitor and the list from stored CAL data, so they may disagree.
    // With 5 modes, index 5 is already outside.
    if (index >= modes.size())
        return;
    range = checkRangeExtensionMatching(extension, frame.inputRange);
    depth = checkColorDepthMatching(modes[index], frame.bitDepth);
    eotf = checkEOTFMatching(modes[index], frame.eotf);
}

void SubPollingTask::checkSignalMatching()
{
    // signalFlags takes the modes from the stored CAL data, so changed monitors are reread first.
    refreshChangedMonitorInfo();
    for (const device::monitor_t& monitor : device::MonitorControl::GetMonitors(false)) {
        forMonitor(monitor, [&] {
            bool range = true, depth = true, eotf = true;
            signalFlags(monitor, range, depth, eotf);
            post(new SignalMatchingNotification(monitor.serial, monitor.product, range, depth, eotf));
        });
    }
}

std::string SubPollingTask::gammaNameOf(const tw::ColorModeSettingsObject& settings)
{
    // Just the red curve stands for the whole target here; a standard mode whose gamma is not
    // fixed gives an empty name.
    if (settings.Type.value != "Standard")
        return settings.TargetSetting.value.Gamma.value.Red.Type;
    const tw::ParameterSetting::gamma_t& gamma = settings.ParameterSetting.value.Gamma.value;
    return gamma.Type == "Fixed" ? gamma.Fixed : std::string();
}

bool SubPollingTask::checkRangeExtensionMatching(DxCtrlRangeExtension extension, DxCtrlInputRange range)
{
    // The leading :: selects the global rule function. Without it the name would find this member
    // and the call would repeat itself without end.
    return ::checkRangeExtensionMatching(extension, range);
}

bool SubPollingTask::checkColorDepthMatching(tw::ColorModeSettingsObject settings, DxCtrlBitDepth depth)
{
    return ::checkColorDepthMatching(gammaNameOf(settings), depth);
}

bool SubPollingTask::checkEOTFMatching(tw::ColorModeSettingsObject settings, DxCtrlEOTF eotf)
{
    return ::checkEOTFMatching(gammaNameOf(settings), eotf);
}

} // namespace task
} // namespace rizazoru
} // namespace tw
