#include "emu3d/FlexTWEmu3DFilmCleanupCreation.h"

#include "emu3d/Emu3DJobCommands.h"

bool FlexTWEmu3DFilmCleanupCreation::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    // A job of any kind: the three cleanups are one.
    Emu3DJobCommands::cleanupCreation(mediator, data, len);
    return false;
}
