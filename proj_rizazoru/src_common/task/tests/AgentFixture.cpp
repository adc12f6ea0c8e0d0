/*
 * Prepares the process-wide state the agent tests run in: a home folder, a clock that keeps real
 * pace only on request, and exit and abort marks cleared both before and after a test, so one
 * test's exit cannot stop the next one's loop or exchange.
 */
#include "task/tests/AgentFixture.h"

#include "config/DetailConfig.h"
#include "task/TaskBase.h"
#include "testworld/WorldBuilder.h"

namespace {

void clearExit()
{
    tw::netagent::task::TaskBase::setWillExit(false);
    tw::netagent::task::TaskBase::clearPendingAbort();
}

} // namespace

AgentFixture::AgentFixture(bool realTime)
{
    world_.setFolder("HOME", "home");
    twqz_test::WorldBuilder builder;
    if (realTime)
        builder.timeScale(1);
    world_.install(builder);
    clearExit();
}

AgentFixture::~AgentFixture() { clearExit(); }

bool AgentFixture::logHas(const std::string& text) const
{
    // A match has to lie within one log line.
    for (const std::string& line : logLines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

void AgentFixture::setQuietOptions() const
{
    tw::netagent::config::DetailConfig& options = tw::netagent::config::DetailConfig::Inst();
    options.setOption("LogFile", log_);
    options.setOption("LogLevel", "debug");
    options.setOption("EnableMonitorManagement", "false");
    options.setOption("RunWithoutConnectionFile", "true");
}
