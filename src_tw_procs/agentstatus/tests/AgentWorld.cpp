#include "agentstatus/tests/AgentWorld.h"

#include "TWProcs.h"
#include "sim/MonitorState.h"
#include "tests/ProcsRequests.h"

namespace {
int g_connection;
}

void* const kMediator = &g_connection;

AgentWorld::AgentWorld() : AgentWorld(std::string()) {}

AgentWorld::AgentWorld(const std::string& worldXml)
{
    // The default world is written on first use.
    if (worldXml.empty())
        sim_.use(dir_.path() + "/sim");
    else
        sim_.prepare(worldXml);
    world_ = sim_.world();
    world_->setTimeScale(0);
    // Display profiles, the user's profile folder and temporary files of this test alone: tests that run
    // beside it assign profiles too.
    sim_.setFolders({{"TWQZ_COLORSYNC_DIR", "colorsync"}, {"TWQZ_USER_ICC_DIR", "usericc"}, {"TMPDIR", "tmp"}});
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
    return procs_test::ProcsRequests::offer(procs_, kMediator, name, args);
}

vora::FlexByteArray AgentWorld::monitorArgs(const std::string& serial, const std::string& product)
{
    return procs_test::ProcsRequests::strings({serial, product});
}

void AgentWorld::showTarget(const std::string& serial)
{
    auto m = world_->monitor(serial);
    m->setNumber("PresetMode", m->getNumber("CurrentCalibrationPM"));
}
