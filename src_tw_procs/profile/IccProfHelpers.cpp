/*
 * Converts between profile tags and the colours and tone curves that commands work with. Reading
 * takes the curves first, then IccProf_GetRGBWXYZ undoes the D50 adaptation and scales by
 * luminance to recover the display's own primaries and white. Writing starts from a request
 * stream: writeDescribedProfile reads its fields in order, then stores ready-made bytes or has
 * IccProf_CreateTWProfile build a profile. Library errors on the writing side travel as thrown
 * IccProfError values, which the builder turns into a zero handle and writeDescribedProfile into a
 * result code.
 */
#include "profile/IccProfHelpers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "huecalc/huecalc.h"
#include "profile/ProfileBytes.h"
#include "profile/ProfileFolders.h"
#include "profile/ProfileScreens.h"
#include "twbase/dxerror_exception.h"
#include "vora/ColorManagement.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

namespace {
// Thrown for request data that cannot become a profile.
constexpr IccProfError kUnusableInput = static_cast<IccProfError>(5);

// The D50 white with Y = 1, to which profile colours are adapted.
const double kD50[3] = {0.9642, 1.0, 0.8249};
const double kBradford[9] = {0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};

constexpr uint32_t kParaSignature = 0x70617261; // 'para'
constexpr uint16_t kEnglish = 0x656E, kUS = 0x5553, kJapanese = 0x6A61, kJapan = 0x4A50;

// The 'cprt' text of every profile the system writes.
const char* const kCopyrightNotice = "Copyright Vora. All rights reserved.";

// Longest table a request may describe; the profile format stores at most this many entries.
constexpr int32_t kMaxTableEntries = 65536;

using Matrix = matrixtmp<double>;

// The library calls of one colour channel, so that reading and writing code exists once for all
// three. kChannels fills the members by position; getGamma and getEntries have the same signature,
// so swapping those two would still compile.
struct ChannelCalls {
    IccProfError (*info)(int32_t, int32_t*, uint32_t*);
    IccProfError (*getGamma)(int32_t, double*);
    IccProfError (*getEntries)(int32_t, double*);
    IccProfError (*getParams)(int32_t, uint16_t*, double*);
    IccProfError (*setGamma)(int32_t, double);
    IccProfError (*setEntries)(int32_t, int32_t, const double*);
    IccProfError (*setParam)(int32_t, int32_t, const double*);
    IccProfError (*getXYZ)(int32_t, double*, double*, double*);
    IccProfError (*setXYZ)(int32_t, double, double, double);
};

// Rows are indexed by channel number: 0 red, 1 green, 2 blue. The loops over c in this code rely
// on that order.
const ChannelCalls kChannels[3] = {
    {IccProfGetRedTRCtagInfo, IccProfGetRedTRCtagGamma, IccProfGetRedTRCtagEntries, IccProfGetRedTRCtagParams,
     IccProfSetRedTRCtagGamma, IccProfSetRedTRCtagEntries, IccProfSetRedTRCtagParam, IccProfGetRedXYZtag,
     IccProfSetRedXYZtag},
    {IccProfGetGreenTRCtagInfo, IccProfGetGreenTRCtagGamma, IccProfGetGreenTRCtagEntries, IccProfGetGreenTRCtagParams,
     IccProfSetGreenTRCtagGamma, IccProfSetGreenTRCtagEntries, IccProfSetGreenTRCtagParam, IccProfGetGreenXYZtag,
     IccProfSetGreenXYZtag},
    {IccProfGetBlueTRCtagInfo, IccProfGetBlueTRCtagGamma, IccProfGetBlueTRCtagEntries, IccProfGetBlueTRCtagParams,
     IccProfSetBlueTRCtagGamma, IccProfSetBlueTRCtagEntries, IccProfSetBlueTRCtagParam, IccProfGetBlueXYZtag,
     IccProfSetBlueXYZtag},
};

// Writers take every channel other than red and green as blue.
const ChannelCalls& writerOf(ColourName channel)
{
    return kChannels[channel == ColourNameRed ? 0 : channel == ColourNameGreen ? 1 : 2];
}

// The matrix is laid out row by row, so row 2, column 1 is v[7].
double element(const Matrix& m, int i, int j)
{
    double v[9] = {};
    m.copyToArray(v, 9);
    return v[i * 3 + j];
}

Matrix column(double a, double b, double c)
{
    const double v[3] = {a, b, c};
    return Matrix(v, 3, 1);
}

void columnValues(const Matrix& m, double out[3]) { m.copyToArray(out, 3); }

// Bradford adaptation from the white W to D50: B^-1 diag(r) B, r = (B D50) / (B W).
Matrix bradfordTo50(double X, double Y, double Z)
{
    const Matrix b(kBradford, 3, 3);
    double d[3], w[3];
    columnValues(b * column(kD50[0], kD50[1], kD50[2]), d);
    columnValues(b * column(X, Y, Z), w);
    double diag[9] = {0};
    // Index i * 4 hits the diagonal: 0, 4 and 8. A white equal to D50 gives three ratios of 1, and
    // the result is then the identity.
    for (int i = 0; i < 3; ++i)
        diag[i * 4] = d[i] / w[i];
    return ~b * Matrix(diag, 3, 3) * b;
}

colour xyzColour(double X, double Y, double Z)
{
    colour c;
    std::memset(&c, 0, sizeof c);
    c.X = X;
    c.Y = Y;
    c.Z = Z;
    Colour_XYZ2xy(&c);
    return c;
}

// Interpolates linearly up to 1024 entries. The size must divide 1024, which the power-of-two
// check in IccProf_GetTRC ensures. With 64 entries s is 16, so out[0] is e[0] and out[8] lies
// halfway to e[1]. The last entry has no successor and runs towards 1.0 instead.
std::vector<double> spreadTo1024(const std::vector<double>& e)
{
    const int count = static_cast<int>(e.size());
    const int s = 1024 / count;
    std::vector<double> out(1024);
    for (int j = 0; j < count; ++j) {
        const int q = j * s;
        const double next = j == count - 1 ? 1.0 : e[j + 1];
        for (int p = q; p < q + s; ++p)
            out[p] = e[j] + (next - e[j]) * (p - q) / s;
    }
    return out;
}

std::vector<double> thinTo1024(const std::vector<double>& e)
{
    const size_t step = e.size() / 1024;
    std::vector<double> out(1024);
    for (size_t j = 0; j < 1023; ++j)
        out[j] = e[j * step];
    // The end of the curve is kept exactly: for 2048 entries the step is 2 and plain stepping
    // would stop at e[2046], but e[2047] is the last value.
    out[1023] = e.back();
    return out;
}

int32_t readTargets(int32_t handle, double* luminance, PrimaryColours* colours, IccProfTRC* red, IccProfTRC* green,
                    IccProfTRC* blue, bool withBlack)
{
    IccProfTRC* curves[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        const int32_t r = IccProf_GetTRC(handle, c, curves[c]);
        if (r != 0)
            return r;
    }
    // A curve's output at input 0 is the light its channel still gives when off. A pure gamma
    // curve yields 0 here; a type 2 curve with b = 0 and c = 0.001 yields 0.001. Without withBlack
    // the factors stay 0 and the primaries come out unmixed. The curves must therefore be read
    // before the colours.
    double k[3] = {0, 0, 0};
    if (withBlack)
        for (int c = 0; c < 3; ++c)
            k[c] = GetIccProfTRCOutputTone(*curves[c], 0.0);
    return IccProf_GetRGBWXYZ(handle, &colours->red, &colours->green, &colours->blue, &colours->white, luminance, k[0],
                              k[1], k[2]);
}

colour readXYZ(vora::FlexByteArray& request)
{
    colour c;
    std::memset(&c, 0, sizeof c);
    c.X = request.readDouble();
    c.Y = request.readDouble();
    c.Z = request.readDouble();
    return c;
}

IccProfTRC readIccProfTRC(vora::FlexByteArray& request, double whiteLuminance, double blackLuminance,
                          bool reflectBlackLevels, ProfileTRCType type);

} // namespace

