/*
 * Hands a new film job, tied to the requesting mediator, to the begin routine shared by the kinds.
 */
#include "emu3d/FlexTWEmu3DFilmBeginCreation.h"

#include <memory>

#include "emu3d/Emu3DFilmProc.h"
#include "emu3d/Emu3DJobCommands.h"

bool FlexTWEmu3DFilmBeginCreation::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    Emu3DJobCommands::beginCreation(std::make_unique<Emu3DFilmProc>(mediator), data, len);
    return false;
}
