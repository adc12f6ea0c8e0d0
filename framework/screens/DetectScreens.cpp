/*
 * Builds a Screen for each active display by querying the display service for bounds, mirroring,
 * EDID and scale. readIdentity takes serial, product and native size from the EDID, while Screen
 * itself parses the chromaticities from the same bytes. A failure to get the list is thrown as a
 * vora exception, but a failure on one display only leaves that display out.
 */
#include "vora/DetectScreens.h"

#include <cstring>
#include <string>

#include "displays/DisplayService.h"
#include "vora/Exception.h"

namespace vora {

namespace {

// What the EDID says of the monitor: serial, product and native size.
struct EdidIdentity {
    std::string serial, product;
    unsigned long nativeWidth = 0, nativeHeight = 0;
};

// Stops at the first zero byte or after n bytes, so the text need not be terminated.
std::string textUpToZero(const unsigned char* p, std::size_t n)
{
    std::size_t len = 0;
    while (len < n && p[len] != 0)
        ++len;
    return std::string(reinterpret_cast<const char*>(p), len);
}

// Expects a full 128-byte block and does not check its header, so an identity can be read even
// where Screen reports no EDID.
EdidIdentity readIdentity(const unsigned char* e)
{
    EdidIdentity id;
    // Three zero bytes and tag 0xFF mark a serial descriptor at 72; its text starts five bytes in,
    // at 77.
    if (e[72] == 0 && e[73] == 0 && e[74] == 0 && e[75] == 0xFF) {
        // Serial-number descriptor: its 8 first characters, line feed and padding included.
        id.serial = textUpToZero(e + 77, 8);
    } else {
        // The ID serial number is stored low byte first.
        std::uint32_t n =
            e[12] | (std::uint32_t(e[13]) << 8) | (std::uint32_t(e[14]) << 16) | (std::uint32_t(e[15]) << 24);
        // Numbers above eight digits become "0": 99999999 is kept, 100000000 is not.
        id.serial = n >= 100000000u ? "0" : std::to_string(n);
    }
    const unsigned char* name = e + 113;
    // The search covers bytes 113 to 127, the end of the block. Without a line feed the product
    // stays empty.
    const void* lf = std::memchr(name, 0x0A, 15);
    if (lf)
        id.product = textUpToZero(name, static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - name));
    // The low eight bits have a byte of their own and the high four sit in an upper nibble: for
    // 3840, byte 56 is 0 and byte 58 is 0xF0, giving 256 * 15.
    id.nativeWidth = e[56] + 256ul * (e[58] >> 4);
    id.nativeHeight = e[59] + 256ul * (e[61] >> 4);
    return id;
}

} // namespace

std::vector<Screen> DetectScreens()
{
    auto displays = twqz::displays::DisplayService::current();
    std::vector<std::uint32_t> ids;
    try {
        ids = displays->activeDisplays(100);
    } catch (const twqz::displays::DisplayError& e) {
        throw exception(kErrorGeneral, std::string("active display list: ") + e.what());
    }
    std::vector<Screen> screens;
    for (std::uint32_t display : ids) {
        try {
            twqz::displays::DisplayBounds b = displays->bounds(display);
            bool mirrored = displays->isInMirrorSet(display);
            unsigned char edid[128];
            // Stays all zero when there is no usable EDID, which Screen then recognises by the
            // missing header.
            std::memset(edid, 0, sizeof edid);
            EdidIdentity identity;
            auto data = displays->edid(display);
            // A block shorter than the base block is no EDID the reads below could use.
            if (data && data->size() >= sizeof edid) {
                std::memcpy(edid, data->data(), sizeof edid);
                identity = readIdentity(edid);
            }
            double scale = displays->scaleFactor(display);
            // Written as a negation so that NaN also falls back to 1.
            if (!(scale > 0))
                scale = 1.0;
            std::string name = std::to_string(display);
            // Positions and sizes are cut toward zero, while the rendering size is scaled first
            // and cut afterwards: 1440.5 at scale 2 gives width 1440 and rendering width 2881.
            screens.emplace_back(static_cast<int>(b.x), static_cast<int>(b.y), static_cast<int>(b.width),
                                 static_cast<int>(b.height), 32, mirrored, name, std::vector<std::string>{name},
                                 identity.nativeWidth, identity.nativeHeight, edid, identity.serial, identity.product,
                                 static_cast<unsigned long>(b.width * scale),
                                 static_cast<unsigned long>(b.height * scale));
        } catch (const twqz::displays::DisplayError&) {
            // The display went away between the list and its queries: it is no longer active.
        }
    }
    return screens;
}

} // namespace vora
