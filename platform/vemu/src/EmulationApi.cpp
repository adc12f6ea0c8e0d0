// The exported emulation calls over the monitor: grid size, creating emulation data, loading them.
#include "vemu/LibVemuEmulation.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "EmulationTable.h"
#include "FilmLut.h"
#include "MonitorCall.h"
#include "ProfileLook.h"
#include "VemuException.h"
#include "vemu/LibVemu.h"

using namespace vemu;
using twqz::dxc::Monitor;

namespace {

// The monitor's N, after checking that the record carries a whole table for it.
long checkedGrid(Monitor& m, const EmulationData& data)
{
    // This comes first because the grid size means something only on a monitor that has the table.
    if (!m.has("3DLUTDirect"))
        throw VemuException(LIBVEMU_ERR_FAILED, "the monitor has no 3D LUT");
    const long n = m.fact("grid");
    // Callers loop over n * n * n entries afterwards, so a differing grid size or a null pointer
    // has to stop here. The length of the buffer itself cannot be seen from the record; the caller
    // must supply all the nodes.
    if (data.gridPoints != n || !data.entries)
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "the record's grid does not match the monitor");
    return n;
}

// Flattens the nodes to R, G, B triples in their stored order, keeping the 0..65535 scale. A grid
// of 17 gives 4913 nodes and 14739 numbers.
std::vector<double> entryNumbers(const EmulationData& data, long n)
{
    std::vector<double> v;
    v.reserve(static_cast<std::size_t>(n * n * n * 3));
    for (long i = 0; i < n * n * n; ++i) {
        v.push_back(data.entries[i].R);
        v.push_back(data.entries[i].G);
        v.push_back(data.entries[i].B);
    }
    return v;
}

// The present mode's 1D tables: the emulation preset of a preset-mode monitor has its own (kinds 5-7).
long firstLutKind(Monitor& m)
{
    // The whole condition is tested before the choice: 5 needs a monitor without colour modes
    // whose PresetMode reads 10, and everything else gets 1. The caller adds 0, 1 or 2 for red,
    // green and blue.
    return !m.colourModes() && m.has("PresetMode") && m.getNumber("PresetMode") == 10 ? 5 : 1;
}

std::string intentAndFlags(int32_t intent, int32_t flags)
{
    return std::to_string(intent) + " " + std::to_string(flags);
}

// Shared body of the two profile-based calls, which differ only in the function name they pass.
// The table is set up from the monitor and the output record before the profiles are opened, and
// fill then asks the look for the colour of each node.
int32_t createFromProfiles(const char* function, const char* serial, const char* product,
                           const EmulationData& monitorData, const char* source, const char* destination,
                           int32_t intent, int32_t flags, EmulationData* out)
{
    return MonitorCall::run(function, serial, product, intentAndFlags(intent, flags), [&](Monitor& m) {
        EmulationTable table(m, monitorData, out);
        const ProfileLook look(source, destination, intent, flags);
        table.fill([&](const EmulationTable::Colour& rgb) { return look.map(rgb); });
    });
}

} // namespace

extern "C" {

uint16_t LIBVEMU_GetNum3DLUTPoints(const char* serial, const char* product)
{
    // The 0 passed here is the fallback value, and a monitor without the table answers 0 as well,
    // so the caller cannot tell the two cases apart.
    return static_cast<uint16_t>(MonitorCall::value("LIBVEMU_GetNum3DLUTPoints", serial, product, 0, [](Monitor& m) {
        return m.has("3DLUTDirect") ? m.fact("grid") : 0;
    }));
}

int32_t LIBVEMU_ApplyEmulationData(const char* serial, const char* product, EmulationData data)
{
    return MonitorCall::run(
        "LIBVEMU_ApplyEmulationData", serial, product, std::to_string(data.gridPoints), [&](Monitor& m) {
            // Checking, converting and reading the present mode all happen before the edit starts,
            // so a refused record leaves the monitor as it was.
            const long n = checkedGrid(m, data);
            const std::vector<double> entries = entryNumbers(data, n);
            const long lutKind = firstLutKind(m);
            // One store: a monitor never shows half an emulation.
            m.edit([&] {
                // A monitor without 1D tables or a colour matrix skips those steps and still gets
                // its 3D LUT, whose presence checkedGrid has already established.
                if (m.has("LUT"))
                    for (int c = 0; c < 3; ++c)
                        m.set("LUT", std::vector<double>(data.tables[c], data.tables[c] + 256), lutKind + c);
                // The nine matrix values lie in memory row by row and go over as one list. The
                // index is the middle of the monitor's matrices: with 3 of them (3 - 1) / 2
                // selects index 1.
                if (m.has("ColorMatrix"))
                    m.set("ColorMatrix", std::vector<double>(&data.matrix[0][0], &data.matrix[0][0] + 9),
                          (m.fact("matrices") - 1) / 2);
                m.set("3DLUTDirect", entries);
                // The switch comes after the table, so what is enabled is the new content.
                m.setNumber("3DLUTEnable", 1);
            });
        });
}

// Only the entries are stored in the slot; the record's tables and matrix are not used, and the
// present mode is not written.
int32_t LIBVEMU_ApplyEmulationDataToEmuLUT(const char* serial, const char* product, int32_t index, EmulationData data)
{
    return MonitorCall::run("LIBVEMU_ApplyEmulationDataToEmuLUT", serial, product,
                            std::to_string(index) + " " + std::to_string(data.gridPoints), [&](Monitor& m) {
                                if (!m.has("MediaEmuTable"))
                                    throw VemuException(LIBVEMU_ERR_FAILED, "the monitor has no emulation slots");
                                const twqz::dxc::ValueShape slots = m.family("MediaEmuTable");
                                // The range is the one the monitor reports for this setting, both
                                // ends included, so it is not a fixed number of slots.
                                if (index < slots.indexMin || index > slots.indexMax)
                                    throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "no such emulation slot");
                                const long n = checkedGrid(m, data);
                                // Little-endian 16-bit values, R G B per node: the slot's 3D-LUT form.
                                std::vector<std::uint8_t> bytes;
                                bytes.reserve(static_cast<std::size_t>(n * n * n * 6));
                                for (long i = 0; i < n * n * n; ++i)
                                    for (uint16_t v : {data.entries[i].R, data.entries[i].G, data.entries[i].B}) {
                                        // The bytes are split by hand, which makes the result
                                        // independent of the host's byte order: 0x1234 becomes
                                        // 0x34, 0x12. Each node takes 6 bytes, so a grid of 17
                                        // needs 29478.
                                        bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
                                        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
                                    }
                                m.setBytes("MediaEmuTable", bytes, index);
                            });
}

