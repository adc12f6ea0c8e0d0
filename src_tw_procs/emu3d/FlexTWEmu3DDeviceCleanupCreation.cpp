#include "emu3d/FlexTWEmu3DDeviceCleanupCreation.h"

#include "emu3d/Emu3DJobCommands.h"

bool FlexTWEmu3DDeviceCleanupCreation::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    // A job of any kind: the three cleanups are one.
    Emu3DJobCommands::cleanupCreation(mediator, data, len);
    return false;
}
