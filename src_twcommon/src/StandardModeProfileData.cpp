/*
 * Works out a display profile's input data for one colour mode from the mode's settings and the
 * monitor's own colours, and hands it back as XML text. profileDataXml finds the mode, reads the
 * native primaries and white, then lets whiteOf, primariesOf and toneCurveOf resolve each setting.
 * One Monitor object is shared by these steps so that slow answers are kept between them. Failures
 * inside are thrown as error codes, and CreateProfileDataForStandardMode turns them into return
 * values.
 */
#include "twcommon/StandardModeProfileData.h"

#include <map>
#include <string>
#include <vector>

#include "TextResult.h"
#include "dxc/DxCtrl.h"
#include "huecalc/huecalc.h"
#include "tw/ColorModeSettings.h"
#include "tw/ProfileData.h"
#include "twbase/MatrixTmp.h"
#include "twcommon/ColourUtils.h"
#include "twcommon/ProfileErrors.h"

namespace tw {
namespace profile {

namespace {

// Negative, so it can't be mistaken for a position in the name table, which starts at 0.
constexpr int kNoStandard = -1;
// Must differ from kNoStandard: toneCurveOf handles it before a standard number is passed to the
// Colour_ functions.
constexpr int kPaper = -2;
constexpr int32_t kPresetPaper = 34;

// The position in kNames is used as the COLOUR_STD_ number, so the table must keep the order of
// those constants. last is inclusive and cuts off names without meaning for the caller: with
// COLOUR_STD_DCI, "D65" gives kNoStandard. The comparison is exact, including case.
int standardOfName(const std::string& name, int last)
{
    static const char* const kNames[] = {"Adobe RGB", "sRGB", "EBU", "REC709", "REC1886", "REC2020",
                                         "SMPTE-C",   "DCI",  "D50", "D65",    "PQ",      "HLG"};
    // The second bound keeps the search inside the 12 names whatever last is.
    for (int i = 0; i <= last && i < 12; ++i)
        if (name == kNames[i])
            return i;
    return kNoStandard;
}

// For monitors without named modes: 18 gives COLOUR_STD_REC709, a number outside the map gives
// kNoStandard. White and primaries then fall back to the native ones, while toneStandard fails.
int standardOfPreset(int32_t number)
{
    static const std::map<int32_t, int> kPresets = {{32, COLOUR_STD_ADOBE_RGB}, {4, COLOUR_STD_SRGB},
                                                    {19, COLOUR_STD_EBU},       {18, COLOUR_STD_REC709},
                                                    {20, COLOUR_STD_SMPTE_C},   {21, COLOUR_STD_DCI}};
    const auto it = kPresets.find(number);
    return it == kPresets.end() ? kNoStandard : it->second;
}

// What the monitor says, asked once each and only when needed.
class Monitor {
public:
    // A std::string can't be built from a null pointer, so null becomes empty text.
    Monitor(const char* serial, const char* product) : s_(serial ? serial : ""), p_(product ? product : "") {}