// Throws the bare enum value, which is not a std::exception, so a caller needs a separate catch
// for IccProfError.
void throw_proferror(IccProfError result)
{
    if (result != IccProfErrNone)
        throw result;
}

double GetIccProfTRCOutputTone(IccProfTRC curve, double x)
{
    if (curve.kind == IccProfTRCGamma)
        return std::pow(x, curve.gamma);
    if (curve.kind == IccProfTRCTable) {
        if (curve.table.empty())
            return 0.0;
        const double n = static_cast<double>(curve.table.size());
        // Picks the nearest entry, without interpolation: the added half makes the later
        // truncation round. With 256 entries, x = 0.5 gives 128 and x = 1 gives 255.5, which the
        // clamp brings back to the last index, 255.
        const double at = std::clamp((n - 1) * x + 0.5, 0.0, n - 1);
        return curve.table[static_cast<size_t>(at)];
    }
    const double* p = curve.parameters;
    const double g = p[0], a = p[1], b = p[2], c = p[3], d = p[4], e = p[5], f = p[6];
    // Types 0 to 3 have their own formula; a higher number is evaluated as type 4.
    switch (curve.parametricType) {
    case 0: return std::pow(x, g);
    // -b / a is where a * x + b crosses zero. For a positive a the test keeps a negative base, and
    // so a NaN, out of pow.
    case 1: return x >= -b / a ? std::pow(a * x + b, g) : 0.0;
    case 2: return x >= -b / a ? std::pow(a * x + b, g) + c : c;
    case 3: return x >= d ? std::pow(a * x + b, g) : c * x;
    default: return x >= d ? std::pow(a * x + b, g) + e : c * x + f;
    }
}

