#include "emu3d/FlexTWEmu3DFilmCheck3DLUTFile.h"

#include <climits>
#include <string>

#include "ovframe/OVFrame.h"
#include "vemu/LibVemuEmulation.h"
#include "vora/FlexByteArray.h"

bool FlexTWEmu3DFilmCheck3DLUTFile::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len > UINT_MAX ? 0 : len));
    const std::string path = args.readString();
    // A short request, or a path the file system would read only up to its NUL, names no file.
    int8_t verdict = LIBVEMU_FILMLUT_UNREADABLE;
    if (!args.shortRead() && path.find('\0') == std::string::npos)
        verdict = LIBVEMU_FilmEmu_Check3DLUTFile(path.c_str());
    vora::FlexByteArray reply;
    reply.writeInt(verdict);
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWEmu3DFilmCheck3DLUTFile", reply.data(),
                                      static_cast<unsigned>(reply.size()));
    return false;
}