    // The answer isn't kept here; profileDataXml asks once and passes the result on.
    PrimaryColours native() const
    {
        PrimaryColours c{};
        if (DxCtrlGetSystemChromaticity(s_.c_str(), p_.c_str(), &c) != 0)
            throw kIccProfFailure;
        return c;
    }
    bool namedModes()
    {
        if (named_ < 0)
            named_ = DxCtrlSupportedMode(s_.c_str(), p_.c_str()) ? 1 : 0;
        return named_ == 1;
    }
    // The preset number of the colour mode at that position; past the list's end is a failure.
    int32_t presetAt(unsigned int position)
    {
        // A flag rather than a test for an empty vector, so that a monitor with no presets isn't
        // enumerated again on each call.
        if (!listed_) {
            DxCtrlPresetMode mode{};
            for (int i = 0; DxCtrlEnumPresetMode(s_.c_str(), p_.c_str(), i, &mode) >= 0; ++i)
                presets_.push_back(mode.number);
            listed_ = true;
        }
        // Also covers an empty list, where position 0 already fails.
        if (position >= presets_.size())
            throw kIccProfFailure;
        return presets_[position];
    }
    int lutSize() const { return DxCtrlGetSelfCalLUTSize(s_.c_str(), p_.c_str()); }

private:
    std::string s_, p_;
    // -1 until asked, then 0 or 1.
    int named_ = -1;
    bool listed_ = false;
    std::vector<int32_t> presets_;
};

// Gives the target white as XYZ at its luminance. A "Temperature" setting is converted to x and y;
// otherwise the white comes from the named standard or from the mode's preset, and from the panel
// when neither is known.
colour whiteOf(const ParameterSetting& ps, Monitor& monitor, unsigned int index, const PrimaryColours& native)
{
    const ParameterSetting::white_point_t& wp = ps.WhitePoint.value;
    colour w{};
    if (wp.Type == "Temperature") {
        colour t{};
        t.colourTemperature = wp.Temperature;
        w = Colour_tmp2xy(t);
    } else {
        const int standard =
            monitor.namedModes() ? standardOfName(wp.Fixed, COLOUR_STD_D65) : standardOfPreset(monitor.presetAt(index));
        w = standard == kNoStandard ? native.white : Colour_getStandardWhitePointValue(standard);
    }
    // Takes over only x and y, so that a luminance or temperature left in w can't reach the
    // result. With x 0.3127, y 0.3290 and Y 100 the conversion gives X about 95.0 and Z about
    // 108.9, which scaleToWhite needs.
    colour white{};
    white.x = w.x;
    white.y = w.y;
    const ParameterSetting::brightness_t& b = ps.Brightness.value;
    white.Y = b.Type == "Candela" ? b.Value : 100.0;
    if (Colour_Yxy2XYZ_UsingOneStruct(&white) != 0)
        throw kIccProfFailure;
    return white;
}

// Only x and y of the results matter, since scaleToWhite works out the rest. The search stops at
// COLOUR_STD_DCI because the names after it carry no primaries: "D65" as a gamut means the native
// ones.
void primariesOf(const ParameterSetting& ps, Monitor& monitor, unsigned int index, const PrimaryColours& native,
                 colour out[3])
{
    const ParameterSetting::gamut_t& gamut = ps.Gamut.value;
    const int standard =
        monitor.namedModes() ? standardOfName(gamut.Fixed, COLOUR_STD_DCI) : standardOfPreset(monitor.presetAt(index));
    if (standard == kNoStandard) {
        out[0] = native.red, out[1] = native.green, out[2] = native.blue;
        return;
    }
    const PrimaryColours s = Colour_getStandardRGBWgamutValue(standard);
    out[0] = s.red, out[1] = s.green, out[2] = s.blue;
    // Clipping 1 keeps the standard's primaries as they are; any other value passes each through
    // Colour_RecalcTargetxy with the native triangle.
    if (gamut.Clipping != 1)
        for (int i = 0; i < 3; ++i)
            out[i] = Colour_RecalcTargetxy(out[i], native.red, native.green, native.blue);
}

// Primaries scaled so that together they give the white.
void scaleToWhite(colour primaries[3], const colour& white)
{
    // One column per primary, with x, y and z = 1 - x - y as rows. Solving p * s = white gives the
    // factor for each column, so the three must not lie on one line. For sRGB primaries and a D65
    // white at Y 100, red gets s of about 64.4 and so Y = 64.4 * 0.33, about 21.3.
    double p[9];
    for (int j = 0; j < 3; ++j) {
        p[0 + j] = primaries[j].x;
        p[3 + j] = primaries[j].y;
        p[6 + j] = 1.0 - primaries[j].x - primaries[j].y;
    }
    const double w[3] = {white.X, white.Y, white.Z};
    double s[3] = {0, 0, 0};
    (~matrixtmp<double>(p, 3, 3) * matrixtmp<double>(w, 3, 1)).copyToArray(s, 3);
    for (int j = 0; j < 3; ++j) {
        colour c{};
        c.X = s[j] * p[0 + j];
        c.Y = s[j] * p[3 + j];
        c.Z = s[j] * p[6 + j];
        c.x = primaries[j].x;
        c.y = primaries[j].y;
        primaries[j] = c;
    }
}

// Unlike white and primaries, a tone curve has no native fallback: an unknown name or preset
// throws. D50 and D65 are in the name table but are white points without a curve, so they are
// refused too.
int toneStandard(const ParameterSetting::gamma_t& gamma, Monitor& monitor, unsigned int index)
{
    if (monitor.namedModes()) {
        if (gamma.Fixed == "Paper")
            return kPaper;
        const int s = standardOfName(gamma.Fixed, COLOUR_STD_HLG);
        if (s == kNoStandard || s == COLOUR_STD_D50 || s == COLOUR_STD_D65)
            throw kIccProfFailure;
        return s;
    }
    const int32_t preset = monitor.presetAt(index);
    // Tested before the map, which doesn't hold this number and would turn it into a failure.
    if (preset == kPresetPaper)
        return kPaper;
    const int s = standardOfPreset(preset);
    if (s == kNoStandard)
        throw kIccProfFailure;
    return s;
}

// "Value" gives a formula with the exponent, "Fixed" a table of a standard or of paper. Another
// Type returns the curve as constructed, without an error.
ProfileData::target_curve toneCurveOf(const ParameterSetting& ps, Monitor& monitor, unsigned int index, bool tenBitLut)
{
    const ParameterSetting::gamma_t& gamma = ps.Gamma.value;
    ProfileData::target_curve curve;
    if (gamma.Type == "Value") {
        curve.Type = "Formula";
        curve.formula_x(gamma.value_x());
        return curve;
    }
    if (gamma.Type != "Fixed")
        return curve;
    curve.Type = "Lut";
    const int standard = toneStandard(gamma, monitor, index);
    std::vector<double> table;
    if (standard == kPaper) {
        // There is no paper table of the self-calibration LUT's size: the 256 entries serve both.
        table.assign(LutVORA_PAPER.begin(), LutVORA_PAPER.end());
    } else if (tenBitLut) {
        const int size = monitor.lutSize();
        // A table needs at least its two ends; this also stops a negative size before the cast
        // makes it huge.
        if (size < 2)
            throw kIccProfFailure;
        table.resize(static_cast<std::size_t>(size));
        if (Colour_getStandardLut(table.data(), size, standard) != 0)
            throw kIccProfFailure;
    } else {
        table.resize(256);
        if (Colour_getStandardLutValue(table.data(), standard) != 0)
            throw kIccProfFailure;
    }
    curve.lut_x(table);
    return curve;
}

std::string profileDataXml(const char* serial, const char* product, const char* settingsXml, unsigned int index,
                           bool tenBitLut)
{
    ColorModeSettings settings;
    settings.parseXMLString(settingsXml ? settingsXml : "");
    const ColorModeSettingsObject* found = nullptr;
    // The first match wins when an index occurs twice, and a mode without an index is passed over.
    // The search comes before the monitor is asked, so an unknown mode is reported without any
    // access to it.
    for (const ColorModeSettingsObject& mode : settings.items.value)
        if (mode.Index.present && mode.Index.value == index) {
            found = &mode;
            break;
        }
    if (!found)
        throw kIccProfColorModeNotFound;
    const ColorModeSettingsObject entry = *found;
    const ParameterSetting ps = entry.ParameterSetting.value;

    Monitor monitor(serial, product);
    const PrimaryColours native = monitor.native();
    ProfileData data;
    // Product RK122, serial 10000001 and a mode named User give "RK122(10000001)_TW_User".
    data.Description = {std::string(product ? product : "") + "(" + (serial ? serial : "") + ")_TW_" + entry.Name.value,
                        true};
    const colour white = whiteOf(ps, monitor, index, native);
    colour primaries[3];
    primariesOf(ps, monitor, index, native, primaries);
    // Needs the XYZ of the white, so whiteOf has to run first.
    scaleToWhite(primaries, white);
    PrimaryColours measured{};
    measured.red = primaries[0];
    measured.green = primaries[1];
    measured.blue = primaries[2];
    measured.white = white;
    data.measuredXYZ_x(measured);

    const ProfileData::target_curve curve = toneCurveOf(ps, monitor, index, tenBitLut);
    // The settings hold one gamma for the mode, so the three channels share the curve.
    data.RedTargetCurve = {curve, true};
    data.GreenTargetCurve = {curve, true};
    data.BlueTargetCurve = {curve, true};
    return data.toXMLString(true, true);
}

} // namespace

// With a null buffer only the needed size, including the final zero, is stored in length and 0 is
// returned. A buffer that is too small gives IccProfErrBadArgument with the needed size in length.
// Each call builds the text anew from the monitor. No exception leaves this function.
int CreateProfileDataForStandardMode(const char* serial, const char* product, const char* colorModeSettingsXml,
                                     unsigned int colorModeIndex, char* buffer, unsigned long* length, bool tenBitLut)
{
    try {
        const std::string text = profileDataXml(serial, product, colorModeSettingsXml, colorModeIndex, tenBitLut);
        if (text.empty())
            return kIccProfFailure;
        return DeliverText(text, buffer, length) == TextResult::Delivered ? 0 : IccProfErrBadArgument;
    } catch (IccProfError e) {
        return e;
    } catch (...) {
        return kIccProfFailure;
    }
}

int CreateProfileDataForCalibrationMode(const char*, const char*, const char*, const char*, char*) { return 0; }

} // namespace profile
} // namespace tw
