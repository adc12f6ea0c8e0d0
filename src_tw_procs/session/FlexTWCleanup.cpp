#include "FlexTWCleanup.h"

#include "SessionLocks.h"
#include "TWProcsConfig.h"

bool FlexTWCleanup::operator()(void* mediator, const unsigned char*, unsigned long)
{
    TWProcsConfig::Inst()->release();
    // Only this connection's locks: the lock library itself serves every
    // connection and the agent until the plug-in is unloaded.
    SessionLocks::instance().releaseHeldBy(mediator);
    return false;
}