// Tries three forms in turn: parametric, single gamma, then table. The result is built in a local
// curve and copied to out only on success, so a return of 1 leaves the caller's curve untouched.
int32_t IccProf_GetTRC(int32_t handle, ColourName channel, IccProfTRC* out)
{
    if (channel < 0 || channel > 2 || !out)
        return 1;
    const ChannelCalls& calls = kChannels[channel];
    int32_t count = 0;
    uint32_t type = 0;
    if (calls.info(handle, &count, &type) != IccProfErrNone)
        return 1;
    IccProfTRC curve;
    if (type == kParaSignature) {
        // The count later indexes values, which has room for seven.
        if (count > 7)
            return 1;
        uint16_t function = 0;
        double values[7] = {0, 0, 0, 0, 0, 0, 0};
        if (calls.getParams(handle, &function, values) != IccProfErrNone)
            return 1;
        curve.kind = IccProfTRCParametric;
        curve.parametricType = function;
        for (int i = 0; i < count; ++i)
            curve.parameters[i] = values[i];
        *out = curve;
        return 0;
    }
    double gamma = 0.0;
    // This call is also the test for a single gamma: its failure is not an error but sends the
    // curve on to the table checks.
    if (calls.getGamma(handle, &gamma) == IccProfErrNone) {
        curve.kind = IccProfTRCGamma;
        curve.gamma = gamma;
        *out = curve;
        return 0;
    }
    // Only powers of two from 64 up pass, such as 128 or 4096, because the resampling below needs
    // sizes that divide 1024 or are multiples of it.
    if (count < 64 || (count & (count - 1)) != 0)
        return 1;
    std::vector<double> entries(static_cast<size_t>(count));
    if (calls.getEntries(handle, entries.data()) != IccProfErrNone)
        return 1;
    const double maximum = std::max(0.0, *std::max_element(entries.begin(), entries.end()));
    const double minimum = std::min(1.0, *std::min_element(entries.begin(), entries.end()));
    // The first entry must be the smallest and the last the largest, and an all-zero table is
    // refused. Entries in between are not checked for a steady rise.
    if (maximum == 0.0 || entries.front() != minimum || entries.back() != maximum)
        return 1;
    curve.kind = IccProfTRCTable;
    // A table leaves here with either 256 or 1024 entries; other sizes are resampled to 1024.
    if (count == 256 || count == 1024)
        curve.table = std::move(entries);
    else if (count < 1024)
        curve.table = spreadTo1024(entries);
    else
        curve.table = thinTo1024(entries);
    *out = std::move(curve);
    return 0;
}

