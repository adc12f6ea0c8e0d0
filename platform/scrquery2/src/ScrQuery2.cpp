// The display-enumeration library over the display services (the simulated displays here).
#include "scrquery2/ScrQuery2.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "displays/DisplayService.h"

namespace {

struct EdidNames {
    std::string product;
    std::string manufacturer;
};

struct ScreenEntry {
    SqRect bounds{0, 0, 0, 0};
    unsigned depth = 32; // the displays here are all 8 bits a channel plus alpha
    bool hasEdid = false;
    EdidNames edid;
};

// Every list call comes in sequence from one caller, but keep two callers from tearing it.
std::mutex g_lock;
// Handles given out are raw pointers to these entries. The unique_ptr keeps each entry at one
// address while the vector grows.
std::vector<std::unique_ptr<ScreenEntry>> g_screens;

EdidNames namesOf(const std::vector<std::uint8_t>& e)
{
    EdidNames n;
    // Bytes 8 and 9 are read only if present; shorter data leaves the manufacturer empty.
    if (e.size() >= 10) {
        const unsigned code = (unsigned(e[8]) << 8) | e[9];
        // Three 5-bit letters, 1 for A, lie from bit 14 down: bytes 0x04 0x43 give 1, 2, 3, so
        // ABC. Values outside 1 to 26 are skipped.
        for (int shift = 10; shift >= 0; shift -= 5) {
            const unsigned letter = (code >> shift) & 0x1F;
            if (letter >= 1 && letter <= 26)
                n.manufacturer += static_cast<char>('A' + letter - 1);
        }
    }
    // Display descriptors at 54, 72, 90, 108; tag 0xFC is the product name.
    for (std::size_t at = 54; at + 18 <= e.size() && at <= 108; at += 18) {
        // Two leading zero bytes mark a display descriptor; a detailed timing has a non-zero pixel
        // clock there.
        if (e[at] != 0 || e[at + 1] != 0 || e[at + 3] != 0xFC)
            continue;
        // The text takes up to 13 bytes from offset 5 and ends early at a line feed or a zero.
        for (std::size_t i = at + 5; i < at + 18 && e[i] != 0x0A && e[i] != 0; ++i)
            n.product += static_cast<char>(e[i]);
        while (!n.product.empty() && n.product.back() == ' ')
            n.product.pop_back();
        break;
    }
    return n;
}

} // namespace

extern "C" {

unsigned char SqSupportsScreen(void) { return 1; }

unsigned SqFindScreens(void)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // Clearing frees the old entries, so each handle from the previous list dies here, EDID
    // handles included.
    g_screens.clear();
    try {
        auto service = twqz::displays::DisplayService::current();
        for (std::uint32_t id : service->activeDisplays(100)) {
            auto entry = std::make_unique<ScreenEntry>();
            const twqz::displays::DisplayBounds b = service->bounds(id);
            // Fractions are cut toward zero: -1280.5 becomes -1280.
            entry->bounds = {static_cast<int32_t>(std::trunc(b.x)), static_cast<int32_t>(std::trunc(b.y)),
                             static_cast<int32_t>(b.width), static_cast<int32_t>(b.height)};
            if (auto edid = service->edid(id)) {
                entry->hasEdid = true;
                entry->edid = namesOf(*edid);
            }
            // Added only once all its queries succeeded, so a display that throws halfway leaves
            // no half-filled entry.
            g_screens.push_back(std::move(entry));
        }
    } catch (const std::exception&) {
        // A display that went away meanwhile ends the list where it is.
    }
    return static_cast<unsigned>(g_screens.size());
}

SqScreenRef SqGetScreenAtIndex(unsigned index)
{
    std::lock_guard<std::mutex> guard(g_lock);
    return index < g_screens.size() ? g_screens[index].get() : nullptr;
}

SqRect SqGetScreenBounds(SqScreenRef screen)
{
    return screen ? static_cast<ScreenEntry*>(screen)->bounds : SqRect{0, 0, 0, 0};
}

unsigned SqGetScreenColorDepth(SqScreenRef screen) { return screen ? static_cast<ScreenEntry*>(screen)->depth : 0; }

SqEdidRef SqGetScreenEdid(SqScreenRef screen)
{
    auto* s = static_cast<ScreenEntry*>(screen);
    // The handle points into the screen's own entry, so it lives no longer than the screen's
    // handle. A null screen gives null.
    return s && s->hasEdid ? &s->edid : nullptr;
}

const char* SqGetEdidProductName(SqEdidRef edid)
{
    return edid ? static_cast<EdidNames*>(edid)->product.c_str() : nullptr;
}

const char* SqGetEdidManufacturer(SqEdidRef edid)
{
    return edid ? static_cast<EdidNames*>(edid)->manufacturer.c_str() : nullptr;
}

void SqReleaseScreens(void)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_screens.clear();
}

} // extern "C"
