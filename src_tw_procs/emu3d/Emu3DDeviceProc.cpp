/*
 * Binds the shared two-text argument reader to the library's device emulation call.
 */
#include "emu3d/Emu3DDeviceProc.h"

Emu3DProc::Creation Emu3DDeviceProc::readArguments(vora::FlexByteArray& args)
{
    return readTextArguments(args, &LIBVEMU_DevEmu_CreateEmulationData);
}
