#include "session/FlexTWCleanup.h"

#include "TWProcsConfig.h"
#include "session/SessionLocks.h"

bool FlexTWCleanup::operator()(void* mediator, const unsigned char*, unsigned long)
{
    // Only this connection's locks: the lock library itself serves every
    // connection and the agent until the plug-in is unloaded.
    SessionLocks::instance().releaseHeldBy(mediator);
    TWProcsConfig::Inst()->release();
    return false;
}
