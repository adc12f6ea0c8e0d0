// The self-calibration target writers: one V3 record, or per self index a V5 target or V3 record, each written only on
// difference.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "RequestArgs.h"
#include "TWResultCodes.h"
#include "calsession/CalibrationTargetWriters.h"
#include "dxc/DxCtrl.h"
#include "huecalc/huecalc.h"
#include "meterfix/MeterFix.h"
#include "monitor/TWMonitorUtils.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"

namespace {
const double kChromaTolerance = 0.0001;
const double kGainTolerance = 0.001;
const int32_t kColourTemperature = 0x1000FFFD;
const int32_t kGamutNative = 1;
const int32_t kGamutPrimaries = 255;
// What the monitor's self-calibration tables hold per channel.
const int32_t kLUTCapacity = 1024;

// A request that cannot be written as it stands ends the writer like a failed call.
struct BadRequest {};

// Indices into Colours::c, in the order the request sends the five colours.
enum { Red, Green, Blue, White, Black };

// The colours of one target; x, y and luminance are set by prepare, not by readColours.
struct Colours {
    colour c[5] = {};
    uint16_t luminance = 0;
};

// Reads X, Y and Z for each of the five colours, fifteen doubles in all. A short request is not
// noticed here; the writers test shortRead before they write.
Colours readColours(vora::FlexByteArray& request)
{
    Colours out;
    for (colour& c : out.c) {
        c.X = request.readDouble();
        c.Y = request.readDouble();
        c.Z = request.readDouble();
    }
    return out;
}

// Corrected for the built-in sensor when asked, with x, y and the white's luminance.
void prepare(Colours& colours, int32_t kind, int32_t corrector, const char* serial, const char* product)
{
    // Only kind 2 is corrected, and a null corrector leaves the colours as sent. The correction
    // must come before the conversion, as x and y are derived from the corrected X, Y and Z.
    if (kind == 2) {
        const uint16_t revision = static_cast<uint16_t>(DxCtrlGetPanelRevision(serial, product));
        if (void* c = MDGetEmissionCorrector(corrector, 0, product, revision))
            for (colour& col : colours.c) {
                colour corrected = col;
                MDCorrectMeasuredValue(c, col, &corrected);
                col = corrected;
            }
    }
    for (colour& col : colours.c)
        Colour_XYZ2xy(&col);
    // Rounds to the nearest whole number by adding one half and cutting off: Y 119.6 becomes 120.1
    // and then 120, Y 119.4 becomes 119.
    colours.luminance = static_cast<uint16_t>(static_cast<int>(colours.c[White].Y + 0.5));
}

bool chromaDiffers(const colour& a, const colour& b)
{
    return std::fabs(a.x - b.x) >= kChromaTolerance || std::fabs(a.y - b.y) >= kChromaTolerance;
}

bool primariesDiffer(const colour& r1, const colour& g1, const colour& b1, const colour& r2, const colour& g2,
                     const colour& b2)
{
    return chromaDiffers(r1, r2) || chromaDiffers(g1, g2) || chromaDiffers(b1, b2);
}

bool gainDiffers(double a, double b) { return std::fabs(a - b) >= kGainTolerance; }

DxCtrlPresetMode currentPreset(const char* serial, const char* product)
{
    DxCtrlPresetMode mode = {28};
    dxCheckRead(DxCtrlGetCurrentCalibrationPM(serial, product, &mode));
    return mode;
}

// Maps the preset's number to the mode value the single-record writer sets: 29 gives 2, 30 gives
// 4, and every other number, 28 included, gives 1.
int32_t colourModeOf(const DxCtrlPresetMode& mode)
{
    switch (mode.number) {
    case 29: return 2;
    case 30: return 4;
    default: return 1;
    }
}

struct ResultTime {
    int32_t year, month, day, hour, minute;
};

ResultTime readTime(vora::FlexByteArray& request)
{
    ResultTime t;
    t.year = request.readInt();
    t.month = request.readInt();
    t.day = request.readInt();
    t.hour = request.readInt();
    t.minute = request.readInt();
    return t;
}

void syncResultTime(const char* serial, const char* product, const ResultTime& t)
{
    // The wanted time is narrowed to the monitor's field sizes before the comparison, so both
    // sides are in the form that would be stored, and a time already there is not written again.
    DxCtrlSelfCalibrationClockTime want = {};
    want.year = static_cast<uint16_t>(t.year);
    want.month = static_cast<uint8_t>(t.month);
    want.day = static_cast<uint8_t>(t.day);
    want.hour = static_cast<uint8_t>(t.hour);
    want.minute = static_cast<uint8_t>(t.minute);
    DxCtrlSelfCalibrationClockTime now = {};
    DxCtrlGetSelfCalibrationResultTime(serial, product, &now);
    if (now.year != want.year || now.month != want.month || now.day != want.day || now.hour != want.hour ||
        now.minute != want.minute)
        dxCheck(DxCtrlSetSelfCalibrationResultTime(serial, product, want));
}

// Builds the record shared by both V3 writers. active and gamutClipping are left 0 for the caller
// to set; without primaries the gamut is kGamutNative and red, green and blue stay zero.
DxCtrlSelfCalibrationTargetV3 v3Record(uint16_t id, const Colours& colours, bool primaries)
{
    DxCtrlSelfCalibrationTargetV3 r = {};
    r.targetID = id;
    r.luminance = colours.luminance;
    r.white = colours.c[White];
    r.colorTemperature = kColourTemperature;
    r.gamut = primaries ? kGamutPrimaries : kGamutNative;
    if (primaries) {
        r.red = colours.c[Red];
        r.green = colours.c[Green];
        r.blue = colours.c[Blue];
    }
    r.gammaIndex = 255;
    return r;
}

// One self index's entry of the list request.
struct Entry {
    int32_t id = 0;
    // Whether the result settings and result time are written too, and not only the target.
    bool full = false;
    bool clipping = false;
    int32_t gamut = 0;
    Colours colours;
    int32_t brightness = 0, contrast = 0;
    double gains[3] = {};
    double emulation[9] = {};
    ResultTime time = {};
    int32_t executionTime = 0;
    bool enabled = false;
};

// Fewer bytes than an entry's leading integers and flag cannot hold one.
const std::size_t kMinEntryBytes = 8 * 4 + 1;

// Reads the part common to V3 and V5 entries in request order, then prepares its colours. The V5
// tail is left unread for writeV5. The caller tests shortRead only afterwards, which works because
// nothing is written to the monitor here.
Entry readEntry(vora::FlexByteArray& request, const char* serial, const char* product)
{
    Entry e;
    e.id = request.readInt();
    e.full = request.readInt() == 1;
    e.clipping = request.readInt() == 1;
    const int32_t kind = request.readInt();
    const int32_t correlation = request.readInt();
    const bool fromMatrix = request.readBool();
    const int32_t matrix = request.readInt();
    int32_t corrector = request.readInt();
    e.colours = readColours(request);
    e.gamut = request.readInt();
    e.brightness = request.readInt();
    e.contrast = request.readInt();
    for (double& g : e.gains)
        g = request.readDouble();
    for (double& m : e.emulation)
        m = request.readDouble();
    e.time = readTime(request);
    e.executionTime = request.readInt();
    e.enabled = request.readBool();

    // The corrector sent is replaced by the reference ID of the chosen data. With fromMatrix set
    // and matrix 12, it is that of matrix 12; with matrix 0 the sent value stands, whatever
    // correlation says. info is zeroed first, so a lookup that fills in nothing gives 0.
    if (fromMatrix && matrix > 0) {
        MDCorrelationMatrixInfo info = {};
        MDGetCorrelationMatrixInfo(static_cast<unsigned>(matrix), &info);
        corrector = info.referenceId;
    } else if (!fromMatrix && correlation > 0) {
        MDCorrelationInfo info = {};
        MDGetCorrelationInfo(static_cast<unsigned>(correlation), &info);
        corrector = info.referenceId;
    }
    prepare(e.colours, kind, corrector, serial, product);
    return e;
}

DxCtrlSelfCalibrationResultSetting settingOf(const Entry& e)
{
    DxCtrlSelfCalibrationResultSetting s = {};
    s.brightness = e.brightness;
    s.contrast = e.contrast;
    // The gains are the diagonal of a 3 by 3 matrix, hence places 0, 4 and 8; the rest stay zero
    // from the initialisation.
    s.gainMatrix[0] = e.gains[0];
    s.gainMatrix[4] = e.gains[1];
    s.gainMatrix[8] = e.gains[2];
    for (int k = 0; k < 9; ++k)
        s.emulationMatrix[k] = e.emulation[k];
    return s;
}

// Only the gain diagonal takes part, as settingOf sets nothing else there, and of the emulation
// matrix its first element. Brightness and contrast must match exactly, the others within
// kGainTolerance: gains 0.9500 and 0.9504 are equal, 0.950 and 0.952 are not.
bool settingDiffers(int32_t b1, int32_t c1, const double g1[9], const double m1[9], int32_t b2, int32_t c2,
                    const double g2[9], const double m2[9])
{
    return b1 != b2 || c1 != c2 || gainDiffers(g1[0], g2[0]) || gainDiffers(g1[4], g2[4]) ||
           gainDiffers(g1[8], g2[8]) || gainDiffers(m1[0], m2[0]);
}

// A V5 object of the monitor-control library, released on every path; a
// release failure is a failure like any other tested call.
template <typename Handle, int32_t (*Release)(Handle)>
class V5Object {
public:
    // Takes ownership of the handle. On null it throws, and as the destructor of an unfinished
    // object does not run, nothing is released.
    explicit V5Object(Handle h) : h_(h)
    {
        if (!h_)
            throw dxerror_exception(TWCode::kMonitorFailure);
    }
    ~V5Object()
    {
        if (h_)
            Release(h_);
    }
    V5Object(const V5Object&) = delete;
    V5Object& operator=(const V5Object&) = delete;
    Handle get() const { return h_; }
    // Called at the end of a successful pass so that a failed release is reported. The member is
    // cleared before Release runs, or a throw from dxCheck would let the destructor release the
    // handle a second time.
    void release()
    {
        Handle h = h_;
        h_ = nullptr;
        dxCheck(Release(h));
    }

private:
    Handle h_;
};

using TargetV5 = V5Object<DxCtrlSelfCalTargetV5, DxCtrlReleaseSelfCalTargetV5>;
using ResultV5 = V5Object<DxCtrlSelfCalResultV5, DxCtrlReleaseSelfCalResultV5>;
using SettingV5 = V5Object<DxCtrlSelfCalResultSettingV5, DxCtrlReleaseSelfCalResultSettingV5>;

struct V5Fields {
    uint16_t id = 0;
    bool clipping = false;
    colour white = {}, red = {}, green = {}, blue = {};
    double black = 0;
    int32_t gammaIndex = 0;
    double gammaValue = 0;
    int32_t priority = 0;
    int32_t hlgGamma = 0;
    bool hlgClipping = false;
    int32_t gammaType = 0;
};

// Reads the new target back through the same calls as the monitor's current one, so that both
// sides of the comparison are as the library reports them, fields that were not set included.
V5Fields readV5(DxCtrlSelfCalTargetV5 t)
{
    V5Fields f;
    dxCheckRead(DxCtrlSelfCalTargetV5GetIDInt16(t, &f.id));
    dxCheckRead(DxCtrlSelfCalTargetV5GetGamutClipping(t, &f.clipping));
    dxCheckRead(DxCtrlSelfCalTargetV5GetWhite(t, &f.white));
    dxCheckRead(DxCtrlSelfCalTargetV5GetRed(t, &f.red));
    dxCheckRead(DxCtrlSelfCalTargetV5GetGreen(t, &f.green));
    dxCheckRead(DxCtrlSelfCalTargetV5GetBlue(t, &f.blue));
    dxCheckRead(DxCtrlSelfCalTargetV5GetBlackLuminance(t, &f.black));
    dxCheckRead(DxCtrlSelfCalTargetV5GetGammaIndex(t, &f.gammaIndex));
    dxCheckRead(DxCtrlSelfCalTargetV5GetGammaValue(t, &f.gammaValue));
    dxCheckRead(DxCtrlSelfCalTargetV5GetCalPriority(t, &f.priority));
    dxCheckRead(DxCtrlSelfCalTargetV5GetHLGSystemGamma(t, &f.hlgGamma));
    dxCheckRead(DxCtrlSelfCalTargetV5GetHLGClipping(t, &f.hlgClipping));
    dxCheckRead(DxCtrlSelfCalTargetV5GetGammaType(t, &f.gammaType));
    return f;
}

// Only the field that the gamma type uses is compared: the value for type 1, the index for type 0.
// For any other type the targets count as different, even when the types match, so the target is
// written again.
bool gammaEqual(const V5Fields& a, const V5Fields& b)
{
    if (a.gammaType != b.gammaType)
        return false;
    if (a.gammaType == 1)
        return a.gammaValue == b.gammaValue;
    if (a.gammaType == 0)
        return a.gammaIndex == b.gammaIndex;
    return false;
}

// PQ_1000 gives 0x10E, for example; a name not listed gives 0.
int32_t pqIndex(const std::string& variant)
{
    if (variant == "PQ_300")
        return 0x10C;
    if (variant == "PQ_500")
        return 0x10D;
    if (variant == "PQ_1000")
        return 0x10E;
    if (variant == "PQ_4000")
        return 0x10F;
    if (variant == "PQ_10000")
        return 0x110;
    return 0;
}

// Rejects a length above kLUTCapacity before readValues allocates for it: 1024 passes, 1025
// throws. A negative length passes, and readValues treats it as none.
int32_t readLength(vora::FlexByteArray& request)
{
    const int32_t n = request.readInt();
    if (n > kLUTCapacity)
        throw BadRequest();
    return n;
}

std::vector<double> readValues(vora::FlexByteArray& request, int32_t n)
{
    std::vector<double> v(static_cast<size_t>(n > 0 ? n : 0));
    for (double& x : v)
        x = request.readDouble();
    return v;
}

// The type name decides how many fields follow: two for HLG, one for PQ and Numeric, a length and
// its values for LUT and LUT24, none for L*. Each branch must consume exactly its own, because the
// priority is read right after this returns. An unknown type reads nothing more.
void applyGamma(DxCtrlSelfCalTargetV5 t, vora::FlexByteArray& request)
{
    const std::string type = request.readString();
    if (type == "PQ") {
        dxCheck(DxCtrlSelfCalTargetV5SetGammaIndex(t, pqIndex(request.readString())));
    } else if (type == "HLG") {
        const bool clipping = request.readString() == "HLG_On";
        const int32_t systemGamma = request.readInt();
        dxCheck(DxCtrlSelfCalTargetV5SetGammaIndex(t, 0x111));
        dxCheck(DxCtrlSelfCalTargetV5SetHLGClipping(t, clipping));
        dxCheck(DxCtrlSelfCalTargetV5SetHLGSystemGamma(t, systemGamma));
    } else if (type == "L*") {
        dxCheck(DxCtrlSelfCalTargetV5SetGammaIndex(t, 0xF0));
    } else if (type == "Numeric") {
        dxCheck(DxCtrlSelfCalTargetV5SetGammaValue(t, request.readDouble()));
    } else if (type == "LUT" || type == "LUT24") {
        const int32_t m = readLength(request);
        const std::vector<double> values = readValues(request, m);
        dxCheck(DxCtrlSelfCalTargetV5SetLUTValue(t, values.data(), static_cast<int32_t>(values.size())));
        dxCheck(DxCtrlSelfCalTargetV5SetGammaIndex(t, 0xFE));
    }
    if (type != "HLG")
        dxCheck(DxCtrlSelfCalTargetV5SetHLGSystemGamma(t, static_cast<int32_t>(vora::kErrorGeneral)));
}

// Writes one entry to a V5 monitor: select the self index, read the entry's tail, build a target,
// compare it with the current one, then do the same for the result settings. The request is read
// as the work goes on, so the reads must stay in this order.
void writeV5(const char* serial, const char* product, int index, const Entry& e, vora::FlexByteArray& request)
{
    const DxCtrlPresetMode mode = currentPreset(serial, product);
    // The calls for the current target, result and settings below take no index, so the index has
    // to be selected before them.
    dxCheck(DxCtrlSetSelfIndex(serial, product, mode, index));

    // Read even for an entry that is not full, although used only for a full one; skipping them
    // would shift all that follows in the request.
    const int32_t resultHLGGamma = request.readInt();
    const bool resultHLGClipping = request.readBool();
    const int32_t n = readLength(request);
    const std::vector<double> red = readValues(request, n);
    const std::vector<double> green = readValues(request, n);
    const std::vector<double> blue = readValues(request, n);

    const bool primaries = e.gamut == 1;
    {
        TargetV5 target(DxCtrlCreateSelfCalTargetV5(serial, product));
        DxCtrlSelfCalTargetV5 t = target.get();
        dxCheck(DxCtrlSelfCalTargetV5SetIDInt16(t, static_cast<uint16_t>(e.id)));
        dxCheck(DxCtrlSelfCalTargetV5SetColorTemperature(t, kColourTemperature));
        dxCheck(DxCtrlSelfCalTargetV5SetGamutClipping(t, e.clipping));
        // Black luminance, gamma and priority are in the request only for a full entry.
        if (e.full) {
            dxCheck(DxCtrlSelfCalTargetV5SetBlackLuminance(t, request.readDouble()));
            applyGamma(t, request);
            dxCheck(DxCtrlSelfCalTargetV5SetCalPriority(t, request.readInt()));
        }
        dxCheck(DxCtrlSelfCalTargetV5SetLuminance(t, e.colours.luminance));
        dxCheck(DxCtrlSelfCalTargetV5SetWhite(t, e.colours.c[White]));
        const colour none = {};
        dxCheck(DxCtrlSelfCalTargetV5SetColorGamut(t, primaries ? kGamutPrimaries : kGamutNative));
        dxCheck(DxCtrlSelfCalTargetV5SetRed(t, primaries ? e.colours.c[Red] : none));
        dxCheck(DxCtrlSelfCalTargetV5SetGreen(t, primaries ? e.colours.c[Green] : none));
        dxCheck(DxCtrlSelfCalTargetV5SetBlue(t, primaries ? e.colours.c[Blue] : none));

        // The entry's last values came up short: nothing of it is written.
        if (request.shortRead())
            throw BadRequest();
        const V5Fields want = readV5(t);
        TargetV5 current(DxCtrlGetCurrentSelfCalTargetV5(serial, product));
        const V5Fields have = readV5(current.get());
        signed char enabled = 0;
        dxCheck(TWGetSelfTargetV5Enable(serial, product, index, &enabled));
        // The result is fetched before the target is replaced, so that it can be put back after
        // the write when it still applies.
        ResultV5 result(DxCtrlGetCurrentSelfCalResultV5(serial, product));
        int32_t error = 0;
        dxCheckRead(DxCtrlSelfCalResultV5GetError(result.get(), &error));

        if (e.full || enabled == 1) {
            // Chromaticities are compared with a tolerance, black, priority and the HLG fields
            // exactly. Primaries count only when the entry names a gamut; with gamut 0 a
            // difference in red, green or blue alone writes nothing.
            const bool differs =
                want.id != have.id || want.clipping != have.clipping || chromaDiffers(want.white, have.white) ||
                !gammaEqual(want, have) || want.black != have.black || want.priority != have.priority ||
                want.hlgGamma != have.hlgGamma || want.hlgClipping != have.hlgClipping ||
                (e.gamut != 0 && primariesDiffer(want.red, want.green, want.blue, have.red, have.green, have.blue));
            if (differs) {
                dxCheck(DxCtrlSetCurrentSelfCalTargetV5(serial, product, t));
                // The last result still stands for an unchanged target.
                if (error == 0 && want.id == have.id)
                    dxCheck(DxCtrlSetCurrentSelfCalResultV5(serial, product, result.get()));
            }
        }
        // Released by hand so that a failure throws; after an earlier throw the destructors do it
        // instead.
        target.release();
        current.release();
        result.release();
    }

    // An entry that is not full ends here: its result settings and result time are left as they
    // are on the monitor.
    if (!e.full)
        return;
    {
        const DxCtrlSelfCalibrationResultSetting s = settingOf(e);
        SettingV5 fresh(DxCtrlCreateSelfCalResultSettingV5(serial, product));
        dxCheck(DxCtrlSelfCalResultSettingV5SetBrightness(fresh.get(), s.brightness));
        dxCheck(DxCtrlSelfCalResultSettingV5SetContrast(fresh.get(), s.contrast));
        dxCheck(DxCtrlSelfCalResultSettingV5SetGainMatrix(fresh.get(), s.gainMatrix));
        dxCheck(DxCtrlSelfCalResultSettingV5SetEmulationMatrix(fresh.get(), s.emulationMatrix));
        dxCheck(DxCtrlSelfCalResultSettingV5SetHLGSystemGamma(fresh.get(), resultHLGGamma));
        dxCheck(DxCtrlSelfCalResultSettingV5SetHLGClipping(fresh.get(), resultHLGClipping ? 1 : 0));
        dxCheck(DxCtrlSelfCalResultSettingV5SetLUT(fresh.get(), red.data(), green.data(), blue.data(),
                                                   static_cast<int32_t>(red.size())));
        SettingV5 current(DxCtrlGetCurrentSelfCalResultSettingV5(serial, product));
        int32_t brightness = 0, contrast = 0;
        double gain[9] = {}, emulation[9] = {};
        DxCtrlHLGSystemGamma hlgGamma = 0;
        signed char hlgClipping = 0;
        dxCheckRead(DxCtrlSelfCalResultSettingV5GetBrightness(current.get(), &brightness));
        dxCheckRead(DxCtrlSelfCalResultSettingV5GetContrast(current.get(), &contrast));
        dxCheckRead(DxCtrlSelfCalResultSettingV5GetGainMatrix(current.get(), gain));
        dxCheckRead(DxCtrlSelfCalResultSettingV5GetEmulationMatrix(current.get(), emulation));
        dxCheckRead(DxCtrlSelfCalResultSettingV5GetHLGSystemGamma(current.get(), &hlgGamma));
        dxCheckRead(DxCtrlSelfCalResultSettingV5GetHLGClipping(current.get(), &hlgClipping));
        if (settingDiffers(s.brightness, s.contrast, s.gainMatrix, s.emulationMatrix, brightness, contrast, gain,
                           emulation) ||
            hlgGamma != resultHLGGamma || (hlgClipping != 0) != resultHLGClipping)
            dxCheck(DxCtrlSetCurrentSelfCalResultSettingV5(serial, product, fresh.get()));
        fresh.release();
        current.release();
    }
    syncResultTime(serial, product, e.time);
}

// The same steps for a V3 record, used on monitors without V5 and for entries that are not enabled
// on V5 ones. It takes no request, as readEntry has read all of such an entry.
void writeV3(const char* serial, const char* product, int index, const Entry& e)
{
    const DxCtrlPresetMode mode = currentPreset(serial, product);
    dxCheck(DxCtrlSetSelfIndex(serial, product, mode, index));
    DxCtrlSelfCalibrationTargetV3 current = {};
    DxCtrlGetSelfCalibrationTargetV3(serial, product, &current);
    // A full entry is considered whatever is there; any other only where the current record is
    // active, and the record written then has active 0.
    if (e.full || current.active == 1) {
        DxCtrlSelfCalibrationTargetV3 r = v3Record(static_cast<uint16_t>(e.id), e.colours, e.gamut != 0);
        r.active = e.full ? 1 : 0;
        r.gamutClipping = e.clipping ? 1 : 0;
        if (current.targetID != r.targetID || current.gamutClipping != r.gamutClipping ||
            chromaDiffers(current.white, r.white) ||
            (e.gamut != 0 && primariesDiffer(current.red, current.green, current.blue, r.red, r.green, r.blue)))
            dxCheck(DxCtrlSetSelfCalibrationTargetV3(serial, product, r));
    }
    if (!e.full)
        return;
    const DxCtrlSelfCalibrationResultSetting s = settingOf(e);
    DxCtrlSelfCalibrationResultSetting now = {};
    DxCtrlGetSelfCalibrationResultSetting(serial, product, &now);
    if (settingDiffers(s.brightness, s.contrast, s.gainMatrix, s.emulationMatrix, now.brightness, now.contrast,
                       now.gainMatrix, now.emulationMatrix))
        dxCheck(DxCtrlSetSelfCalibrationResultSetting(serial, product, s));
    syncResultTime(serial, product, e.time);
}

} // namespace

