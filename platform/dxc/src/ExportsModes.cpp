// Exported functions: colour modes, preset modes, mode names, skip tables and preset parameters.
#include "ExportedCall.h"
#include "ValueAccess.h"

#include <algorithm>
#include <cstring>

using namespace twqz::dxc;

namespace {

constexpr int kNameSize = 33; // 32 bytes of name and the NUL

const std::vector<int32_t>& colourTemperatures()
{
    // The order is visible to callers: DxCtrlEnumColorTemperatureIndex hands the entries out by
    // position, 0 to 12, so inserting one in the middle shifts those after it. The setter accepts
    // the same entries. DXC_CT_UNCHANGED is left out because it is a request to do nothing and not
    // a setting that can be enumerated.
    static const std::vector<int32_t> v = {
        DXC_CT_NATIVE, DXC_CT_ADOBE_RGB, DXC_CT_SRGB, DXC_CT_EBU, DXC_CT_REC709, DXC_CT_REC1886, DXC_CT_SMPTEC,
        DXC_CT_DCI,    DXC_CT_REC2020,   DXC_CT_D50,  DXC_CT_D65, DXC_CT_USER,   DXC_CT_STANDARD};
    return v;
}

const std::vector<int32_t>& gammas()
{
    // Used both for enumerating, at positions 0 to 16, and for checking what DxCtrlSetGammaIndex
    // may write, so the two cannot drift apart. The list is the same for every model that has the
    // family.
    static const std::vector<int32_t> v = {DXC_GAMMA_STANDARD, DXC_GAMMA_USER,   DXC_GAMMA_ADOBE_RGB, DXC_GAMMA_SRGB,
                                           DXC_GAMMA_EBU,      DXC_GAMMA_REC709, DXC_GAMMA_REC1886,   DXC_GAMMA_SMPTEC,
                                           DXC_GAMMA_DCI,      DXC_GAMMA_PAPER,  DXC_GAMMA_REC2020,   DXC_GAMMA_PQ300,
                                           DXC_GAMMA_PQ500,    DXC_GAMMA_PQ1000, DXC_GAMMA_PQ4000,    DXC_GAMMA_PQ10000,
                                           DXC_GAMMA_HLG};
    return v;
}

const std::vector<int32_t>& gamuts()
{
    // Position and value differ by one: position 0 gives gamut 1, position 8 gives gamut 9, and
    // position 9 is the end of the list.
    static const std::vector<int32_t> v = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    return v;
}

// The n-th entry of a list the model has, or end of list.
int32_t enumerate(CallContext& c, const char* family, const std::vector<int32_t>& list, int position, int32_t* out)
{
    // The family is checked first, so a model without it reports an error and does not look like
    // one with an empty list.
    needMonitorHas(c, family);
    need(out);
    // A negative position also counts as the end. The sign has to be tested before the cast, and
    // the output is left unchanged on this path.
    if (position < 0 || static_cast<std::size_t>(position) >= list.size())
        return DXC_E_END_OF_LIST;
    *out = list[static_cast<std::size_t>(position)];
    return DXC_OK;
}

bool listed(const std::vector<int32_t>& list, int32_t v)
{
    return std::find(list.begin(), list.end(), v) != list.end();
}

std::vector<int> presetsOf(CallContext& c)
{
    // Throws on a model without preset modes. Queries that should answer a plain no therefore test
    // has("PresetMode") before they come here.
    needMonitorHas(c, "PresetMode");
    return c.m().presets();
}

bool hasPreset(CallContext& c, int preset)
{
    // presetsOf returns a temporary vector; binding it to a const reference keeps it alive until
    // the function returns, so both iterators stay valid.
    const auto& v = presetsOf(c);
    return std::find(v.begin(), v.end(), preset) != v.end();
}

void readName(CallContext& c, const char* family, long index, char* buffer, int size)
{
    need(buffer);
    auto b = c.m().getBytes(family, index);
    // The stored name has no NUL, so one byte is added for it: a 32-byte name needs a buffer of
    // 33, and an empty name needs 1. Testing size < 1 first matters because a negative size would
    // turn into a huge one in the cast and pass. A buffer that is too small is refused before
    // anything is written, and the name is never cut.
    if (size < 1 || b.size() + 1 > static_cast<std::size_t>(size))
        throw DxcError(DXC_E_TOO_SMALL, "name buffer too small");
    // An unnamed mode stores no bytes, and memcpy may not be handed their null pointer.
    if (!b.empty())
        std::memcpy(buffer, b.data(), b.size());
    buffer[b.size()] = '\0';
}

void writeName(CallContext& c, const char* family, long index, const char* name)
{
    need(name);
    std::size_t n = std::strlen(name);
    // The limit counts bytes and not characters, so UTF-8 text with accents reaches it sooner. 32
    // bytes pass and 33 are refused. Only the bytes before the NUL are stored, and readName puts
    // the NUL back; an empty name is stored as no bytes.
    if (n > static_cast<std::size_t>(kNameSize - 1))
        throw DxcError(DXC_E_ARGUMENT, "name longer than 32 bytes");
    c.m().setBytes(family, std::vector<std::uint8_t>(name, name + n), index);
}

long modeCount(CallContext& c)
{
    // A model with colour modes has a fixed number of them; on any other the presets are counted.
    // Both count functions below use this helper, so they agree, and it also bounds the index of
    // the mode names.
    return c.m().colourModes() ? c.m().fact("modeCount") : static_cast<long>(c.m().presets().size());
}

// Skip rows: one per input port, one byte per mode.
void checkSkipShape(CallContext& c, int rows, int length)
{
    needMonitorHas(c, "ModeSkip");
    long ports = static_cast<long>(c.m().get("InputPorts").size());
    // Fewer rows than ports are allowed, more are not: with 4 ports, 0 to 4 rows pass and 5 are
    // refused. Negative numbers must stop here because the callers go on to cast them to unsigned
    // sizes. A row is at most 64 bytes and may be empty.
    if (rows < 0 || rows > ports || length < 0 || length > 64)
        throw DxcError(DXC_E_ARGUMENT, "skip table shape does not fit the monitor");
}

} // namespace

