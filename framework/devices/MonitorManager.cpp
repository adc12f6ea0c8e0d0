/*
 * Finds monitors through the DxCtrl library, pairs each with its screen if there is one, and owns
 * them through plain pointers. detect rebuilds the list from nothing, and update does the same and
 * reports which names came and went. A pointer from getMonitor is therefore good until the next
 * release, detect or update. These methods call each other with lock_ held, so the lock has to
 * allow the same thread in again.
 */
#include "vora/MonitorManager.h"

#include <algorithm>
#include <cstring>

#include "vora/Exception.h"
#include "vora/ScopedCriticalSection.h"
#include "vora/ScreenManager.h"

namespace vora {

namespace {

bool contains(const MonitorManager::MonitorNames& names, const MonitorManager::MonitorName& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

MonitorManager& MonitorManager::Inst()
{
    static MonitorManager instance;
    return instance;
}

MonitorManager::MonitorManager()
{
    // The screen list is created first, so it outlives this manager and the reset below.
    ScreenManager::Inst().setMonitorAttacher(
        [](ScreenManager& screens, std::vector<Monitor*>* changed) { Inst().attachScreens(screens, changed); });
}

MonitorManager::~MonitorManager()
{
    // Unhooked first, so the screen list cannot call in while the monitors are being deleted.
    ScreenManager::Inst().setMonitorAttacher(nullptr);
    for (Monitor* m : monitors_)
        delete m;
    monitors_.clear();
}

void MonitorManager::setOption(int option)
{
    // Bit 0 can switch the setting file on but not off: 1 or 3 sets it, 0 or 2 changes nothing.
    // Switching off takes setUseSettingFile.
    if (option & 1)
        useSettingFile_ = true;
}

void MonitorManager::setUseSettingFile(bool use) { useSettingFile_ = use; }

void MonitorManager::setCommunicationPath(const DxCtrlCommunicationPass* paths, int count)
{
    // A null list or a negative count becomes an empty range, which clears the stored paths.
    if (!paths || count < 0)
        count = 0;
    paths_.assign(paths, paths + count);
}

void MonitorManager::release()
{
    ScopedCriticalSection hold(lock_);
    // A second call in a row stops here and does not reach DxCtrlRelease again.
    if (monitors_.empty())
        return;
    for (Monitor* m : monitors_)
        delete m;
    monitors_.clear();
    DxCtrlRelease();
}

void MonitorManager::detect()
{
    ScopedCriticalSection hold(lock_);
    release();
    // The stored paths play no part when the setting file is used. An empty path list is passed as
    // null with count 0.
    int count = useSettingFile_ ? DxCtrlFindWithFile(0)
                                : DxCtrlFind(paths_.empty() ? nullptr : paths_.data(), static_cast<int>(paths_.size()));
    // A negative count does not enter the loop and leaves the list empty.
    for (int i = 0; i < count; ++i) {
        char serial[9];
        char product[17];
        std::memset(serial, 0, sizeof serial);
        std::memset(product, 0, sizeof product);
        if (DxCtrlGetSerialProduct(i, serial, product) < 0)
            continue;
        // The library writes at most 8 and 16 characters; the last byte stays the terminator.
        serial[8] = '\0';
        product[16] = '\0';
        // The unique_ptr owns the monitor until it moves into monitors_, which release clears by
        // hand.
        std::unique_ptr<Monitor> monitor(new Monitor(serial, product));
        try {
            Screen screen = ScreenManager::Inst().getScreen(monitor->getSerial(), "");
            monitor->setScreen(&screen);
        } catch (const std::exception&) {
            // Listed without a screen.
        }
        monitors_.push_back(monitor.release());
    }
}

void MonitorManager::update(MonitorNames* added, MonitorNames* removed)
{
    ScopedCriticalSection hold(lock_);
    // The names are copied first, because detect deletes the monitors they come from.
    MonitorNames before = GetMonitorNames(monitors_);
    detect();
    MonitorNames after = GetMonitorNames(monitors_);
    // With A and B before and B and C after, `added` gets C and `removed` gets A. A name already
    // in the caller's list is not repeated, so two monitors with equal names count once.
    if (added)
        for (const MonitorName& name : after)
            if (!contains(before, name) && !contains(*added, name))
                added->push_back(name);
    if (removed)
        for (const MonitorName& name : before)
            if (!contains(after, name) && !contains(*removed, name))
                removed->push_back(name);
}

Monitor* MonitorManager::getMonitor(const std::string& serial, const std::string& product)
{
    ScopedCriticalSection hold(lock_);
    for (Monitor* m : monitors_)
        if (m->getSerial() == serial && m->getProduct() == product)
            return m;
    // An unknown monitor is an exception, so the result is not null.
    throw no_data("");
}

MonitorManager::MonitorNames MonitorManager::GetMonitorNames(const std::vector<Monitor*>& monitors)
{
    MonitorNames names;
    names.reserve(monitors.size());
    for (const Monitor* m : monitors)
        names.emplace_back(m->getSerial(), m->getProduct());
    return names;
}

void MonitorManager::attachScreens(const ScreenManager& screens, std::vector<Monitor*>* changed)
{
    // Keeps the monitors from being deleted or replaced while the screens are attached to them.
    ScopedCriticalSection hold(lock_);
    screens.attachMonitors(monitors_, changed);
}

} // namespace vora
