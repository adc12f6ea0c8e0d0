/*
 * Installs a simulated world in the test's own folder and has the screen, monitor and sensor
 * managers detect their lists from it; faults added later go to the world that is current at that
 * moment.
 */
#include "SimWorld.h"

#include <gtest/gtest.h>

#include <sstream>

#include "SimCtl.h"
#include "meterhub/MeterHub.h"
#include "sim/World.h"
#include "vora/ColorSensorManager.h"
#include "vora/MonitorManager.h"
#include "vora/ScreenManager.h"

namespace devices_test {

SimWorld::SimWorld(const std::string& xml)
{
    // The default world is written on first use.
    if (xml.empty())
        sim_.use(sim_.root());
    else
        sim_.installAt(sim_.root(), xml);
    twqz::sim::World::current();
    detectAll();
}

void SimWorld::simctl(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    EXPECT_EQ(twqz::simctl::SimCtl::run(args, out, err), 0) << err.str();
}

void SimWorld::enumerateOnce()
{
    MDDeviceID kind = 0;
    void* device = nullptr;
    // The entries are discarded; walking to the end of the list is the point.
    for (int index = 0; MDEnumConnectedDevices(index, &kind, &device) != MD_END_OF_LIST; ++index) {
    }
}

void SimWorld::detectAll()
{
    vora::MonitorManager::Inst().setUseSettingFile(false);
    vora::MonitorManager::Inst().setCommunicationPath(nullptr, 0);
    const DxCtrlCommunicationPass first = 0;
    vora::MonitorManager::Inst().setCommunicationPath(&first, 1);
    // Screens come first, because a monitor is given its screen from the list detected before it.
    vora::ScreenManager::Inst().detect();
    vora::MonitorManager::Inst().detect();
    vora::ColorSensorManager::Inst().detect();
}

void SimWorld::addFault(const std::string& function, long call, int code)
{
    twqz::sim::FaultSpec fault;
    fault.function = function;
    fault.call = call;
    fault.code = code;
    twqz::sim::World::current()->addFault(fault);
}

} // namespace devices_test
