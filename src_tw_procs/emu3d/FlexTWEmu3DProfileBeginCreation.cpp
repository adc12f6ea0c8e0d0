/*
 * Hands a new profile job, tied to the requesting mediator, to the begin routine shared by the
 * kinds.
 */
#include "emu3d/FlexTWEmu3DProfileBeginCreation.h"

#include <memory>

#include "emu3d/Emu3DJobCommands.h"
#include "emu3d/Emu3DProfileProc.h"

bool FlexTWEmu3DProfileBeginCreation::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    Emu3DJobCommands::beginCreation(std::make_unique<Emu3DProfileProc>(mediator), data, len);
    return false;
}