colour IccProf_CalcRGBSrcXYZ(ColourName channel, colour red, colour green, colour blue, matrixtmp<double> chad,
                             double luminance, double blackRed, double blackGreen, double blackBlue)
{
    // The stored colorants are adapted to D50; the inverse matrix takes them back to the display's
    // own white.
    const Matrix back = ~chad;
    double s[3][3];
    columnValues(back * column(red.X, red.Y, red.Z), s[0]);
    columnValues(back * column(green.X, green.Y, green.Z), s[1]);
    columnValues(back * column(blue.X, blue.Y, blue.Z), s[2]);
    // The chosen channel counts fully and the other two with their black level. For green and a
    // level of 0.001 the weights are 0.001, 1 and 0.001, which is what a meter would see with only
    // green lit.
    double w[3] = {blackRed, blackGreen, blackBlue};
    if (channel == ColourNameRed)
        w[0] = 1.0;
    else if (channel == ColourNameGreen)
        w[1] = 1.0;
    else
        w[2] = 1.0;
    double sum[3];
    for (int i = 0; i < 3; ++i)
        sum[i] = (w[0] * s[0][i] + w[1] * s[1][i] + w[2] * s[2][i]) * luminance;
    return xyzColour(sum[0], sum[1], sum[2]);
}

// Any of the colour outputs and luminance may be null and is then skipped. A failure can come
// after some outputs have been written, so the caller must not use them unless 0 is returned.
int32_t IccProf_GetRGBWXYZ(int32_t handle, colour* red, colour* green, colour* blue, colour* white, double* luminance,
                           double blackRed, double blackGreen, double blackBlue)
{
    double m[9];
    const bool hasChad = IccProfGetCHADtag(handle, m) == IccProfErrNone;
    double wX = 0, wY = 0, wZ = 0;
    Matrix adaptation(3, 3);
    // The adaptation comes from the stored matrix if there is one, else from the white point, else
    // it is the identity, which leaves the colorants as they are.
    if (hasChad) {
        adaptation = Matrix(m, 3, 3);
    } else if (IccProfGetWTPTtag(handle, &wX, &wY, &wZ) == IccProfErrNone) {
        adaptation = bradfordTo50(wX, wY, wZ);
    } else {
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        adaptation = Matrix(identity, 3, 3);
    }
    // Without a luminance tag the caller is told 0 while the colours are scaled by 1, so they stay
    // relative instead of collapsing to black.
    double lumi = 0.0, scale = 1.0;
    if (IccProfGetLUMItag(handle, nullptr, &lumi, nullptr) == IccProfErrNone)
        scale = lumi;
    else
        lumi = 0.0;
    if (luminance)
        *luminance = lumi;

    colour colorants[3];
    std::memset(colorants, 0, sizeof colorants);
    for (int c = 0; c < 3; ++c) {
        const IccProfError r = kChannels[c].getXYZ(handle, &colorants[c].X, &colorants[c].Y, &colorants[c].Z);
        if (r != IccProfErrNone)
            return r;
    }
    colour* outputs[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c)
        if (outputs[c])
            *outputs[c] = IccProf_CalcRGBSrcXYZ(c, colorants[0], colorants[1], colorants[2], adaptation, scale,
                                                blackRed, blackGreen, blackBlue);
    if (white) {
        const IccProfError r = IccProfGetWTPTtag(handle, &wX, &wY, &wZ);
        if (r != IccProfErrNone)
            return r;
        double v[3] = {wX, wY, wZ};
        // With a stored adaptation matrix the white point is itself adapted and has to be taken
        // back; without one it is used as the display's white directly.
        if (hasChad)
            columnValues(~adaptation * column(wX, wY, wZ), v);
        *white = xyzColour(scale * v[0], scale * v[1], scale * v[2]);
    }
    return 0;
}

int32_t IccProf_GetCalibrationTarget(int32_t handle, double* luminance, PrimaryColours* colours, IccProfTRC* red,
                                     IccProfTRC* green, IccProfTRC* blue)
{
    return readTargets(handle, luminance, colours, red, green, blue, true);
}

