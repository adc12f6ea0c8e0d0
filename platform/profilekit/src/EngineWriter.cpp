#include "EngineWriter.h"

#include <lcms2_plugin.h>

#include <algorithm>
#include <cstring>

#include "profilekit/ProfileKitException.h"

namespace profilekit {

namespace {

// What the engine has written so far (the first used bytes) and where it writes next; it seeks back to fill in
// offsets.
struct GrowingBuffer {
    std::vector<uint8_t> bytes;
    size_t used = 0;
    size_t at = 0;
};

// What a header's size may reserve; a larger profile grows as it is written.
constexpr size_t kMostReserved = 64u * 1024u * 1024u;

GrowingBuffer& bufferOf(cmsIOHANDLER* io) { return *static_cast<GrowingBuffer*>(io->stream); }

cmsUInt32Number readNothing(cmsIOHANDLER*, void*, cmsUInt32Number, cmsUInt32Number) { return 0; }

cmsBool seekTo(cmsIOHANDLER* io, cmsUInt32Number offset)
{
    // As in a file, a seek past the end leaves zeros behind once something is written there.
    GrowingBuffer& b = bufferOf(io);
    if (offset > b.bytes.size())
        b.bytes.resize(offset);
    b.at = offset;
    return TRUE;
}

cmsBool closeNothing(cmsIOHANDLER*) { return TRUE; }

cmsUInt32Number tellAt(cmsIOHANDLER* io) { return cmsUInt32Number(bufferOf(io).at); }

// Any write: the header's, one that needs room, or a run of bytes.
[[gnu::noinline]] cmsBool writeAny(cmsIOHANDLER* io, cmsUInt32Number size, const void* data)
{
    GrowingBuffer& b = bufferOf(io);
    // The header comes first and gives the size of the whole profile: room for all of it at once.
    if (b.at == 0 && size >= 4) {
        const auto* d = static_cast<const uint8_t*>(data);
        const size_t declared = (size_t(d[0]) << 24) | (size_t(d[1]) << 16) | (size_t(d[2]) << 8) | size_t(d[3]);
        if (declared > b.bytes.size() && declared <= kMostReserved)
            b.bytes.resize(declared);
    }
    if (b.at + size > b.bytes.size())
        b.bytes.resize(std::max(2 * b.bytes.size(), size_t(b.at) + size));
    if (size != 0)
        std::memcpy(b.bytes.data() + b.at, data, size);
    b.at += size;
    if (b.at > b.used) {
        b.used = b.at;
        io->UsedSpace = cmsUInt32Number(b.used);
    }
    return TRUE;
}

cmsBool writeAt(cmsIOHANDLER* io, cmsUInt32Number size, const void* data)
{
    // The engine writes its tables one 16-bit value at a time, inside the room the header gave: those two bytes
    // moved as one, with nothing else to do (writeAny does the same for them; the header is larger).
    GrowingBuffer& b = bufferOf(io);
    if (size != 2 || b.at + 2 > b.bytes.size())
        return writeAny(io, size, data);
    std::memcpy(b.bytes.data() + b.at, data, 2);
    b.at += 2;
    if (b.at > b.used) {
        b.used = b.at;
        io->UsedSpace = cmsUInt32Number(b.used);
    }
    return TRUE;
}

} // namespace

std::vector<uint8_t> EngineWriter::bytes(cmsHPROFILE profile)
{
    GrowingBuffer buffer;
    cmsIOHANDLER io{};
    io.stream = &buffer;
    io.ContextID = cmsGetProfileContextID(profile);
    io.Read = readNothing;
    io.Seek = seekTo;
    io.Close = closeNothing;
    io.Tell = tellAt;
    io.Write = writeAt;
    const cmsUInt32Number size = cmsSaveProfileToIOhandler(profile, &io);
    if (size == 0 || size != buffer.used)
        throw ProfileKitException(IccProfErrEngine, "the profile cannot be serialised");
    buffer.bytes.resize(buffer.used);
    return std::move(buffer.bytes);
}

} // namespace profilekit
