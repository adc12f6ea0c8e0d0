// Exported functions: brightness, luminance, gains, matrices, LUTs, 3D LUT, emulation, six colours,
// chromaticities, panel controls, the monitor's own patch and its file store.
#include "ExportedCall.h"
#include "ValueAccess.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace twqz::dxc;

namespace {

// Shared by both Direct matrix calls, so reading and writing use the same scale. A coefficient of
// 1.0 is 1024 raw, and 1536 raw is 1.5.
constexpr double kMatrixScale = 1024.0;                      // raw register = value x 1024
// The shift leaves the low 32 bits clear, which gives the saved ColorDisable value room in bit 0.
// A saved 1 yields 0x4458430000000001, and the restore call masks off that one bit before
// comparing.
constexpr std::uint64_t kDisableMagic = 0x44584300ull << 32; // marks a state this library handed out
// DxCtrlSetAutoAdjust loads this count and each DxCtrlGetAutoAdjust call takes one off, so
// progress is measured in polls and not in time.
constexpr int kAutoAdjustPolls = 3;

// Writes an optional output and skips a null pointer. T is deduced from both arguments, so the
// value must have exactly the pointed-to type; a plain 0 for an unsigned pointer would not
// compile.
template <typename T>
void putIf(T* out, T v)
{
    if (out)
        *out = v;
}

// All three outputs are optional, and brightness passes no default pointer at all. Note the order,
// max before min.
void stepRange(CallContext& c, const char* family, long* max, long* min, long* def)
{
    double lo, hi;
    familyRange(c, family, lo, hi);
    // Fetched before the first output is written: at(0) throws on an empty default list, and the
    // caller's variables are then still untouched.
    long d = toC<long>(c.m().defaultNumbers(family).at(0));
    putIf(max, toC<long>(hi));
    putIf(min, toC<long>(lo));
    putIf(def, d);
}

// Maps the stored step linearly onto 0 to 1. With a range of 50 to 250, a step of 100 gives 50 /
// 200 = 0.25. A range of a single value reports 1.0, which avoids dividing by zero.
void getFraction(CallContext& c, const char* family, double* fraction)
{
    need(fraction);
    double lo, hi;
    familyRange(c, family, lo, hi);
    double v = c.m().getNumber(family);
    *fraction = hi > lo ? (v - lo) / (hi - lo) : 1.0;
}

// Inverse of getFraction, but rounded to a whole step, so a fraction read back may differ slightly
// from the one set. On a range of 0 to 255, 0.5 gives 127.5, which is stored as 128 and reads back
// as about 0.502.
void setFraction(CallContext& c, const char* family, double fraction)
{
    // Written as a negated test so that NaN, which fails both comparisons, is refused as well.
    if (!(fraction >= 0.0 && fraction <= 1.0))
        throw DxcError(DXC_E_ARGUMENT, "a fraction is 0 to 1");
    double lo, hi;
    familyRange(c, family, lo, hi);
    c.m().setNumber(family, std::round(lo + fraction * (hi - lo)));
}

// The low end is the white luminance at the lowest brightness step. The high end is the MaxCandela
// setting where the monitor has one, and otherwise the computed maximum, so changing MaxCandela
// moves the limit that DxCtrlSetCandela enforces.
void candelaRange(CallContext& c, double& lo, double& hi)
{
    needMonitorHas(c, "Candela");
    double minStep, maxStep;
    familyRange(c, "BrightnessForStep", minStep, maxStep);
    lo = c.m().whiteLuminance(minStep);
    hi = c.m().has("MaxCandela") ? c.m().getNumber("MaxCandela") : c.m().maxWhiteLuminance();
}

// The luminance the monitor reports is what its panel emits at full white now, through the brightness
// step, gains and LUTs: callers scale measured whites by it, so a stored figure would mislead them.
double panelCandela(CallContext& c)
{
    needMonitorHas(c, "Candela");
    // Element 1 of an XYZ triple is Y, the luminance.
    return c.m().displayedXYZ({1.0, 1.0, 1.0})[1];
}

// The accepted kinds are 1 to 7 without 4, so a plain range check would let one wrong value
// through.
bool lutKind(int kind) { return kind == 1 || kind == 2 || kind == 3 || kind == 5 || kind == 6 || kind == 7; }

// Linear resampling of one table to another length.
std::vector<double> resample(const double* src, std::size_t n, std::size_t m)
{
    std::vector<double> out(m);
    for (std::size_t i = 0; i < m; ++i) {
        // A single output entry has no spacing to divide by, so it takes the first source value.
        double pos = m > 1 ? double(i) * double(n - 1) / double(m - 1) : 0.0;
        std::size_t a = static_cast<std::size_t>(pos);
        // The last output lands on the last source entry, where src[a + 1] would read past the
        // end. A source of one entry also ends up here for every output, which makes a constant
        // table.
        if (a >= n - 1) {
            out[i] = src[n - 1];
            continue;
        }
        double f = pos - double(a);
        out[i] = src[a] * (1 - f) + src[a + 1] * f;
    }
    return out;
}

// The bit depth serves only to cap the count and does not change the values. With 10 bits, counts
// from 1 to 1024 pass. The lower bound of 1 is what resample relies on when the caller's table is
// its source.
std::size_t frontEntries(int bits, int count)
{
    if (bits != 8 && bits != 10 && bits != 12)
        throw DxcError(DXC_E_ARGUMENT, "front LUT bits are 8, 10 or 12");
    // A table of fewer entries than the bits allow is resampled like any other size.
    const int most = 1 << bits;
    if (count < 1 || count > most)
        throw DxcError(DXC_E_ARGUMENT, "front LUT count is 1 up to 2 to the power of its bits");
    return static_cast<std::size_t>(count);
}

// Returns the number of grid points along one axis, not the number of table entries, which is its
// cube.
long gridOf(CallContext& c)
{
    needMonitorHas(c, "3DLUTDirect");
    return c.m().fact("grid");
}

// Unlike stepRange, both outputs are required here, and low comes before high. They are checked
// before the range is looked up.
void rangeOf(CallContext& c, const char* family, long* low, long* high)
{
    need(low);
    need(high);
    double lo, hi;
    familyRange(c, family, lo, hi);
    *low = toC<long>(lo);
    *high = toC<long>(hi);
}

// The six values are elements of one stored value, in the order red, green, blue, cyan, magenta,
// yellow. The older hue and saturation calls instead address one colour at a time by index.
void setSix(CallContext& c, const char* family, const DxCtrlSixColors& v)
{
    c.m().set(family,
              {double(v.red), double(v.green), double(v.blue), double(v.cyan), double(v.magenta), double(v.yellow)});
}

// Gives the colours of the struct a numeric order: red, green, blue, white, black. The pointer
// leads into the caller's struct, so writes through it change pc, and i must be 0 to 4. The loops
// below stop at 3 and therefore leave black alone.
colour* entry(PrimaryColours& pc, int i)
{
    colour* e[] = {&pc.red, &pc.green, &pc.blue, &pc.white, &pc.black};
    return e[i];
}

// An empty rectangle is refused, while one that touches the far edge is allowed. On a panel 1920
// wide, x = 1900 with w = 20 passes because 1920 is not greater than 1920, and w = 21 is refused.
void checkPatchRect(CallContext& c, int32_t x, int32_t y, int32_t w, int32_t h)
{
    long width = c.m().fact("width"), height = c.m().fact("height");
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + long(w) > width || y + long(h) > height)
        throw DxcError(DXC_E_ARGUMENT, "patch outside the panel");
}