int32_t IccProf_GetValidationTarget(int32_t handle, double* luminance, PrimaryColours* colours, IccProfTRC* red,
                                    IccProfTRC* green, IccProfTRC* blue)
{
    return readTargets(handle, luminance, colours, red, green, blue, false);
}

int32_t IccProf_SetTRC(int32_t handle, ColourName channel, const IccProfTRC& curve)
{
    // Unlike IccProf_GetTRC, which refuses a channel outside 0 to 2, this accepts any number.
    const ChannelCalls& calls = writerOf(channel);
    if (curve.kind == IccProfTRCGamma)
        return calls.setGamma(handle, curve.gamma);
    if (curve.kind == IccProfTRCTable) {
        const std::vector<double> entries = curve.table;
        return calls.setEntries(handle, static_cast<int32_t>(entries.size()), entries.data());
    }
    // Always written as function type 2 with g, a, b, c.
    const double params[4] = {curve.parameters[0], curve.parameters[1], curve.parameters[2], curve.parameters[3]};
    return calls.setParam(handle, 2, params);
}

// Leaves by exception at the first failure, with the earlier channels already set, so the caller
// should drop the profile then. The only value returned is 0.
int32_t IccProf_SetTRC_RGB(int32_t handle, const IccProfTRC& red, const IccProfTRC& green, const IccProfTRC& blue)
{
    throw_proferror(static_cast<IccProfError>(IccProf_SetTRC(handle, ColourNameRed, red)));
    throw_proferror(static_cast<IccProfError>(IccProf_SetTRC(handle, ColourNameGreen, green)));
    throw_proferror(static_cast<IccProfError>(IccProf_SetTRC(handle, ColourNameBlue, blue)));
    return 0;
}