// Writes the single record of a monitor with fewer than two self indices. The whole section is
// read and tested for a short read before the first monitor call, so a cut section writes nothing.
// A negative id means no target: only that integer is read and the result is 0.
int32_t SetSelfCalibrationTarget(const char* serial, const char* product, vora::FlexByteArray& request)
{
    const int32_t id = request.readInt();
    if (id < 0)
        return 0;
    const int32_t kind = request.readInt();
    const int32_t corrector = request.readInt();
    // Read and dropped, to move past it to the colours.
    request.readString();
    Colours colours = readColours(request);
    const int32_t gamut = request.readInt();
    const ResultTime time = readTime(request);
    if (request.shortRead())
        return static_cast<int32_t>(vora::kErrorInvalidArgument);
    try {
        prepare(colours, kind, corrector, serial, product);
        const DxCtrlPresetMode mode = currentPreset(serial, product);
        dxCheck(DxCtrlSetSelfCalibrationControlColorMode(serial, product, colourModeOf(mode)));
        DxCtrlSelfCalibrationTargetV3 current = {};
        DxCtrlGetSelfCalibrationTargetV3(serial, product, &current);
        DxCtrlSelfCalibrationTargetV3 r = v3Record(static_cast<uint16_t>(id), colours, gamut == 1);
        r.active = 1;
        if (current.targetID != r.targetID || current.luminance != r.luminance ||
            chromaDiffers(current.white, r.white) ||
            (gamut != 0 && primariesDiffer(current.red, current.green, current.blue, r.red, r.green, r.blue)))
            dxCheck(DxCtrlSetSelfCalibrationTargetV3(serial, product, r));
        syncResultTime(serial, product, time);
    } catch (const dxerror_exception&) {
        return static_cast<int32_t>(TWCode::kMonitorFailure);
    }
    return 0;
}

