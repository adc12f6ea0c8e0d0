#include "caldata/tests/SelfCalDetailWorld.h"

#include <gtest/gtest.h>

#include "tests/ProcsRequests.h"

namespace {

int g_connection;

std::string withExtraMonitors(std::string xml)
{
    using procs_test::ProcsSimWorld;
    const char* models =
        R"(    <model product="RK114" modes="preset" presets="7 28 29 30" width="1920" height="1200" lut8="256"
           lut10="1024" frontLUT="1024" matrices="1" grid="9" calRecordSize="1024" calRecords="1" selfIndexCount="4"
           selfCalDurationMs="60000">
      <luminance steps="0 100" cd="25 360"/>
      <features>Brightness Contrast Gain ColorMatrix LUT LUT10bit FrontLUT 6ColorsHue 6ColorsSaturation SelfCalibration
        CalibrationExecutionTime TargetSelection SignalInfoFrame</features>
    </model>
    <model product="RK111" modes="preset" presets="7 28 29 30" width="1920" height="1200" lut8="256"
           lut10="1024" frontLUT="1024" matrices="1" grid="9" calRecordSize="1024" calRecords="1" selfIndexCount="1"
           selfCalDurationMs="60000">
      <luminance steps="0 100" cd="25 360"/>
      <features>Brightness Contrast Gain ColorMatrix LUT LUT10bit FrontLUT 6ColorsHue 6ColorsSaturation SelfCalibration
        CalibrationExecutionTime</features>
    </model>
)";
    const std::string displays =
        ProcsSimWorld::display(5, 9600, 1920, 1200) + ProcsSimWorld::display(6, 11520, 1920, 1200);
    const char* monitors = R"(    <monitor serial="50000001" product="RK114" display="5" plugged="1"/>
    <monitor serial="60000001" product="RK111" display="6" plugged="1"/>
)";
    xml = ProcsSimWorld::inserted(xml, "  </models>", models);
    xml = ProcsSimWorld::inserted(xml, "  </displays>", displays);
    return ProcsSimWorld::inserted(xml, "  </monitors>", monitors);
}

} // namespace

SelfCalDetailWorld::SelfCalDetailWorld() : procs_(CreateProcs())
{
    installWorld(withExtraMonitors(worldXml()));
    FrameRecorder::clear();
}

SelfCalDetailWorld::~SelfCalDetailWorld()
{
    DeleteProcs(procs_);
    FrameRecorder::clear();
}

FrameRecorder::Message SelfCalDetailWorld::offer(const char* name, const vora::FlexByteArray& args)
{
    return procs_test::ProcsRequests::offer(procs_, &g_connection, name, args);
}

vora::FlexByteArray SelfCalDetailWorld::monitorArgs(const std::string& serial, const std::string& product)
{
    return procs_test::ProcsRequests::strings({serial, product});
}