// Returns an open handle that the caller must save and close, or 0 after any failure, in which
// case the half-built profile has been closed here. The colours are absolute XYZ values, and
// white.Y becomes the luminance of the profile.
int32_t IccProf_CreateTWProfile(colour red, colour green, colour blue, colour white, colour black,
                                const IccProfTRC& redCurve, const IccProfTRC& greenCurve, const IccProfTRC& blueCurve,
                                const char* description, const IccProfCreateOptionType& option)
{
    int32_t handle = 0;
    try {
        throw_proferror(IccProfCreate(&handle));
        throw_proferror(IccProfSetCMMType(handle, IccProfStrToSig("appl")));
        throw_proferror(IccProfSetPlatform(handle, IccProfStrToSig("APPL")));
        throw_proferror(IccProfSetProfClass(handle, IccProfStrToSig("mntr")));
        throw_proferror(IccProfSetColorSpace(handle, IccProfStrToSig("RGB ")));
        throw_proferror(IccProfSetPCS(handle, IccProfStrToSig("XYZ ")));
        throw_proferror(IccProfSetCurrentDateTime(handle));
        throw_proferror(IccProfSetFlags(handle, 0, 0));
        const uint32_t vora = IccProfStrToSig("Vora");
        throw_proferror(IccProfSetManufacturer(handle, vora));
        throw_proferror(IccProfSetModel(handle, 0));
        throw_proferror(IccProfSetAttributes(handle, 0, 0, 0, 0));
        throw_proferror(IccProfSetRenderingIntent(handle, 0));
        throw_proferror(IccProfSetCreator(handle, vora));

        if (option.version == kIccProfVersion2) {
            throw_proferror(IccProfSetVersion(handle, 2.2));
            throw_proferror(IccProfV2SetDESCtag(handle, description));
            throw_proferror(IccProfV2SetCPRTtag(handle, kCopyrightNotice));
        } else {
            throw_proferror(IccProfSetVersion(handle, 4.2));
            throw_proferror(IccProfV4SetDESCtag(handle, kEnglish, kUS, description));
            throw_proferror(IccProfV4SetDESCtag(handle, kJapanese, kJapan, description));
            throw_proferror(IccProfV4SetCPRTtag(handle, kEnglish, kUS, kCopyrightNotice));
        }
        throw_proferror(IccProfSetDSCMtag(handle, kEnglish, kUS, description));
        throw_proferror(IccProfSetDSCMtag(handle, kJapanese, kJapan, description));

        double chad[9];
        // The matrix and the D50 white point belong together: the tag holds the adapted white, and
        // the matrix is what lets IccProf_GetRGBWXYZ find the measured one again. Changing one
        // without the other would shift the colours read back.
        throw_proferror(IccProfGetChromaticAdaptationTransformsByBradford(white.X, white.Y, white.Z, chad));
        throw_proferror(IccProfSetCHADtag(handle, chad));
        throw_proferror(IccProfSetWTPTtag(handle, kD50[0], kD50[1], kD50[2]));
        throw_proferror(IccProfSetLUMItag(handle, 0, white.Y, 0));

        double k = option.reflectBlackLevels ? black.Y / white.Y : 0.0;
        // Written as a negation so that a NaN, as from 0 / 0, also becomes 0.
        if (!(k > 0.0))
            k = 0.0;

        // Colorants that add up to the white, with the black level of the other two channels folded in.
        const double p[9] = {red.X, green.X, blue.X, red.Y, green.Y, blue.Y, red.Z, green.Z, blue.Z};
        const Matrix primaries(p, 3, 3);
        double s[3];
        // Finds how strongly each primary must shine for the three to add up to (1 + 2k) times the
        // white. The excess is the black light counted twice over: each primary, measured alone,
        // also contains k of the other two.
        columnValues(~primaries * column((1 + 2 * k) * white.X, (1 + 2 * k) * white.Y, (1 + 2 * k) * white.Z), s);
        double d[9];
        // Scales column j, one primary, by its strength s[j].
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                d[i * 3 + j] = p[i * 3 + j] * s[j];
        // Each measured primary is its own colorant plus k times the other two, so multiplying by
        // the inverse separates them. The rows of kk sum to 1 + 2k, for instance 1.002 at k =
        // 0.001, which cancels the factor used above and leaves colorants that add up to exactly
        // the white.
        const double kk[9] = {1, k, k, k, 1, k, k, k, 1};
        const Matrix colorants = Matrix(d, 3, 3) * ~Matrix(kk, 3, 3);

        for (int c = 0; c < 3; ++c) {
            double X = 0, Y = 0, Z = 0;
            const IccProfError r = IccProfMeasuredXYZToAdaptedXYZByBradford(
                element(colorants, 0, c), element(colorants, 1, c), element(colorants, 2, c), 0, 0, 0, white.X, white.Y,
                white.Z, &X, &Y, &Z);
            // Negative components are stored as zero. The result r is checked only after this, but
            // still before anything is written to the profile.
            X = std::max(X, 0.0);
            Y = std::max(Y, 0.0);
            Z = std::max(Z, 0.0);
            throw_proferror(r);
            throw_proferror(kChannels[c].setXYZ(handle, X, Y, Z));
        }
        IccProf_SetTRC_RGB(handle, redCurve, greenCurve, blueCurve);
        throw_proferror(IccProfSetVCGTTagLiner(handle));
        return handle;
    } catch (IccProfError) {
        IccProfClose(handle);
        return 0;
    } catch (const std::exception&) {
        // Primaries without an inverse (or no memory for the arithmetic) give no profile either;
        // nothing of the kind may leave a command's thread.
        IccProfClose(handle);
        return 0;
    }
}

// The order of the reads is the request format. create3DLut has to be consumed even where it has
// no effect, or the fields after it would be read from the wrong place.
IccProfCreateOptionType IccProf_ParseProfCreateOption(vora::FlexByteArray& request)
{
    IccProfCreateOptionType option;
    option.version = static_cast<uint32_t>(request.readInt());
    option.reflectBlackLevels = request.readInt() != 0;
    option.create3DLut = request.readInt() != 0;
    return option;
}

IccProfTRC getIccProfTRC(vora::FlexByteArray& request, double whiteLuminance, double blackLuminance,
                         bool reflectBlackLevels, ProfileTRCType type)
{
    // Callers handle IccProfError only: a table that cannot be held is unusable input like any other.
    try {
        return readIccProfTRC(request, whiteLuminance, blackLuminance, reflectBlackLevels, type);
    } catch (const std::exception&) {
        throw kUnusableInput;
    }
}