extern "C" {

DXC_API int DxCtrlSupportedMode(const char* s, const char* p)
{
    return ExportedCall::supported("DxCtrlSupportedMode", s, p, [](CallContext& c) { return c.m().colourModes(); });
}

DXC_API int DxCtrlGetModeCount(const char* s, const char* p)
{
    return static_cast<int>(ExportedCall::value("DxCtrlGetModeCount", s, p, {0, true}, modeCount));
}

DXC_API int DxCtrlGetPresetModeCount(const char* s, const char* p)
{
    return static_cast<int>(ExportedCall::value("DxCtrlGetPresetModeCount", s, p, {0, true}, modeCount));
}

DXC_API int DxCtrlGetModeNameSize(const char* s, const char* p)
{
    // The size includes the NUL, so a buffer of this size is enough for every name that writeName
    // lets through. 0 tells the caller that the model keeps no mode names.
    return static_cast<int>(ExportedCall::value("DxCtrlGetModeNameSize", s, p, {0, true},
                                                [](CallContext& c) { return c.m().has("ModeName") ? kNameSize : 0; }));
}

DXC_API int32_t DxCtrlGetModeName(const char* s, const char* p, int index, char* buffer, int size)
{
    return ExportedCall::code("DxCtrlGetModeName", s, p, [&](CallContext& c) {
        if (index < 0 || index >= modeCount(c))
            throw DxcError(DXC_E_ARGUMENT, "no such mode");
        readName(c, "ModeName", index, buffer, size);
    });
}

DXC_API int32_t DxCtrlSetModeName(const char* s, const char* p, int index, const char* name)
{
    return ExportedCall::codeShowing("DxCtrlSetModeName", s, p, ExportedCall::show(index), [&](CallContext& c) {
        // Valid indexes run from 0 to one below the count, so a model with 3 modes refuses 3. The
        // journal detail holds only the index and not the new name.
        if (index < 0 || index >= modeCount(c))
            throw DxcError(DXC_E_ARGUMENT, "no such mode");
        writeName(c, "ModeName", index, name);
    });
}

DXC_API int32_t DxCtrlGetPresetMode(const char* s, const char* p, DxCtrlPresetMode* preset)
{
    return ExportedCall::code("DxCtrlGetPresetMode", s, p, [&](CallContext& c) {
        need(preset);
        preset->number = toC<int32_t>(c.m().getNumber("PresetMode"));
    });
}

DXC_API int32_t DxCtrlSetPresetMode(const char* s, const char* p, DxCtrlPresetMode preset)
{
    return ExportedCall::codeShowing("DxCtrlSetPresetMode", s, p, ExportedCall::show(preset.number),
                                     [&](CallContext& c) {
                                         // The number must be one from the preset list. It is a
                                         // preset number and not a position in that list, so the
                                         // numbers need not be contiguous.
                                         if (!hasPreset(c, preset.number))
                                             throw DxcError(DXC_E_ARGUMENT, "the monitor has no such preset mode");
                                         c.m().setNumber("PresetMode", preset.number);
                                     });
}

DXC_API int DxCtrlHasPresetMode(const char* s, const char* p, int preset)
{
    // The first test keeps hasPreset from throwing on a model without presets, so such a model
    // gives 0 as an ordinary answer.
    return ExportedCall::supported("DxCtrlHasPresetMode", s, p,
                                   [&](CallContext& c) { return c.m().has("PresetMode") && hasPreset(c, preset); });
}

DXC_API int32_t DxCtrlEnumPresetMode(const char* s, const char* p, int position, DxCtrlPresetMode* out)
{
    return ExportedCall::code("DxCtrlEnumPresetMode", s, p, [&](CallContext& c) -> int32_t {
        // The reference keeps the returned vector alive for the rest of the body. Position and
        // preset number are different things: if the presets were 1, 4 and 7, position 1 would
        // give 4 and position 3 would be the end of the list.
        const auto& v = presetsOf(c);
        need(out);
        if (position < 0 || static_cast<std::size_t>(position) >= v.size())
            return DXC_E_END_OF_LIST;
        out->number = v[static_cast<std::size_t>(position)];
        return DXC_OK;
    });
}

DXC_API int DxCtrlGetPresetModeNameSize(const char* s, const char* p)
{
    return static_cast<int>(ExportedCall::value("DxCtrlGetPresetModeNameSize", s, p, {0, true}, [](CallContext& c) {
        return c.m().has("PresetModeName") ? kNameSize : 0;
    }));
}

DXC_API int32_t DxCtrlGetPresetModeName(const char* s, const char* p, DxCtrlPresetMode preset, char* buffer, int size)
{
    return ExportedCall::code("DxCtrlGetPresetModeName", s, p, [&](CallContext& c) {
        // The list check also covers models without presets, where it throws. After it, the preset
        // number itself serves as the index of the name.
        if (!hasPreset(c, preset.number))
            throw DxcError(DXC_E_ARGUMENT, "no such preset mode");
        readName(c, "PresetModeName", preset.number, buffer, size);
    });
}

DXC_API int32_t DxCtrlSetPresetModeName(const char* s, const char* p, DxCtrlPresetMode preset, const char* name)
{
    return ExportedCall::codeShowing("DxCtrlSetPresetModeName", s, p, ExportedCall::show(preset.number),
                                     [&](CallContext& c) {
                                         if (!hasPreset(c, preset.number))
                                             throw DxcError(DXC_E_ARGUMENT, "no such preset mode");
                                         writeName(c, "PresetModeName", preset.number, name);
                                     });
}

DXC_API int DxCtrlSupportedPMFunction(const char* s, const char* p, int preset, int function)
{
    // The tests run from cheapest to most specific, and their order matters: has("PresetMode")
    // must precede hasPreset, which throws without that family. Any function other than 5 answers
    // 0.
    return ExportedCall::supported("DxCtrlSupportedPMFunction", s, p, [&](CallContext& c) {
        // Function 5 is the hue control.
        return function == 5 && c.m().has("PresetMode") && hasPreset(c, preset) && c.m().has("6ColorsHue");
    });
}

DXC_API int32_t DxCtrlGetPMInformation(const char* s, const char* p, int preset, DxCtrlPMInformation* out)
{
    return ExportedCall::code("DxCtrlGetPMInformation", s, p, [&](CallContext& c) {
        if (!hasPreset(c, preset))
            throw DxcError(DXC_E_ARGUMENT, "no such preset mode");
        getRecord(c, "PMInformation", out, preset);
    });
}

DXC_API int32_t DxCtrlGetCurrentCalibrationPM(const char* s, const char* p, DxCtrlPresetMode* out)
{
    return ExportedCall::code("DxCtrlGetCurrentCalibrationPM", s, p, [&](CallContext& c) {
        need(out);
        out->number = toC<int32_t>(c.m().getNumber("CurrentCalibrationPM"));
    });
}

DXC_API int32_t DxCtrlGetModeSkipAll(const char* s, const char* p, signed char** rows, int portCount, int modeCount)
{
    return ExportedCall::code("DxCtrlGetModeSkipAll", s, p, [&](CallContext& c) {
        // The parameter modeCount hides the helper of the same name in this function, so here it
        // is the row length chosen by the caller.
        checkSkipShape(c, portCount, modeCount);
        need(rows);
        std::vector<std::vector<std::uint8_t>> table;
        // The rows are collected in a table first and copied out in a second loop. A null row or a
        // failed read halfway therefore leaves all of the caller's rows unchanged.
        for (int r = 0; r < portCount; ++r) {
            need(rows[r]);
            auto b = c.m().getBytes("ModeSkip", r);
            // Fits the stored row to the requested length: with 10 bytes stored, a length of 12
            // adds two zeros and a length of 8 drops the last two. The copy below relies on every
            // row having exactly this length.
            b.resize(static_cast<std::size_t>(modeCount), 0);
            table.push_back(std::move(b));
        }
        for (int r = 0; r < portCount; ++r)
            std::memcpy(rows[r], table[static_cast<std::size_t>(r)].data(), static_cast<std::size_t>(modeCount));
    });
}

DXC_API int32_t DxCtrlSetModeSkipAll(const char* s, const char* p, signed char** rows, int rowCount, int rowLength)
{
    return ExportedCall::code("DxCtrlSetModeSkipAll", s, p, [&](CallContext& c) {
        checkSkipShape(c, rowCount, rowLength);
        need(rows);
        // Every row pointer is checked before the first write, so a null in the last row cannot
        // leave the earlier ports already changed.
        for (int r = 0; r < rowCount; ++r)
            need(rows[r]);
        // All rows are written inside one edit call, with the row number as the port. Each signed
        // flag becomes an unsigned byte: -1 is stored as 0xFF and reads back as -1 through the
        // byte copy in DxCtrlGetModeSkipAll.
        c.m().edit([&] {
            for (int r = 0; r < rowCount; ++r)
                c.m().setBytes("ModeSkip", std::vector<std::uint8_t>(rows[r], rows[r] + rowLength), r);
        });
    });
}

DXC_API int32_t DxCtrlGetModeSkipAtPort(const char* s, const char* p, int port, signed char* flags, int count)
{
    return ExportedCall::code("DxCtrlGetModeSkipAtPort", s, p, [&](CallContext& c) {
        // Reuses the table check by asking for just enough rows to include this port: with 4
        // ports, port 3 asks for 4 rows and passes, and port 4 asks for 5 and fails.
        checkSkipShape(c, port + 1, count);
        need(flags);
        // Needed besides the shape check, because port -1 asks for 0 rows there and passes.
        if (port < 0)
            throw DxcError(DXC_E_ARGUMENT, "no such port");
        auto b = c.m().getBytes("ModeSkip", port);
        // Pads with zeros or cuts to the caller's count, so the copy below writes exactly that
        // many bytes.
        b.resize(static_cast<std::size_t>(count), 0);
        std::memcpy(flags, b.data(), b.size());
    });
}

DXC_API int32_t DxCtrlGetColorTemperatureIndex(const char* s, const char* p, int32_t* index)
{
    return ExportedCall::code("DxCtrlGetColorTemperatureIndex", s, p,
                              [&](CallContext& c) { getNumber(c, "ColorTemperatureIndex", index); });
}

DXC_API int32_t DxCtrlSetColorTemperatureIndex(const char* s, const char* p, DxCtrlColorTemperatureIndex index)
{
    return ExportedCall::codeShowing("DxCtrlSetColorTemperatureIndex", s, p, ExportedCall::show(index),
                                     [&](CallContext& c) {
                                         // This comes before the test for DXC_CT_UNCHANGED, so a
                                         // model without the family reports an error even when
                                         // nothing was to be changed.
                                         needMonitorHas(c, "ColorTemperatureIndex");
                                         if (index == DXC_CT_UNCHANGED)
                                             return;
                                         // One argument carries two kinds of value: a constant
                                         // from the list, or a temperature in kelvin from 1500 to
                                         // 25000 inclusive. 6500 passes by the range without being
                                         // listed.
                                         if (!listed(colourTemperatures(), index) && !(index >= 1500 && index <= 25000))
                                             throw DxcError(DXC_E_ARGUMENT, "not a white point of the monitor");
                                         c.m().setNumber("ColorTemperatureIndex", index);
                                     });
}

DXC_API int32_t DxCtrlEnumColorTemperatureIndex(const char* s, const char* p, int position,
                                                DxCtrlColorTemperatureIndex* value)
{
    return ExportedCall::code("DxCtrlEnumColorTemperatureIndex", s, p, [&](CallContext& c) {
        return enumerate(c, "ColorTemperatureIndex", colourTemperatures(), position, value);
    });
}

DXC_API int32_t DxCtrlSetColorTemperature(const char* s, const char* p, unsigned kelvin)
{
    return ExportedCall::codeShowing("DxCtrlSetColorTemperature", s, p, ExportedCall::show(kelvin),
                                     [&](CallContext& c) {
                                         needMonitorHas(c, "ColorTemperatureIndex");
                                         // Writes the same family as
                                         // DxCtrlSetColorTemperatureIndex, so the later of the two
                                         // calls decides the white point. Only the kelvin range is
                                         // accepted here and none of the named constants outside
                                         // it. The argument is unsigned, so a negative number from
                                         // the caller arrives as a huge one and is refused.
                                         if (kelvin < 1500 || kelvin > 25000)
                                             throw DxcError(DXC_E_ARGUMENT, "colour temperature out of range");
                                         c.m().setNumber("ColorTemperatureIndex", kelvin);
                                     });
}

DXC_API int32_t DxCtrlGetGammaIndex(const char* s, const char* p, int32_t* index)
{
    return ExportedCall::code("DxCtrlGetGammaIndex", s, p, [&](CallContext& c) { getNumber(c, "GammaIndex", index); });
}

DXC_API int32_t DxCtrlSetGammaIndex(const char* s, const char* p, DxCtrlGammaIndex index)
{
    return ExportedCall::codeShowing("DxCtrlSetGammaIndex", s, p, ExportedCall::show(index), [&](CallContext& c) {
        needMonitorHas(c, "GammaIndex");
        // Succeeds without writing. The test has to come before the list check, since this
        // constant is not in the list and would be refused there.
        if (index == DXC_GAMMA_UNCHANGED)
            return;
        if (!listed(gammas(), index))
            throw DxcError(DXC_E_ARGUMENT, "not a gamma of the monitor");
        c.m().setNumber("GammaIndex", index);
    });
}

DXC_API int32_t DxCtrlEnumGammaIndex(const char* s, const char* p, int position, DxCtrlGammaIndex* value)
{
    return ExportedCall::code("DxCtrlEnumGammaIndex", s, p,
                              [&](CallContext& c) { return enumerate(c, "GammaIndex", gammas(), position, value); });
}

DXC_API int32_t DxCtrlGetGamutIndex(const char* s, const char* p, int32_t* index)
{
    return ExportedCall::code("DxCtrlGetGamutIndex", s, p, [&](CallContext& c) { getNumber(c, "GamutIndex", index); });
}

DXC_API int32_t DxCtrlSetGamutIndex(const char* s, const char* p, DxCtrlGamutIndex index)
{
    return ExportedCall::codeShowing("DxCtrlSetGamutIndex", s, p, ExportedCall::show(index), [&](CallContext& c) {
        needMonitorHas(c, "GamutIndex");
        if (index == DXC_GAMUT_UNCHANGED)
            return;
        // Accepts exactly the values that DxCtrlEnumGamutIndex hands out, 1 to 9; the request to
        // leave the gamut unchanged has already returned above.
        if (!listed(gamuts(), index))
            throw DxcError(DXC_E_ARGUMENT, "not a gamut of the monitor");
        c.m().setNumber("GamutIndex", index);
    });
}

DXC_API int32_t DxCtrlEnumGamutIndex(const char* s, const char* p, int position, DxCtrlGamutIndex* value)
{
    return ExportedCall::code("DxCtrlEnumGamutIndex", s, p,
                              [&](CallContext& c) { return enumerate(c, "GamutIndex", gamuts(), position, value); });
}

DXC_API int32_t DxCtrlGetHLGSystemGamma(const char* s, const char* p, DxCtrlHLGSystemGamma* value)
{
    return ExportedCall::code("DxCtrlGetHLGSystemGamma", s, p,
                              [&](CallContext& c) { getNumber(c, "HLGSystemGamma", value); });
}

DXC_API int32_t DxCtrlSetHLGSystemGamma(const char* s, const char* p, DxCtrlHLGSystemGamma value)
{
    return ExportedCall::codeShowing("DxCtrlSetHLGSystemGamma", s, p, ExportedCall::show(value), [&](CallContext& c) {
        needMonitorHas(c, "HLGSystemGamma");
        if (value == DXC_HLG_NONE)
            return; // the caller leaves the choice to the monitor: keep what it has
        // Both ends are included: 0 and 5 are written, 6 is refused. DXC_HLG_NONE is handled
        // before this line, so it is accepted whether or not it lies in the range.
        if (value < 0 || value > 5)
            throw DxcError(DXC_E_ARGUMENT, "HLG system gamma is 0 to 5");
        c.m().setNumber("HLGSystemGamma", value);
    });
}

} // extern "C"
