/*
 * Keeps the monitor control in use as an atomic pointer, where null selects the library object.
 * The default interruptible wait asks its question only after the full time.
 */
#include "logic/MCMonitorControl.h"

#include <atomic>

#include "logic/MCDxMonitorControl.h"

namespace {

MCDxMonitorControl g_library;
std::atomic<MCMonitorControl*> g_current{nullptr};

} // namespace

MCMonitorControl& MCMonitorControl::current()
{
    MCMonitorControl* mc = g_current.load();
    return mc ? *mc : g_library;
}

void MCMonitorControl::setCurrent(MCMonitorControl* mc) { g_current.store(mc); }

bool MCMonitorControl::waitUnless(unsigned ms, const std::function<bool()>& ended)
{
    wait(ms);
    return !ended();
}
