/*
 * Exposes the calibrators through C functions that take a handle. A caller creates one, sets
 * target and callbacks, executes, fetches results and finally releases it. The setters ignore a
 * null handle, while execute, cancel and the result getters answer InvalidArgument. Functions
 * meant for one mode find the concrete class by dynamic_cast, so a handle of the other mode is
 * treated like null. Target settings are written without a lock and therefore belong before the
 * run.
 */
#include "tseq/MCInterface.h"

#include <new>

#include "MCCalibrationModeCalibrator.h"
#include "MCLUT.h"
#include "MCStandardModeCalibrator.h"
#include "tseq/MCResultCodes.h"

namespace {

// dynamic_cast gives null both for a null handle and for a calibrator of another class, so callers
// need just one test.
MCCalibrationModeCalibrator* calibrationMode(MCCalibratorRef c)
{
    return dynamic_cast<MCCalibrationModeCalibrator*>(c);
}

MCStandardModeCalibrator* standardMode(MCCalibratorRef c) { return dynamic_cast<MCStandardModeCalibrator*>(c); }

// Shared by both creation functions; the caller owns the new object and must hand it to
// MCReleaseCalibrator.
template <typename C>
MCCalibratorRef create(const char* serial, const char* product, void* sensor, unsigned flags)
{
    // No exception crosses into the caller; a calibrator that cannot be made is a null handle.
    try {
        return new C(serial, product, sensor, flags);
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace

extern "C" {

MCCalibratorRef MCCreateCalibrator(const char* serial, const char* product, void* sensor, unsigned flags)
{
    return create<MCCalibrationModeCalibrator>(serial, product, sensor, flags);
}

MCCalibratorRef MCCreateStandardModeCalibrator(const char* serial, const char* product, void* sensor, unsigned flags)
{
    return create<MCStandardModeCalibrator>(serial, product, sensor, flags);
}

// Null is allowed, as delete ignores it. Tables of a fetched result stay readable afterwards,
// because the LUT manager owns them.
void MCReleaseCalibrator(MCCalibratorRef c) { delete c; }

uint32_t MCGetLibraryVersion(void) { return 0x02030003u; }

void MCSetTargetPolicy(MCCalibratorRef c, MCPolicy policy)
{
    if (c)
        c->target().policy = policy;
}

void MCSetTargetBrightness(MCCalibratorRef c, MCBrightness brightness)
{
    if (c)
        c->target().brightness = MCTarget::Brightness(brightness);
}

void MCSetTargetBlackLevel(MCCalibratorRef c, MCBlackLevel blackLevel)
{
    if (c)
        c->target().blackLevel = MCTarget::BlackLevel(blackLevel);
}

void MCSetTargetWhite(MCCalibratorRef c, colour white)
{
    if (c)
        c->target().whitePoint = MCTarget::WhitePoint(white);
}

// Channels 1, 2 and 3 set red, green and blue alone, and any other number sets all three. To give
// one channel its own curve, set all first: channel 0 followed by 2 leaves red and blue on the
// first curve and green on the second.
void MCSetTargetGamma(MCCalibratorRef c, unsigned channel, MCGammaType type, double gamma, const double* table,
                      unsigned count)
{
    if (!c)
        return;
    const MCTarget::Gamma curve(type, gamma, table, count);
    MCTarget::RGBGamma& g = c->target().gamma;
    switch (channel) {
    case 1: g.red = curve; break;
    case 2: g.green = curve; break;
    case 3: g.blue = curve; break;
    default:
        g.red = curve;
        g.green = curve;
        g.blue = curve;
        break;
    }
}

void MCSetTargetGamut(MCCalibratorRef c, MCGamut gamut, MCGamutClipping clipping)
{
    if (c)
        c->target().gamut = MCTarget::Gamut(gamut, clipping);
}

void MCSetTargetHLGSystemGamma(MCCalibratorRef c, const MCHLGSystemGamma* value)
{
    if (c)
        c->target().hlgSystemGamma.setValue(value);
}

void MCSetTargetHLGSystemGammaClipping(MCCalibratorRef c, const MCHLGSystemGammaClipping* value)
{
    if (c)
        c->target().hlgSystemGamma.setClipping(value);
}

void MCSetAdvancedSettingsHue(MCCalibratorRef c, int hue)
{
    if (c)
        c->target().advancedSettings.setHue(hue);
}

void MCSetAdvancedSettingsSaturation(MCCalibratorRef c, int saturation)
{
    if (c)
        c->target().advancedSettings.setSaturation(saturation);
}

void MCSetAdvancedSettingsBlackLevel(MCCalibratorRef c, MCAdvancedSettingsBlackLevel blackLevel)
{
    if (c)
        c->target().advancedSettings.setBlackLevel(blackLevel);
}

void MCSetAdvancedSettings6ColorHue(MCCalibratorRef c, MC6ColorValue value)
{
    if (c)
        c->target().advancedSettings.set6ColorHue(value);
}

void MCSetAdvancedSettings6ColorSaturation(MCCalibratorRef c, MC6ColorValue value)
{
    if (c)
        c->target().advancedSettings.set6ColorSaturation(value);
}

void MCSetAdvancedSettings6ColorLightness(MCCalibratorRef c, MC6ColorValue value)
{
    if (c)
        c->target().advancedSettings.set6ColorLightness(value);
}

// Forwarded to a virtual method whose base version does nothing, so a calibrator that does not
// override it ignores the tones without an error.
void MCSetGrayBalanceTones(MCCalibratorRef c, const unsigned* tones, unsigned count)
{
    if (c)
        c->setGrayBalanceTones(tones, count);
}

void MCSetMinimumAdjustBrightnessForPolicyStandard(MCCalibratorRef c, double luminance)
{
    if (c)
        c->setMinimumAdjustBrightness(luminance);
}

// Writes the same target field as MCSetTargetBrightness, so the later call wins. Other calibrators
// are left unchanged.
void MCSetBrightnessForStandardModeCalibration(MCCalibratorRef c, MCBrightness brightness)
{
    if (auto* s = standardMode(c))
        s->target().brightness = MCTarget::Brightness(brightness);
}

void MCSetCandelaMapTargetForStandardModeCalibration(MCCalibratorRef c, const double* ratios, unsigned count)
{
    if (auto* s = standardMode(c))
        s->setCandelaMapTarget(ratios, count);
}

void MCSetBaseCallback(MCCalibratorRef c, MCPatchCallback patch, MCMeasureCallback measure, MCProgressCallback progress,
                       void* user)
{
    if (c)
        c->setBaseCallback(patch, measure, progress, user);
}

void MCSetCheckPrecisionCallback(MCCalibratorRef c, MCCheckPrecisionDoubleCallback doubleCheck,
                                 MCCheckPrecisionColourCallback colourCheck, void* user)
{
    if (c)
        c->setCheckPrecisionCallback(doubleCheck, colourCheck, user);
}

void MCSetSwingSensorCallback(MCCalibratorRef c, MCCorrelationDataCallback correlation, void* user)
{
    if (c)
        c->setSwingSensorCallback(correlation, user);
}

// Blocks until the run has ended, so a cancel has to come from another thread or from inside a
// callback.
DxError MCExecuteCalibration(MCCalibratorRef c) { return c ? c->execute() : MCCode::InvalidArgument; }

DxError MCCancelCalibration(MCCalibratorRef c) { return c ? c->cancel() : MCCode::InvalidArgument; }

DxBool MCIsCalibrationRunning(MCCalibratorRef c) { return c && c->isRunning() ? 1 : 0; }

// Missing means no result has been stored yet. The copy shares its table handles with the
// calibrator's own result, so they hold only until setResult replaces that result.
DxError MCGetCalibrationResult(MCCalibratorRef c, MCCalibrationResult* result)
{
    auto* cal = calibrationMode(c);
    if (!cal || !result)
        return MCCode::InvalidArgument;
    if (!cal->result())
        return MCCode::Missing;
    *result = *cal->result();
    return MCCode::Success;
}

// Can be called during a run. Progress starts at 1 and the white is given out from 13 on, so a new
// calibrator answers Missing, while one that has reached 26 returns the white.
DxError MCGetWhiteXYZAfterWhiteAdjustment(MCCalibratorRef c, colour* white)
{
    auto* cal = calibrationMode(c);
    if (!cal || !white)
        return MCCode::InvalidArgument;
    if (cal->progress() < 13)
        return MCCode::Missing;
    *white = cal->justCalibratedWhite();
    return MCCode::Success;
}

DxError MCGetStandardModeCalibrationResult(MCCalibratorRef c, MCStandardModeCalibrationResult* result)
{
    auto* s = standardMode(c);
    if (!s || !result)
        return MCCode::InvalidArgument;
    if (!s->result())
        return MCCode::Missing;
    *result = *s->result();
    return MCCode::Success;
}

DxError MCGetPQRResult(MCCalibratorRef c, MCPQR* pqr)
{
    if (!c || !pqr)
        return MCCode::InvalidArgument;
    const MCPQR& v = c->pqr();
    // Written as a negated test so that NaN also answers Missing. The values start at zero, which
    // covers a calibrator that has not stored them yet.
    if (!(v.P > 0.0 && v.Q > 0.0 && v.R > 0.0))
        return MCCode::Missing;
    *pqr = v;
    return MCCode::Success;
}

DxError MCGetCandelaMapResultForStandardModeCalibration(MCCalibratorRef c, MCCandelaMapResult* entries, unsigned* count)
{
    auto* s = standardMode(c);
    if (!s)
        return MCCode::InvalidArgument;
    return s->getCandelaMapResult(entries, count);
}

// The pointer leads into the table itself, not to a copy, and becomes invalid when the table is
// released. Null stands for a null handle or an empty table.
const double* MCLUTGetData(const MCLUT* lut) { return lut && !lut->values.empty() ? lut->values.data() : nullptr; }

// Counts values, not bytes: a table of 1024 doubles answers 1024.
unsigned long MCLUTGetSize(const MCLUT* lut) { return lut ? static_cast<unsigned long>(lut->values.size()) : 0ul; }

// Copies the three primaries; whatever else the record holds stays zero from the initialisation.
// PrimaryColoursToMCGamut does the reverse.
PrimaryColours MCGamutToPrimaryColours(MCGamut gamut)
{
    PrimaryColours p{};
    p.red = gamut.red;
    p.green = gamut.green;
    p.blue = gamut.blue;
    return p;
}

MCGamut PrimaryColoursToMCGamut(PrimaryColours colours)
{
    MCGamut g{};
    g.red = colours.red;
    g.green = colours.green;
    g.blue = colours.blue;
    return g;
}

} // extern "C"
