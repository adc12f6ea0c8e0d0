/*
 * Reads a counted block of film LUT bytes and three numbers, and answers a computation that passes
 * the bytes and the first number to the library's film call.
 */
#include "emu3d/Emu3DFilmProc.h"

#include <memory>

Emu3DProc::Creation Emu3DFilmProc::readArguments(vora::FlexByteArray& args)
{
    const int32_t length = args.readInt();
    // The count is the peer's: only what the request holds, and no more than the library reads, is taken.
    if (length < 0 || static_cast<unsigned long>(length) > args.bytesAvailable() || length > LIBVEMU_FILMLUT_MAX_BYTES)
        return nullptr;
    // Held by shared_ptr so that copies of the returned std::function share one buffer instead of
    // duplicating the LUT.
    auto film = std::make_shared<std::vector<unsigned char>>(static_cast<std::size_t>(length));
    if (length > 0 && !args.readBytes(film->data(), static_cast<unsigned int>(length)))
        return nullptr;
    filmParameter_ = args.readInt();
    int1_ = args.readInt();
    int2_ = args.readInt();
    // An empty LUT goes to the library as a null pointer with size 0.
    return [film, parameter = filmParameter_](const Emu3DProc& job, const EmulationData& monitor, EmulationData* out) {
        return LIBVEMU_FilmEmu_CreateEmulationData(job.serial().c_str(), job.product().c_str(), monitor,
                                                   film->empty() ? nullptr : film->data(),
                                                   static_cast<int32_t>(film->size()), parameter, out);
    };
}