// Colour and rectangle are set before the shown flag, so the flag is not raised over the previous
// patch's values. The three writes belong to one edit and should stay together.
void showPatch(CallContext& c, double R, double G, double B, const std::vector<double>& rect)
{
    c.m().edit([&] {
        c.m().set("ColorPatchColor", {R, G, B});
        c.m().set("ColorPatchRect", rect);
        c.m().setNumber("ColorPatchShown", 1);
    });
}

// Size in bytes of one calibration record. The size query reports it, and the read and write calls
// use it as their limit, so the three agree.
std::size_t calRecordSize(CallContext& c) { return c.m().family("CalData").count; }

} // namespace

extern "C" {

// The null in the default's place makes stepRange skip it. This signature takes max before min.
DXC_API int32_t DxCtrlGetRangeBrightnessForStep(const char* s, const char* p, long* max, long* min)
{
    return ExportedCall::code("DxCtrlGetRangeBrightnessForStep", s, p,
                              [&](CallContext& c) { stepRange(c, "BrightnessForStep", max, min, nullptr); });
}

// Returns the position of the current step within its range, not a percentage: full scale is 1.0.
DXC_API int32_t DxCtrlGetBrightnessForPercentage(const char* s, const char* p, double* fraction)
{
    return ExportedCall::code("DxCtrlGetBrightnessForPercentage", s, p,
                              [&](CallContext& c) { getFraction(c, "BrightnessForStep", fraction); });
}

// The fraction is turned into a whole step by setFraction, which refuses anything outside 0 to 1.
DXC_API int32_t DxCtrlSetBrightnessForPercentage(const char* s, const char* p, double fraction)
{
    return ExportedCall::codeShowing("DxCtrlSetBrightnessForPercentage", s, p, ExportedCall::show(fraction),
                                     [&](CallContext& c) { setFraction(c, "BrightnessForStep", fraction); });
}

// The third output receives the default contrast step, not the current one. Any of the three
// pointers may be null.
DXC_API int32_t DxCtrlGetRangeContrastForStep(const char* s, const char* p, long* max, long* min, long* third)
{
    return ExportedCall::code("DxCtrlGetRangeContrastForStep", s, p,
                              [&](CallContext& c) { stepRange(c, "ContrastForStep", max, min, third); });
}

DXC_API int32_t DxCtrlGetContrastForPercentage(const char* s, const char* p, double* fraction)
{
    return ExportedCall::code("DxCtrlGetContrastForPercentage", s, p,
                              [&](CallContext& c) { getFraction(c, "ContrastForStep", fraction); });
}

DXC_API int32_t DxCtrlSetContrastForPercentage(const char* s, const char* p, double fraction)
{
    return ExportedCall::codeShowing("DxCtrlSetContrastForPercentage", s, p, ExportedCall::show(fraction),
                                     [&](CallContext& c) { setFraction(c, "ContrastForStep", fraction); });
}

// Reports what panelCandela computes and not the stored Candela figure, so the result can differ
// from the value last given to DxCtrlSetCandela. The second output is never written.
DXC_API int32_t DxCtrlGetCandela(const char* s, const char* p, double* candela, int32_t* second)
{
    (void)second;
    return ExportedCall::code("DxCtrlGetCandela", s, p, [&](CallContext& c) { *need(candela) = panelCandela(c); });
}

// Stores the requested luminance and moves the brightness step to match. The limits come from
// candelaRange, so they are the same ones DxCtrlGetRangeCandela reports.
DXC_API int32_t DxCtrlSetCandela(const char* s, const char* p, double candela)
{
    return ExportedCall::codeShowing("DxCtrlSetCandela", s, p, ExportedCall::show(candela), [&](CallContext& c) {
        double lo, hi;
        candelaRange(c, lo, hi);
        // The negated form also turns away NaN.
        if (!(candela >= lo && candela <= hi))
            throw DxcError(DXC_E_ARGUMENT, "luminance outside the monitor's range");
        // The panel follows the luminance through its brightness step.
        c.m().edit([&] {
            // The figure is kept as requested while the step is derived from it. Both change in
            // the same edit, so the setting and the panel's step are not updated separately.
            c.m().setNumber("Candela", candela);
            if (c.m().has("BrightnessForStep"))
                c.m().setNumber("BrightnessForStep", double(c.m().stepForLuminance(candela)));
        });
    });
}

// The third output is left untouched here. DxCtrlGetCandelaParam is the variant that fills it.
DXC_API int32_t DxCtrlGetRangeCandela(const char* s, const char* p, double* max, double* min, double* third)
{
    (void)third;
    return ExportedCall::code("DxCtrlGetRangeCandela", s, p, [&](CallContext& c) {
        need(max);
        need(min);
        double lo, hi;
        candelaRange(c, lo, hi);
        *max = hi;
        *min = lo;
    });
}

DXC_API int32_t DxCtrlGetCandelaParam(const char* s, const char* p, double* max, double* min, double* third)
{
    return ExportedCall::code("DxCtrlGetCandelaParam", s, p, [&](CallContext& c) {
        need(max);
        need(min);
        double lo, hi;
        candelaRange(c, lo, hi);
        // Computed before any output is written, so a failure at this point leaves the caller's
        // values as they were.
        double now = panelCandela(c);
        *max = hi;
        *min = lo;
        // Only the current luminance is optional; max and min are required.
        putIf(third, now);
    });
}

// Gives the number of values DxCtrlGetCandelaOSDRangeHDR will write, so a caller can size its
// array first.
DXC_API int DxCtrlGetCandelaOSDRangeHDRCount(const char* s, const char* p)
{
    return static_cast<int>(ExportedCall::value("DxCtrlGetCandelaOSDRangeHDRCount", s, p, {0, true},
                                                [](CallContext& c) { return c.m().get("CandelaOSDRangeHDR").size(); }));
}

// The count is the room in the caller's array. More room than needed is accepted, and the extra
// places are not written.
DXC_API int32_t DxCtrlGetCandelaOSDRangeHDR(const char* s, const char* p, double* values, int count)
{
    return ExportedCall::code("DxCtrlGetCandelaOSDRangeHDR", s, p, [&](CallContext& c) {
        auto v = c.m().get("CandelaOSDRangeHDR");
        // The sign is tested first because a negative count cast to size_t would become huge and
        // pass as ample room.
        if (count < 0 || static_cast<std::size_t>(count) < v.size())
            throw DxcError(DXC_E_TOO_SMALL, "fewer places than luminance steps");
        // A null array is acceptable when there is nothing to copy.
        if (!v.empty())
            need(values);
        std::copy(v.begin(), v.end(), values);
    });
}

// Copies the factory figure over the current one. Where MaxCandela is present, candelaRange uses
// it as the upper limit, so this also changes which luminances DxCtrlSetCandela accepts.
DXC_API int32_t DxCtrlRollbackMaxCandela(const char* s, const char* p)
{
    return ExportedCall::code("DxCtrlRollbackMaxCandela", s, p, [](CallContext& c) {
        c.m().setNumber("MaxCandela", c.m().getNumber("FactoryMaxCandela"));
    });
}

// Sets ColorDisable and hands the caller a token holding its earlier value. Pass the token to
// DxCtrlRestoreDisableColorForCandelaUpdate afterwards. If two calls are nested, the second token
// records 1, so the tokens must be restored in reverse order to get back to the original value.
DXC_API int32_t DxCtrlDisableColorForCandelaUpdate(const char* s, const char* p, uint64_t* state)
{
    return ExportedCall::code("DxCtrlDisableColorForCandelaUpdate", s, p, [&](CallContext& c) {
        needMonitorHas(c, "MaxCandela");
        need(state);
        // A monitor with MaxCandela but no ColorDisable still gets a valid token, carrying 0, and
        // the restore call then accepts it without writing anything.
        bool has = c.m().has("ColorDisable");
        // The old value has to be read before the line below overwrites it.
        std::uint64_t before = has ? static_cast<std::uint64_t>(c.m().getNumber("ColorDisable")) : 0;
        if (has)
            c.m().setNumber("ColorDisable", 1);
        *state = kDisableMagic | before;
    });
}

DXC_API int32_t DxCtrlRestoreDisableColorForCandelaUpdate(const char* s, const char* p, uint64_t state)
{
    return ExportedCall::code("DxCtrlRestoreDisableColorForCandelaUpdate", s, p, [&](CallContext& c) {
        needMonitorHas(c, "MaxCandela");
        // Clearing bit 0 leaves the marker alone, so exactly two values pass: the marker with 0
        // and the marker with 1. An uninitialised or zero state is refused before it can change
        // the monitor.
        if ((state & ~std::uint64_t(1)) != kDisableMagic)
            throw DxcError(DXC_E_ARGUMENT, "not a state this library handed out");
        if (c.m().has("ColorDisable"))
            c.m().setNumber("ColorDisable", double(state & 1));
    });
}

// The channel picks an element within the one Gain value; it is not an index to separate values.
DXC_API int32_t DxCtrlGetGain(const char* s, const char* p, uint32_t* value, int channel)
{
    return ExportedCall::code("DxCtrlGetGain", s, p, [&](CallContext& c) {
        if (channel < 0 || channel > 2)
            throw DxcError(DXC_E_ARGUMENT, "gain channels are 0 to 2");
        getNumber(c, "Gain", value, static_cast<std::size_t>(channel));
    });
}

DXC_API int32_t DxCtrlSetGain(const char* s, const char* p, int32_t value, int channel)
{
    return ExportedCall::codeShowing("DxCtrlSetGain", s, p, ExportedCall::show(value, channel), [&](CallContext& c) {
        // Checked before the cast below, which would turn a negative channel into a very large
        // element number.
        if (channel < 0 || channel > 2)
            throw DxcError(DXC_E_ARGUMENT, "gain channels are 0 to 2");
        setNumber(c, "Gain", value, static_cast<std::size_t>(channel));
    });
}

// The order here is min then max, the reverse of the brightness and contrast range calls.
DXC_API int32_t DxCtrlGetRangeGain(const char* s, const char* p, int32_t* min, int32_t* max)
{
    return ExportedCall::code("DxCtrlGetRangeGain", s, p, [&](CallContext& c) {
        need(min);
        need(max);
        double lo, hi;
        familyRange(c, "Gain", lo, hi);
        *min = toC<int32_t>(lo);
        *max = toC<int32_t>(hi);
    });
}

// Support is checked before the count is read, so a monitor without matrices does not simply
// answer with a count.
DXC_API int32_t DxCtrlGetColorMatrixCount(const char* s, const char* p, uint16_t* count)
{
    return ExportedCall::code("DxCtrlGetColorMatrixCount", s, p, [&](CallContext& c) {
        needMonitorHas(c, "ColorMatrix");
        need(count);
        *count = static_cast<uint16_t>(c.m().fact("matrices"));
    });
}

// Hands out the coefficients as plain numbers. DxCtrlGetColorMatrixDirect returns the same stored
// matrix scaled to raw register units.
DXC_API int32_t DxCtrlGetColorMatrix(const char* s, const char* p, uint16_t index, double m[9])
{
    return ExportedCall::code("DxCtrlGetColorMatrix", s, p, [&](CallContext& c) {
        need(m);
        auto v = c.m().get("ColorMatrix", index);
        std::copy(v.begin(), v.end(), m);
    });
}

// Takes nine unscaled coefficients and replaces the whole matrix at that index.
DXC_API int32_t DxCtrlSetColorMatrix(const char* s, const char* p, uint16_t index, const double m[9])
{
    return ExportedCall::codeShowing("DxCtrlSetColorMatrix", s, p, ExportedCall::show(index), [&](CallContext& c) {
        need(m);
        c.m().set("ColorMatrix", std::vector<double>(m, m + 9), index);
    });
}

// Converts to signed 16-bit register units, rounding to nearest. A coefficient of 0.3333 gives
// 341.3, returned as 341, so fine detail in the stored matrix is lost in this form.
DXC_API int32_t DxCtrlGetColorMatrixDirect(const char* s, const char* p, uint16_t index, int16_t v[9])
{
    return ExportedCall::code("DxCtrlGetColorMatrixDirect", s, p, [&](CallContext& c) {
        need(v);
        auto m = c.m().get("ColorMatrix", index);
        // The clamp comes before the cast because an out-of-range double cannot be converted to
        // int16_t meaningfully. A coefficient of 40 would be 40960 and is returned as 32767.
        for (int i = 0; i < 9; ++i)
            v[i] = static_cast<int16_t>(
                std::clamp(std::round(m[static_cast<std::size_t>(i)] * kMatrixScale), -32768.0, 32767.0));
    });
}

// Writes the same stored matrix as DxCtrlSetColorMatrix, only from raw units. Dividing by 1024 is
// exact in a double, so the conversion adds no rounding error.
DXC_API int32_t DxCtrlSetColorMatrixDirect(const char* s, const char* p, uint16_t index, const int16_t v[9])
{
    return ExportedCall::codeShowing("DxCtrlSetColorMatrixDirect", s, p, ExportedCall::show(index),
                                     [&](CallContext& c) {
                                         need(v);
                                         std::vector<double> m(9);
                                         for (int i = 0; i < 9; ++i)
                                             m[static_cast<std::size_t>(i)] = v[i] / kMatrixScale;
                                         c.m().set("ColorMatrix", m, index);
                                     });
}

// The kind is part of the answer: kind 4 is reported as unsupported even on a monitor that has
// LUTs.
DXC_API int DxCtrlSupportedLUT(const char* s, const char* p, int kind)
{
    return ExportedCall::supported("DxCtrlSupportedLUT", s, p,
                                   [&](CallContext& c) { return lutKind(kind) && c.m().has("LUT"); });
}

// The kind, once checked, is the index under which the table is stored.
DXC_API int32_t DxCtrlGetLUT(const char* s, const char* p, DxCtrlLUTKind kind, double table[256], void* reserved)
{
    (void)reserved;
    return ExportedCall::code("DxCtrlGetLUT", s, p, [&](CallContext& c) {
        if (!lutKind(kind))
            throw DxcError(DXC_E_ARGUMENT, "no such LUT kind");
        need(table);
        auto v = c.m().get("LUT", kind);
        // The caller's array has a fixed 256 places, so a table of another length is refused and
        // not copied past its end.
        if (v.size() != 256)
            throw DxcError(DXC_E_FAILURE, "the monitor's 8-bit LUT is not 256 entries");
        std::copy(v.begin(), v.end(), table);
    });
}

DXC_API int32_t DxCtrlSetLUT(const char* s, const char* p, DxCtrlLUTKind kind, const double table[256], void* reserved)
{
    (void)reserved;
    return ExportedCall::codeShowing("DxCtrlSetLUT", s, p, ExportedCall::show(kind), [&](CallContext& c) {
        if (!lutKind(kind))
            throw DxcError(DXC_E_ARGUMENT, "no such LUT kind");
        need(table);
        c.m().set("LUT", std::vector<double>(table, table + c.m().family("LUT").count), kind);
    });
}

// The three channels are stored one after another in a single run: red at 0 to 1023, green at 1024
// to 2047 and blue at 2048 to 3071.
DXC_API int32_t DxCtrlGetLUT10bit(const char* s, const char* p, double r[1024], double g[1024], double b[1024])
{
    return ExportedCall::code("DxCtrlGetLUT10bit", s, p, [&](CallContext& c) {
        need(r);
        need(g);
        need(b);
        auto v = c.m().get("LUT10bit");
        // The copies below use fixed offsets into the table, so its length has to be confirmed
        // first.
        if (v.size() != 3 * 1024)
            throw DxcError(DXC_E_FAILURE, "the monitor's 10-bit LUT is not 1024 entries");
        std::copy(v.begin(), v.begin() + 1024, r);
        std::copy(v.begin() + 1024, v.begin() + 2048, g);
        std::copy(v.begin() + 2048, v.end(), b);
    });
}

// A null channel means leave it as it is. Passing only g replaces entries 1024 to 2047 and writes
// red and blue back unchanged.
DXC_API int32_t DxCtrlSetLUT10bit(const char* s, const char* p, const double* r, const double* g, const double* b)
{
    return ExportedCall::code("DxCtrlSetLUT10bit", s, p, [&](CallContext& c) {
        // The present table is read first to supply the channels the caller leaves out.
        auto v = c.m().get("LUT10bit");
        if (v.size() != 3 * 1024)
            throw DxcError(DXC_E_FAILURE, "the monitor's 10-bit LUT is not 1024 entries");
        const double* ch[] = {r, g, b};
        for (int k = 0; k < 3; ++k)
            if (ch[k])
                std::copy(ch[k], ch[k] + 1024, v.begin() + k * 1024);
        c.m().set("LUT10bit", v);
    });
}

// Reports the monitor's own table length, or 0 without a front LUT. Callers may use other lengths,
// since the get and set calls resample.
DXC_API int DxCtrlGetFrontLUTSize(const char* s, const char* p)
{
    return static_cast<int>(ExportedCall::value("DxCtrlGetFrontLUTSize", s, p, {0, true}, [](CallContext& c) {
        return c.m().has("FrontLUT") ? c.m().fact("frontLUT") : 0;
    }));
}

// Returns the stored tables stretched or shrunk to the length the caller asks for. All three
// arrays are needed, each with room for count values.
DXC_API int32_t DxCtrlGetFrontLUT(const char* s, const char* p, int bits, double* r, double* g, double* b, int count)
{
    return ExportedCall::code("DxCtrlGetFrontLUT", s, p, [&](CallContext& c) {
        std::size_t n = frontEntries(bits, count);
        need(r);
        need(g);
        need(b);
        auto v = c.m().get("FrontLUT");
        // The three channels share one run of equal thirds, so channel k starts at k * stored.
        std::size_t stored = v.size() / 3;
        double* out[] = {r, g, b};
        // The results are built in local tables first, so the caller's arrays are not touched
        // until all three channels are ready.
        std::vector<double> tables[3];
        for (int k = 0; k < 3; ++k)
            tables[k] = resample(v.data() + k * stored, stored, n);
        for (int k = 0; k < 3; ++k)
            std::copy(tables[k].begin(), tables[k].end(), out[k]);
    });
}

// Resamples the caller's tables to the monitor's length before storing them. Two entries, 0 and 1,
// are enough for a straight ramp: in a stored table of 4096, entry i becomes i / 4095. All three
// channels must be given, unlike in the 10-bit call.
DXC_API int32_t DxCtrlSetFrontLUT(const char* s, const char* p, int bits, const double* r, const double* g,
                                  const double* b, int count)
{
    return ExportedCall::codeShowing("DxCtrlSetFrontLUT", s, p, ExportedCall::show(bits, count), [&](CallContext& c) {
        std::size_t n = frontEntries(bits, count);
        need(r);
        need(g);
        need(b);
        std::size_t stored = c.m().family("FrontLUT").count / 3;
        std::vector<double> v;
        // This order decides the layout: red, green and blue thirds, as DxCtrlGetFrontLUT reads
        // them back.
        for (const double* t : {r, g, b}) {
            auto part = resample(t, n, stored);
            v.insert(v.end(), part.begin(), part.end());
        }
        c.m().set("FrontLUT", v);
    });
}

// A monitor without this table answers 0 and does not fail.
DXC_API int DxCtrlGetSelfCalLUTSize(const char* s, const char* p)
{
    return static_cast<int>(ExportedCall::value("DxCtrlGetSelfCalLUTSize", s, p, {0, true}, [](CallContext& c) {
        return c.m().has("SelfCalResultSettingV5.LUT") ? c.m().fact("selfCalLUT") : 0;
    }));
}

// Callers pass this number back to the other 3D LUT calls, which insist on an exact match. It is
// the count along one axis, and 0 means there is no 3D LUT.
DXC_API uint16_t DxCtrlGet3DLUTGridCount(const char* s, const char* p)
{
    return static_cast<uint16_t>(ExportedCall::value("DxCtrlGet3DLUTGridCount", s, p, {0, true}, [](CallContext& c) {
        return c.m().has("3DLUTDirect") ? c.m().fact("grid") : 0;
    }));
}

DXC_API int32_t DxCtrlGet3DLUTGridLevels(const char* s, const char* p, uint16_t* levels, int count)
{
    return ExportedCall::code("DxCtrlGet3DLUTGridLevels", s, p, [&](CallContext& c) {
        // The count must equal the grid, not merely be large enough, so a caller with a table for
        // a different monitor is stopped here.
        if (count != gridOf(c))
            throw DxcError(DXC_E_ARGUMENT, "grid count does not match the monitor");
        need(levels);
        auto v = c.m().get("3DLUTGridLevels");
        for (std::size_t i = 0; i < v.size(); ++i)
            levels[i] = toC<uint16_t>(v[i]);
    });
}

// gridCount is the size of one axis, but the array needs its cube: a grid of 17 means 17 * 17 * 17
// = 4913 entries.
DXC_API int32_t DxCtrlGet3DLUTDirect(const char* s, const char* p, DXC_3DLUT_VALUE_DIRECT* entries, int gridCount)
{
    return ExportedCall::code("DxCtrlGet3DLUTDirect", s, p, [&](CallContext& c) {
        if (gridCount != gridOf(c))
            throw DxcError(DXC_E_ARGUMENT, "grid count does not match the monitor");
        need(entries);
        auto v = c.m().get("3DLUTDirect");
        // Three consecutive numbers make one entry, in the order R, G, B. The setter packs them
        // the same way, so entry order survives a read followed by a write.
        for (std::size_t i = 0; i < v.size() / 3; ++i)
            entries[i] = {toC<uint16_t>(v[3 * i]), toC<uint16_t>(v[3 * i + 1]), toC<uint16_t>(v[3 * i + 2])};
    });
}

// Replaces the whole table. The caller must supply the cube of gridCount entries, in the order the
// get call returns them.
DXC_API int32_t DxCtrlSet3DLUTDirect(const char* s, const char* p, const DXC_3DLUT_VALUE_DIRECT* entries, int gridCount)
{
    return ExportedCall::codeShowing("DxCtrlSet3DLUTDirect", s, p, ExportedCall::show(gridCount), [&](CallContext& c) {
        long n = gridOf(c);
        if (gridCount != n)
            throw DxcError(DXC_E_ARGUMENT, "grid count does not match the monitor");
        need(entries);
        std::vector<double> v;
        v.reserve(static_cast<std::size_t>(n * n * n * 3));
        for (long i = 0; i < n * n * n; ++i) {
            v.push_back(entries[i].R);
            v.push_back(entries[i].G);
            v.push_back(entries[i].B);
        }
        c.m().set("3DLUTDirect", v);
    });
}

// Both ends of the index range count, so indexes 0 to 9 make 10 slots.
DXC_API int DxCtrlGetMediaEmuCount(const char* s, const char* p)
{
    // The return type is spelled out because a deduced one would need both returns to have the
    // same type.
    return static_cast<int>(ExportedCall::value("DxCtrlGetMediaEmuCount", s, p, {0, true}, [](CallContext& c) -> long {
        if (!c.m().has("MediaEmuTable"))
            return 0;
        const auto& f = c.m().family("MediaEmuTable");
        return f.indexMax - f.indexMin + 1;
    }));
}

// Reads back the pair stored by DxCtrlSetMediaEmuSelection, so besides slot numbers it can hold -1
// and, in second, 128 or 129.
DXC_API int32_t DxCtrlGetMediaEmuSelection(const char* s, const char* p, int32_t* first, int32_t* second)
{
    return ExportedCall::code("DxCtrlGetMediaEmuSelection", s, p, [&](CallContext& c) {
        need(first);
        need(second);
        auto v = c.m().get("MediaEmuSelection");
        *first = toC<int32_t>(v[0]);
        *second = toC<int32_t>(v[1]);
    });
}

// The two values follow different rules: either may be -1 or an existing slot, but only the second
// has extra codes. Both are checked before anything is stored, so a bad second value does not
// leave a new first one behind.
DXC_API int32_t DxCtrlSetMediaEmuSelection(const char* s, const char* p, int32_t first, int32_t second)
{
    return ExportedCall::codeShowing(
        "DxCtrlSetMediaEmuSelection", s, p, ExportedCall::show(first, second), [&](CallContext& c) {
            const auto& f = c.m().family("MediaEmuTable");
            auto slot = [&](int32_t v) { return v == -1 || (v >= f.indexMin && v <= f.indexMax); };
            // A second value of 128 or 129 is the REC709 gamut warning shown in REC2020.
            if (!slot(first) || !(slot(second) || second == 128 || second == 129))
                throw DxcError(DXC_E_ARGUMENT, "no such emulation slot");
            c.m().set("MediaEmuSelection", {double(first), double(second)});
        });
}

// The switches are stored as numbers, and anything other than 0 reads as on.
DXC_API int32_t DxCtrlGetMediaEmuEnable(const char* s, const char* p, bool* first, bool* second)
{
    return ExportedCall::code("DxCtrlGetMediaEmuEnable", s, p, [&](CallContext& c) {
        need(first);
        need(second);
        auto v = c.m().get("MediaEmuEnable");
        *first = v[0] != 0;
        *second = v[1] != 0;
    });
}

// Both switches are written together, so to change one the caller must pass the present state of
// the other.
DXC_API int32_t DxCtrlSetMediaEmuEnable(const char* s, const char* p, bool first, bool second)
{
    return ExportedCall::codeShowing("DxCtrlSetMediaEmuEnable", s, p, ExportedCall::show(first, second),
                                     [&](CallContext& c) {
                                         c.m().set("MediaEmuEnable", {first ? 1.0 : 0.0, second ? 1.0 : 0.0});
                                     });
}

// The flag must be 0 or 1 to get a yes, but both values lead to the same test.
DXC_API int DxCtrlSupported6ColorsHue(const char* s, const char* p, int flag)
{
    return ExportedCall::supported("DxCtrlSupported6ColorsHue", s, p,
                                   [&](CallContext& c) { return (flag == 0 || flag == 1) && c.m().has("6ColorsHue"); });
}

DXC_API int DxCtrlSupported6ColorsSaturation(const char* s, const char* p, int flag)
{
    return ExportedCall::supported("DxCtrlSupported6ColorsSaturation", s, p, [&](CallContext& c) {
        return (flag == 0 || flag == 1) && c.m().has("6ColorsSaturation");
    });
}

// The colour is passed as the index, with element 0, because each colour has a value of its own
// here.
DXC_API int32_t DxCtrlGet6ColorsHue(const char* s, const char* p, int32_t* value, int colour)
{
    return ExportedCall::code("DxCtrlGet6ColorsHue", s, p,
                              [&](CallContext& c) { getNumber(c, "6ColorsHue", value, 0, colour); });
}

DXC_API int32_t DxCtrlSet6ColorsHue(const char* s, const char* p, int32_t value, int colour)
{
    return ExportedCall::codeShowing("DxCtrlSet6ColorsHue", s, p, ExportedCall::show(value, colour),
                                     [&](CallContext& c) { setNumber(c, "6ColorsHue", value, 0, colour); });
}

DXC_API int32_t DxCtrlGet6ColorsSaturation(const char* s, const char* p, int32_t* value, int colour)
{
    return ExportedCall::code("DxCtrlGet6ColorsSaturation", s, p,
                              [&](CallContext& c) { getNumber(c, "6ColorsSaturation", value, 0, colour); });
}

DXC_API int32_t DxCtrlSet6ColorsSaturation(const char* s, const char* p, int32_t value, int colour)
{
    return ExportedCall::codeShowing("DxCtrlSet6ColorsSaturation", s, p, ExportedCall::show(value, colour),
                                     [&](CallContext& c) { setNumber(c, "6ColorsSaturation", value, 0, colour); });
}

// The flag is ignored, so every value of it gives the same range.
DXC_API int32_t DxCtrlGetRange6ColorsHue(const char* s, const char* p, long* low, long* high, int flag)
{
    (void)flag;
    return ExportedCall::code("DxCtrlGetRange6ColorsHue", s, p,
                              [&](CallContext& c) { rangeOf(c, "6ColorsHue", low, high); });
}

DXC_API int32_t DxCtrlGetRange6ColorsSaturation(const char* s, const char* p, long* low, long* high, int flag)
{
    (void)flag;
    return ExportedCall::code("DxCtrlGetRange6ColorsSaturation", s, p,
                              [&](CallContext& c) { rangeOf(c, "6ColorsSaturation", low, high); });
}

// Gives the limits for the values passed to DxCtrlSet6ColorsAllHue2, which are separate from those
// of the older hue call.
DXC_API int32_t DxCtrlGetRange6ColorsHue2(const char* s, const char* p, long* low, long* high)
{
    return ExportedCall::code("DxCtrlGetRange6ColorsHue2", s, p,
                              [&](CallContext& c) { rangeOf(c, "Hue2", low, high); });
}

DXC_API int32_t DxCtrlGetRange6ColorsSaturation2(const char* s, const char* p, long* low, long* high)
{
    return ExportedCall::code("DxCtrlGetRange6ColorsSaturation2", s, p,
                              [&](CallContext& c) { rangeOf(c, "Saturation2", low, high); });
}

DXC_API int32_t DxCtrlGetRange6ColorsLightness(const char* s, const char* p, long* low, long* high)
{
    return ExportedCall::code("DxCtrlGetRange6ColorsLightness", s, p,
                              [&](CallContext& c) { rangeOf(c, "Lightness", low, high); });
}

// Replaces all six hues at once. To change a single colour, the caller has to fill in the other
// five with the values they should keep.
DXC_API int32_t DxCtrlSet6ColorsAllHue2(const char* s, const char* p, DxCtrlSixColors values)
{
    return ExportedCall::code("DxCtrlSet6ColorsAllHue2", s, p, [&](CallContext& c) { setSix(c, "Hue2", values); });
}

DXC_API int32_t DxCtrlSet6ColorsAllSaturation2(const char* s, const char* p, DxCtrlSixColors values)
{
    return ExportedCall::code("DxCtrlSet6ColorsAllSaturation2", s, p,
                              [&](CallContext& c) { setSix(c, "Saturation2", values); });
}

DXC_API int32_t DxCtrlSet6ColorsAllLightness(const char* s, const char* p, DxCtrlSixColors values)
{
    return ExportedCall::code("DxCtrlSet6ColorsAllLightness", s, p,
                              [&](CallContext& c) { setSix(c, "Lightness", values); });
}

// Kinds 0 to 3 are recognised. The set call passes the kind on as the index of the value.
DXC_API int DxCtrlSupportedBlackLevel(const char* s, const char* p, int kind)
{
    return ExportedCall::supported("DxCtrlSupportedBlackLevel", s, p,
                                   [&](CallContext& c) { return kind >= 0 && kind <= 3 && c.m().has("BlackLevel"); });
}

DXC_API int32_t DxCtrlSetBlackLevel(const char* s, const char* p, int32_t value, int kind)
{
    return ExportedCall::codeShowing("DxCtrlSetBlackLevel", s, p, ExportedCall::show(value, kind),
                                     [&](CallContext& c) { setNumber(c, "BlackLevel", value, 0, kind); });
}

// Fills only x and y, for red, green, blue and white. These are the stored settings;
// DxCtrlGetRGBWChromaticities computes what the panel shows.
DXC_API int32_t DxCtrlGetSystemChromaticity(const char* s, const char* p, PrimaryColours* out)
{
    return ExportedCall::code("DxCtrlGetSystemChromaticity", s, p, [&](CallContext& c) {
        need(out);
        auto v = c.m().get("SystemChromaticity");
        // Starting from the caller's struct keeps the fields this call does not supply: black, and
        // X, Y and Z of the other colours.
        PrimaryColours r = *out;
        // The stored list holds x, y pairs in the order of entry, so white, at i = 3, takes
        // elements 6 and 7.
        for (int i = 0; i < 4; ++i) {
            entry(r, i)->x = v[2 * static_cast<std::size_t>(i)];
            entry(r, i)->y = v[2 * static_cast<std::size_t>(i) + 1];
        }
        *out = r;
    });
}

// Uses x and y of red, green, blue and white; black and the X, Y and Z fields are ignored. The
// pairs are packed in the order the get call unpacks them.
DXC_API int32_t DxCtrlSetSystemChromaticity(const char* s, const char* p, PrimaryColours colours)
{
    return ExportedCall::code("DxCtrlSetSystemChromaticity", s, p, [&](CallContext& c) {
        std::vector<double> v;
        for (int i = 0; i < 4; ++i) {
            v.push_back(entry(colours, i)->x);
            v.push_back(entry(colours, i)->y);
        }
        c.m().set("SystemChromaticity", v);
    });
}

// Resets the whole value, all four colours together, whatever is passed in which.
DXC_API int32_t DxCtrlRollbackSystemChromaticity(const char* s, const char* p, int which)
{
    (void)which;
    return ExportedCall::code("DxCtrlRollbackSystemChromaticity", s, p,
                              [](CallContext& c) { c.m().reset("SystemChromaticity"); });
}

// Works out the colours from the signals the panel would display and not from the stored
// chromaticities. It fills X, Y and Z as well as x and y, and leaves black as the caller had it.
DXC_API int32_t DxCtrlGetRGBWChromaticities(const char* s, const char* p, PrimaryColours* out)
{
    return ExportedCall::code("DxCtrlGetRGBWChromaticities", s, p, [&](CallContext& c) {
        need(out);
        needMonitorHas(c, "SystemChromaticity");
        // Full red, green, blue and white, in the same order as entry; changing one order without
        // the other would put results under the wrong colour.
        const std::array<double, 3> signals[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
        PrimaryColours r = *out;
        for (int i = 0; i < 4; ++i) {
            std::array<double, 3> xyz = c.m().displayedXYZ(signals[i]);
            double sum = xyz[0] + xyz[1] + xyz[2];
            colour* e = entry(r, i);
            e->X = xyz[0];
            e->Y = xyz[1];
            e->Z = xyz[2];
            // Chromaticity is each component's share of the sum. XYZ of 95, 100 and 109 adds up to
            // 304, giving x = 0.3125 and y = 0.329. A sum of zero has no chromaticity and yields
            // 0, not a division by zero.
            e->x = sum > 0 ? xyz[0] / sum : 0;
            e->y = sum > 0 ? xyz[1] / sum : 0;
        }
        *out = r;
    });
}

// Writes DisableColor, a different value from the ColorDisable used by the luminance update calls.
// The result simply echoes the input, and only after the write has gone through.
DXC_API int32_t DxCtrlDisableColor(const char* s, const char* p, int8_t value, int8_t* result)
{
    return ExportedCall::code("DxCtrlDisableColor", s, p, [&](CallContext& c) {
        need(result);
        c.m().setNumber("DisableColor", value);
        *result = value;
    });
}

DXC_API int32_t DxCtrlSetFlatfieldBrightImproveSettingDefault(const char* s, const char* p)
{
    return ExportedCall::code("DxCtrlSetFlatfieldBrightImproveSettingDefault", s, p,
                              [](CallContext& c) { c.m().reset("FlatfieldBrightImproveSetting"); });
}

// Turns the indicator on and returns the key lock state, which is read before the indicator is
// switched.
DXC_API int32_t DxCtrlShowIndicatorOSD(const char* s, const char* p, DxCtrlKeyLockState* value)
{
    return ExportedCall::code("DxCtrlShowIndicatorOSD", s, p, [&](CallContext& c) {
        need(value);
        double state = c.m().getNumber("KeyLockState");
        c.m().setNumber("IndicatorOSD", 1);
        *value = toC<DxCtrlKeyLockState>(state);
    });
}

// The value is ignored; the call just clears the flag that DxCtrlShowIndicatorOSD sets.
DXC_API int32_t DxCtrlHideIndicatorOSD(const char* s, const char* p, int32_t value)
{
    (void)value;
    return ExportedCall::code("DxCtrlHideIndicatorOSD", s, p,
                              [](CallContext& c) { c.m().setNumber("IndicatorOSD", 0); });
}

// Starts the countdown that DxCtrlGetAutoAdjust reports. The kind is only checked for being
// negative and is not stored, and calling again restarts the count.
DXC_API int32_t DxCtrlSetAutoAdjust(const char* s, const char* p, int kind, int option)
{
    (void)option;
    return ExportedCall::codeShowing("DxCtrlSetAutoAdjust", s, p, ExportedCall::show(kind, option),
                                     [&](CallContext& c) {
                                         if (kind < 0)
                                             throw DxcError(DXC_E_ARGUMENT, "no such adjustment");
                                         c.m().setNumber("AutoAdjust", kAutoAdjustPolls);
                                     });
}

// Reading changes the state. After a start, successive calls return 3, 2, 1 and then 0, and
// further calls stay at 0. Two callers polling the same monitor would share one countdown.
DXC_API int32_t DxCtrlGetAutoAdjust(const char* s, const char* p, int32_t* state)
{
    return ExportedCall::code("DxCtrlGetAutoAdjust", s, p, [&](CallContext& c) {
        need(state);
        double v = c.m().getNumber("AutoAdjust");
        // Stops at 0 so that idle polls do not drive the count negative.
        if (v > 0)
            c.m().setNumber("AutoAdjust", v - 1);
        *state = toC<int32_t>(v);
    });
}

// The two modes have no effect and are left out of the shown arguments. The rectangle is in panel
// pixels and must lie wholly on the panel.
DXC_API int32_t DxCtrlShowColorPatch(const char* s, const char* p, double R, double G, double B, int32_t mode1,
                                     int32_t mode2, int32_t x, int32_t y, int32_t width, int32_t height)
{
    (void)mode1;
    (void)mode2;
    return ExportedCall::codeShowing("DxCtrlShowColorPatch", s, p, ExportedCall::show(R, G, B, x, y, width, height),
                                     [&](CallContext& c) {
                                         needMonitorHas(c, "ColorPatchShown");
                                         checkPatchRect(c, x, y, width, height);
                                         showPatch(c, R, G, B, {double(x), double(y), double(width), double(height)});
                                     });
}

// The patch goes where the monitor's sensor is, so the caller gives no rectangle and place does
// not move it.
DXC_API int32_t DxCtrlShowColorPatchFixed(const char* s, const char* p, double R, double G, double B, int place)
{
    (void)place;
    return ExportedCall::codeShowing(
        "DxCtrlShowColorPatchFixed", s, p, ExportedCall::show(R, G, B, place), [&](CallContext& c) {
            needMonitorHas(c, "ColorPatchShown");
            // Both conditions are needed: the rectangle below comes from the sensor, so supporting
            // the feature is not enough by itself.
            if (!c.m().supports("ColorPatchFixed") || !c.m().hasSensor())
                throw DxcError(DXC_E_UNSUPPORTED, "no fixed patch");
            const auto r = c.m().sensorRect();
            showPatch(c, R, G, B, {double(r[0]), double(r[1]), double(r[2]), double(r[3])});
        });
}

// Clears only the shown flag; the colour and rectangle keep their last values.
DXC_API int32_t DxCtrlHideColorPatch(const char* s, const char* p)
{
    return ExportedCall::code("DxCtrlHideColorPatch", s, p,
                              [](CallContext& c) { c.m().setNumber("ColorPatchShown", 0); });
}

// The second output is the highest record number, not the number of records: with 10 records it is
// 9.
DXC_API int32_t DxCtrlFSGetCalDataSize(const char* s, const char* p, unsigned* recordSize, unsigned* highest)
{
    return ExportedCall::code("DxCtrlFSGetCalDataSize", s, p, [&](CallContext& c) {
        need(recordSize);
        need(highest);
        std::size_t size = calRecordSize(c);
        *recordSize = static_cast<unsigned>(size);
        *highest = static_cast<unsigned>(c.m().fact("calRecords") - 1);
    });
}

DXC_API int32_t DxCtrlFSGetCalDataData(const char* s, const char* p, int record, void* buffer, unsigned length)
{
    // The journal shows how much of which record was read: tests count whole-record reads.
    return ExportedCall::codeShowing("DxCtrlFSGetCalDataData", s, p, ExportedCall::show(record, length),
                                     [&](CallContext& c) {
                                         // A shorter read is fine and returns the start of the
                                         // record. Reads cannot run on into the next record.
                                         if (length > calRecordSize(c))
                                             throw DxcError(DXC_E_ARGUMENT, "read past the end of a record");
                                         if (length)
                                             need(buffer);
                                         // The whole record is fetched and then cut to length, so
                                         // there is no way to start reading from an offset.
                                         auto b = c.m().getBytes("CalData", record);
                                         std::memcpy(buffer, b.data(), length);
                                     });
}

// A write shorter than the record replaces only its first bytes. With a length of 16, bytes 0 to
// 15 change and the rest is written back as it was.
DXC_API int32_t DxCtrlFSSetCalDataData(const char* s, const char* p, int record, const void* data, unsigned length)
{
    return ExportedCall::codeShowing("DxCtrlFSSetCalDataData", s, p, ExportedCall::show(record, length),
                                     [&](CallContext& c) {
                                         if (length > calRecordSize(c))
                                             throw DxcError(DXC_E_ARGUMENT, "write past the end of a record");
                                         if (length)
                                             need(data);
                                         // The read and the write share one edit because the new
                                         // record is built from the old one; a change made between
                                         // them would be overwritten.
                                         c.m().edit([&] {
                                             auto b = c.m().getBytes("CalData", record);
                                             std::memcpy(b.data(), data, length);
                                             c.m().setBytes("CalData", b, record);
                                         });
                                     });
}

// The size comes from the block as it is stored now. The other output is optional and is set to 0.
DXC_API int32_t DxCtrlFSGetVGDSize(const char* s, const char* p, unsigned* size, unsigned* other)
{
    return ExportedCall::code("DxCtrlFSGetVGDSize", s, p, [&](CallContext& c) {
        need(size);
        auto b = c.m().getBytes("VGD");
        *size = static_cast<unsigned>(b.size());
        putIf(other, 0u);
    });
}

// A size larger than the block is trimmed, not refused as in the calibration calls. The number of
// bytes copied is not reported, so callers should ask DxCtrlFSGetVGDSize first.
DXC_API int32_t DxCtrlFSGetVGDData(const char* s, const char* p, int which, void* buffer, unsigned size)
{
    return ExportedCall::code("DxCtrlFSGetVGDData", s, p, [&](CallContext& c) {
        if (which != 0)
            throw DxcError(DXC_E_ARGUMENT, "the monitor has one VGD block");
        auto b = c.m().getBytes("VGD");
        std::size_t n = std::min<std::size_t>(size, b.size());
        // With nothing to copy, the buffer is not looked at and may be null.
        if (n)
            std::memcpy(need(buffer), b.data(), n);
    });
}

} // extern "C"