// Writes entry i to self index i. Entries are read and written one at a time, so when a later one
// fails the earlier ones stay written.
int32_t SetSelfCalibrationTarget2(const char* serial, const char* product, vora::FlexByteArray& request)
{
    const int32_t count = request.readInt();
    // The peer's count: no more entries than the monitor has self indices or the request has bytes for.
    const int indices = DxCtrlGetSelfIndexCount(serial, product);
    if (!countFits(request, count, kMinEntryBytes, static_cast<std::size_t>(indices > 0 ? indices : 0)))
        return static_cast<int32_t>(vora::kErrorInvalidArgument);
    try {
        const bool v5 = DxCtrlSupportedSelfCalibrationV5(serial, product) != 0;
        for (int32_t i = 0; i < count; ++i) {
            const Entry e = readEntry(request, serial, product);
            // An entry cut short is not written, nor any after it.
            if (request.shortRead())
                return static_cast<int32_t>(vora::kErrorInvalidArgument);
            // The enable flag goes first: writeV5 reads it back to decide about the target.
            if (v5)
                dxCheck(TWSetSelfTargetV5Enable(serial, product, i, e.enabled ? 1 : 0));
            // Only an enabled entry on a V5 monitor has a tail in the request, and writeV5 must
            // read it through; otherwise the next entry starts at once.
            if (v5 && e.enabled)
                writeV5(serial, product, i, e, request);
            else
                writeV3(serial, product, i, e);
            unsigned t = 0;
            DxCtrlGetCalibrationExecutionTime(serial, product, &t);
            if (t != static_cast<unsigned>(e.executionTime))
                dxCheck(DxCtrlSetCalibrationExecutionTime(serial, product, static_cast<uint32_t>(e.executionTime)));
        }
    } catch (const dxerror_exception&) {
        return static_cast<int32_t>(TWCode::kMonitorFailure);
    } catch (const BadRequest&) {
        // Thrown by readLength for too long a table, or by writeV5 for a tail cut short; both are
        // answered like a failed monitor call.
        return static_cast<int32_t>(TWCode::kMonitorFailure);
    }
    return 0;
}