namespace {

IccProfTRC readIccProfTRC(vora::FlexByteArray& request, double whiteLuminance, double blackLuminance,
                          bool reflectBlackLevels, ProfileTRCType type)
{
    // type picks the shape of the curve: 1 a table, 0 a single gamma, anything else parametric.
    // form picks its source: 0 a gamma value in the request; for a table also 1 for explicit
    // entries and any other number for computed lightness steps.
    const int32_t form = request.readInt();
    const int32_t count = request.readInt();
    const double k = reflectBlackLevels ? blackLuminance / whiteLuminance : 0.0;
    IccProfTRC curve;
    if (type == 1) {
        // A table needs two entries at least, and no more than the format can hold.
        if (count < 2 || count > kMaxTableEntries)
            throw kUnusableInput;
        // The gamma precedes the entries only in form 0; reading it in another form would eat into
        // the next field.
        const double gamma = form == 0 ? request.readDouble() : 0.0;
        curve.kind = IccProfTRCTable;
        curve.table.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            double value;
            // With three entries and a gamma of 2 the values are 0, 0.25 and 1. At least two
            // entries are needed here, as count - 1 is the divisor.
            if (form == 0)
                value = std::pow(static_cast<double>(i) / (count - 1), gamma);
            else if (form == 1)
                value = request.readDouble();
            else
                value = getLStarGrayLevel(whiteLuminance, blackLuminance, i, count);
            // Squeezes the range 0 to 1 into k to 1: at k = 0.001 an entry of 0 becomes 0.001 and
            // an entry of 1 stays 1.
            curve.table[static_cast<size_t>(i)] = value * (1 - k) + k;
        }
    } else if (type == 0) {
        if (form == 0)
            curve.gamma = request.readDouble();
    } else if (form == 0) {
        curve.kind = IccProfTRCParametric;
        curve.parametricType = 2;
        curve.parameters[0] = request.readDouble();
        curve.parameters[1] = 1 - k;
        curve.parameters[2] = 0;
        curve.parameters[3] = k;
    }
    return curve;
}

} // namespace

// Gives the relative output of one grey step when lightness, not luminance, rises evenly from
// black to white. The two luminances must differ, because their difference is the divisor at the
// end.
double getLStarGrayLevel(double whiteLuminance, double blackLuminance, int step, int count)
{
    // The ends are returned exactly, free of rounding. This test also comes before the divisions
    // by count - 1, so a count of 1 never reaches them.
    if (step == 0)
        return 0.0;
    if (step == count - 1)
        return 1.0;
    const colour reference = xyzColour(kD50[0] * whiteLuminance, kD50[1] * whiteLuminance, kD50[2] * whiteLuminance);
    colour w = reference;
    colour b = xyzColour(kD50[0] * blackLuminance, kD50[1] * blackLuminance, kD50[2] * blackLuminance);
    Colour_XYZ2Lab(&w, reference);
    Colour_XYZ2Lab(&b, reference);
    const double L = (w.L * step + (count - 1 - step) * b.L) / (count - 1);
    // Inverts the lightness formula, with its straight part below the limit 903.3 * 0.008856 =
    // 7.9996248. For white 100, black 0 and the middle of three steps, L is 50, Y is 100 * (66 /
    // 116)^3, about 18.42, and the result about 0.184.
    const double Y = L > 7.9996248 ? whiteLuminance * std::pow((L + 16) / 116, 3) : whiteLuminance * L / 903.3;
    return (Y - blackLuminance) / (whiteLuminance - blackLuminance);
}

