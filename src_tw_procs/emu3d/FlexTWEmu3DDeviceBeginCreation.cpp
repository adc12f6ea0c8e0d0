/*
 * Hands a new device job, tied to the requesting mediator, to the begin routine shared by the
 * kinds.
 */
#include "emu3d/FlexTWEmu3DDeviceBeginCreation.h"

#include <memory>

#include "emu3d/Emu3DDeviceProc.h"
#include "emu3d/Emu3DJobCommands.h"

bool FlexTWEmu3DDeviceBeginCreation::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    Emu3DJobCommands::beginCreation(std::make_unique<Emu3DDeviceProc>(mediator), data, len);
    return false;
}
