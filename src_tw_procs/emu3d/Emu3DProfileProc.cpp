/*
 * Binds the shared two-text argument reader to the library's profile emulation call.
 */
#include "emu3d/Emu3DProfileProc.h"

Emu3DProc::Creation Emu3DProfileProc::readArguments(vora::FlexByteArray& args)
{
    return readTextArguments(args, &LIBVEMU_ProfEmu_CreateEmulationData);
}
