#include "AgentWorld.h"

#include "TWProcs.h"
#include "sim/MonitorState.h"

namespace {
int g_connection;
}

void* const kMediator = &g_connection;

AgentWorld::AgentWorld() : AgentWorld(std::string()) {}

AgentWorld::AgentWorld(const std::string& worldXml) : env_("TWQZ_SIM_DIR", dir_.path() + "/sim")
{
    if (!worldXml.empty())
        twqz::sim::World::install(dir_.path() + "/sim", worldXml);
    world_ = twqz::sim::World::current();
    world_->setTimeScale(0);
    procs_ = CreateProcs();
    FrameRecorder::clear();
    FrameRecorder::forgetScreens();
}

AgentWorld::~AgentWorld()
{
    DeleteProcs(procs_);
    FrameRecorder::clear();
    FrameRecorder::forgetScreens();
}

FrameRecorder::Message AgentWorld::offer(const char* name, const vora::FlexByteArray& args)
{
    FrameRecorder::clear();
    EXPECT_FALSE(procs_->willProcBytes(kMediator, name, args.data(), args.size())) << name << " is consumed";
    auto sent = FrameRecorder::messages();
    EXPECT_EQ(sent.size(), 1u) << name;
    if (sent.empty())
        return FrameRecorder::Message{};
    EXPECT_EQ(sent[0].kind, FrameRecorder::BytesAsync);
    EXPECT_EQ(sent[0].mediator, kMediator);
    return sent[0];
}

vora::FlexByteArray AgentWorld::monitorArgs(const std::string& serial, const std::string& product)
{
    vora::FlexByteArray args;
    args.writeString(serial);
    args.writeString(product);
    return args;
}

void AgentWorld::showTarget(const std::string& serial)
{
    auto m = world_->monitor(serial);
    m->setNumber("PresetMode", m->getNumber("CurrentCalibrationPM"));
}