int32_t LIBVEMU_ProfEmu_CreateEmulationData(const char* serial, const char* product, EmulationData monitorData,
                                            const char* source, const char* destination, int32_t intent, int32_t flags,
                                            EmulationData* out)
{
    return createFromProfiles("LIBVEMU_ProfEmu_CreateEmulationData", serial, product, monitorData, source, destination,
                              intent, flags, out);
}

int32_t LIBVEMU_DevEmu_CreateEmulationData(const char* serial, const char* product, EmulationData monitorData,
                                           const char* source, const char* destination, int32_t intent, int32_t flags,
                                           EmulationData* out)
{
    return createFromProfiles("LIBVEMU_DevEmu_CreateEmulationData", serial, product, monitorData, source, destination,
                              intent, flags, out);
}

int32_t LIBVEMU_FilmEmu_CreateEmulationData(const char* serial, const char* product, EmulationData monitorData,
                                            const unsigned char* filmData, int32_t length, int32_t filmParameter,
                                            EmulationData* out)
{
    (void)filmParameter;
    return MonitorCall::run(
        "LIBVEMU_FilmEmu_CreateEmulationData", serial, product, std::to_string(length), [&](Monitor& m) {
            // The length is signed, so zero and negative values are refused before the cast to
            // size_t could turn them into huge ones.
            if (!filmData || length <= 0 || length > LIBVEMU_FILMLUT_MAX_BYTES)
                throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "no film LUT, or one too large");
            EmulationTable table(m, monitorData, out);
            int8_t verdict = LIBVEMU_FILMLUT_OK;
            const FilmLut film(reinterpret_cast<const char*>(filmData), static_cast<std::size_t>(length), &verdict);
            // The film LUT reports a bad text through the verdict, so it must be checked before
            // fill maps any node through the film.
            if (verdict != LIBVEMU_FILMLUT_OK)
                throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "not a film LUT");
            table.fill([&](const EmulationTable::Colour& rgb) { return film.map(rgb); });
        });
}

int8_t LIBVEMU_FilmEmu_Check3DLUTFile(const char* path)
{
    // Only a plain file: a device or a pipe could hold the caller forever.
    std::error_code error;
    // The error_code overload reports a failed lookup as false instead of throwing, so a missing
    // path ends as unreadable.
    if (!path || !*path || !std::filesystem::is_regular_file(path, error))
        return LIBVEMU_FILMLUT_UNREADABLE;
    // The deleter closes the file on each of the returns below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), &std::fclose);
    if (!file)
        return LIBVEMU_FILMLUT_UNREADABLE;
    // One byte more than the limit tells a file that is too large.
    std::vector<char> text(static_cast<std::size_t>(LIBVEMU_FILMLUT_MAX_BYTES) + 1);
    // A short count can mean the end of the file or a read error; ferror separates the two, so a
    // partly read file is not judged by its content.
    const std::size_t length = std::fread(text.data(), 1, text.size(), file.get());
    if (std::ferror(file.get()))
        return LIBVEMU_FILMLUT_UNREADABLE;
    // A file of exactly 16 MiB still goes on to the parser; one byte more fills the buffer and is
    // refused without parsing.
    if (length > static_cast<std::size_t>(LIBVEMU_FILMLUT_MAX_BYTES))
        return LIBVEMU_FILMLUT_BAD_FORMAT;
    int8_t verdict = LIBVEMU_FILMLUT_OK;
    // The object is built only for the verdict its constructor sets. No monitor is involved, so a
    // file can be checked with none connected.
    const FilmLut film(text.data(), length, &verdict);
    return verdict;
}

} // extern "C"