// Tests whether the path can be opened for reading: an unreadable file counts as absent, and a
// readable directory counts as present.
bool isFileExist(std::string path)
{
    // Non-blocking, so a named pipe of that name cannot hold the caller.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

namespace {

// privateTarget: write there instead of the request's name in the user's folder, and apply nothing.
int32_t writeDescribedProfile(vora::FlexByteArray& request, const std::string* privateTarget, std::string& path,
                              bool& existed)
{
    try {
        const bool withBytes = request.readInt() != 0;
        std::vector<unsigned char> bytes;
        IccProfCreateOptionType option;
        IccProfTRC curves[3];
        colour xyz[5];
        std::string description;
        if (withBytes) {
            const int32_t n = request.readInt();
            // The length is compared with what is left in the request before the buffer is sized,
            // so a false length cannot cause a huge allocation.
            if (n <= 0 || static_cast<unsigned long>(n) > request.bytesAvailable())
                return static_cast<int32_t>(vora::kErrorGeneral);
            bytes.resize(static_cast<size_t>(n));
            request.readBytes(bytes.data(), static_cast<unsigned>(n));
        } else {
            option = IccProf_ParseProfCreateOption(request);
            const ProfileTRCType type = request.readInt();
            // The order is red, green, blue, white, black. The curves that follow need the
            // luminances of the last two, so the colours have to be read first.
            for (colour& c : xyz)
                c = readXYZ(request);
            for (IccProfTRC& curve : curves)
                curve = getIccProfTRC(request, xyz[3].Y, xyz[4].Y, option.reflectBlackLevels, type);
            description = request.readString();
        }
        // Written only into the user's profile folder, under a plain file name.
        const std::string named = request.readString();
        const std::string target = privateTarget ? *privateTarget : ProfileFolders::writablePath(named);
        // Must be found out before the write, after which the file would exist in any case. The
        // caller receives this flag even when a later step fails.
        existed = !target.empty() && !request.shortRead() && isFileExist(target);
        const std::string serial = request.readString();
        const std::string screen = request.readString();
        // The field is read before privateTarget is tested, so it is consumed either way.
        const bool apply = request.readInt() != 0 && !privateTarget;
        // A truncated request writes no profile.
        if (request.shortRead())
            return static_cast<int32_t>(vora::kErrorInvalidArgument);
        if (target.empty())
            return static_cast<int32_t>(vora::kErrorGeneral);
        // Only a real profile is written, and so only a real profile is assigned to a display.
        if (withBytes && !ProfileBytes::isProfile(bytes.data(), bytes.size()))
            return static_cast<int32_t>(vora::kErrorGeneral);
        std::string deviceId;
        ProfileScreens::deviceIdOf(screen, deviceId);

        if (withBytes) {
            if (!ProfileFolders::writeAtomically(target, bytes.data(), bytes.size()))
                return static_cast<int32_t>(vora::kErrorGeneral);
        } else {
            const int32_t handle = IccProf_CreateTWProfile(xyz[0], xyz[1], xyz[2], xyz[3], xyz[4], curves[0], curves[1],
                                                           curves[2], description.c_str(), option);
            const IccProfError saved = IccProfSave(handle, target.c_str());
            IccProfClose(handle);
            if (saved != IccProfErrNone)
                return static_cast<int32_t>(vora::kErrorGeneral);
        }
        // The helper is tried first and the direct call only if it fails. When both fail the
        // profile file stays on disk, but path is left unset and an error is returned.
        if (apply && !ProfileScreens::applyThroughHelper(serial, "", target) &&
            vora::CMMApplyProfile(deviceId, target.c_str()) != vora::kErrorSuccess)
            return static_cast<int32_t>(vora::kErrorGeneral);
        path = target;
        return 0;
    } catch (const dxerror_exception& e) {
        return static_cast<int32_t>(e.code);
    } catch (IccProfError) {
        return static_cast<int32_t>(vora::kErrorGeneral);
    } catch (const std::exception&) {
        return static_cast<int32_t>(vora::kErrorGeneral);
    }
}

} // namespace

int32_t IccProf_WriteTWProfileFromFlexByteArray(vora::FlexByteArray& request, std::string& path, bool& existed)
{
    return writeDescribedProfile(request, nullptr, path, existed);
}

int32_t IccProf_WriteTWProfileFromFlexByteArrayTo(vora::FlexByteArray& request, const std::string& target)
{
    std::string path;
    bool existed = false;
    // The request has the same layout as for the other entry point, but its file name and apply
    // flag have no effect here.
    return writeDescribedProfile(request, &target, path, existed);
}
