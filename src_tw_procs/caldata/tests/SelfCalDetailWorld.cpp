#include "SelfCalDetailWorld.h"

#include <gtest/gtest.h>

namespace {

int g_connection;

std::string withExtraMonitors(std::string xml)
{
    const char* models = R"(    <model product="RK114" modes="preset" presets="7 28 29 30" width="1920" height="1200" lut8="256"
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
    const char* displays = R"(    <display id="5" x="9600" y="0" width="1920" height="1200" gammaSize="1024"/>
    <display id="6" x="11520" y="0" width="1920" height="1200" gammaSize="1024"/>
)";
    const char* monitors = R"(    <monitor serial="50000001" product="RK114" display="5" plugged="1"/>
    <monitor serial="60000001" product="RK111" display="6" plugged="1"/>
)";
    xml.insert(xml.find("  </models>"), models);
    xml.insert(xml.find("  </displays>"), displays);
    xml.insert(xml.find("  </monitors>"), monitors);
    return xml;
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
    FrameRecorder::clear();
    EXPECT_FALSE(procs_->willProcBytes(&g_connection, name, args.data(), args.size())) << name;
    auto sent = FrameRecorder::messages();
    EXPECT_EQ(sent.size(), 1u) << name;
    if (sent.empty())
        return FrameRecorder::Message{};
    EXPECT_EQ(sent[0].kind, FrameRecorder::BytesAsync);
    EXPECT_EQ(sent[0].mediator, &g_connection);
    return sent[0];
}

vora::FlexByteArray SelfCalDetailWorld::monitorArgs(const std::string& serial, const std::string& product)
{
    vora::FlexByteArray a;
    a.writeString(serial);
    a.writeString(product);
    return a;
}
