/*
 * Writes the contents of a display profile into an open ProfileKit handle. IccProf_CreateTWProfile
 * goes through header, texts, white, colorants and tone curves in turn and passes the ProfileKit
 * results through throw_proferror, so that the first failure ends in one place that closes the
 * handle. Saving the finished profile and closing it are left to the caller. The colorant
 * arithmetic and the curve writing are callable alone, for a check before creation or to write
 * curves again later.
 */
#include "twcommon/ProfileTags.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <exception>

#include "LanguageCodes.h"
#include "twbase/MatrixTmp.h"
#include "twbase/twerror_exception.h"
#include "twcommon/ProfileErrors.h"

namespace tw {

namespace {

using profile::kEnglish;
using profile::kJapan;
using profile::kJapanese;
using profile::kUS;

const char* const kDefaultNotice = "Copyright (c) {year} Vora. All rights reserved.";
const char* const kYearToken = "{year}";

int currentLocalYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return 1970;
    // tm_year counts from 1900: 125 gives 2025.
    return local.tm_year + 1900;
}

struct ChannelCalls {
    IccProfError (*gamma)(int32_t, double);
    IccProfError (*entries)(int32_t, int32_t, const double*);
    IccProfError (*param)(int32_t, int32_t, const double*);
    IccProfError (*xyz)(int32_t, double, double, double);
};

// The rows stay in the order red, green, blue: IccProf_CreateTWProfile uses the row number as the
// colorant's column too.
const ChannelCalls kChannels[3] = {
    {IccProfSetRedTRCtagGamma, IccProfSetRedTRCtagEntries, IccProfSetRedTRCtagParam, IccProfSetRedXYZtag},
    {IccProfSetGreenTRCtagGamma, IccProfSetGreenTRCtagEntries, IccProfSetGreenTRCtagParam, IccProfSetGreenXYZtag},
    {IccProfSetBlueTRCtagGamma, IccProfSetBlueTRCtagEntries, IccProfSetBlueTRCtagParam, IccProfSetBlueXYZtag},
};

const ChannelCalls& channelCalls(ColourName channel)
{
    if (channel == ColourNameRed)
        return kChannels[0];
    if (channel == ColourNameGreen)
        return kChannels[1];
    return kChannels[2];
}

void writeHeader(int32_t handle)
{
    throw_proferror(IccProfSetCMMType(handle, IccProfStrToSig("appl")));
    throw_proferror(IccProfSetPlatform(handle, IccProfStrToSig("APPL")));
    throw_proferror(IccProfSetProfClass(handle, IccProfStrToSig("mntr")));
    throw_proferror(IccProfSetColorSpace(handle, IccProfStrToSig("RGB ")));
    throw_proferror(IccProfSetPCS(handle, IccProfStrToSig("XYZ ")));
    throw_proferror(IccProfSetCurrentDateTime(handle));
    throw_proferror(IccProfSetFlags(handle, 0, 0));
    throw_proferror(IccProfSetManufacturer(handle, IccProfStrToSig("Vora")));
    throw_proferror(IccProfSetModel(handle, 0));
    throw_proferror(IccProfSetAttributes(handle, 0, 0, 0, 0));
    throw_proferror(IccProfSetRenderingIntent(handle, 0));
    throw_proferror(IccProfSetCreator(handle, IccProfStrToSig("Vora")));
}

void writeTexts(int32_t handle, const char* description, uint32_t version)
{
    const std::string notice = ProfileNoticeText(currentLocalYear());
    // Version 2.2 holds one description without a language; every other value takes the 4.2
    // branch, which stores it per language. The dscm texts below are written for both.
    if (version == kIccProfVersion22) {
        throw_proferror(IccProfSetVersion(handle, 2.2));
        throw_proferror(IccProfV2SetDESCtag(handle, description));
        throw_proferror(IccProfV2SetCPRTtag(handle, notice.c_str()));
    } else {
        throw_proferror(IccProfSetVersion(handle, 4.2));
        throw_proferror(IccProfV4SetDESCtag(handle, kEnglish, kUS, description));
        throw_proferror(IccProfV4SetDESCtag(handle, kJapanese, kJapan, description));
        throw_proferror(IccProfV4SetCPRTtag(handle, kEnglish, kUS, notice.c_str()));
    }
    throw_proferror(IccProfSetDSCMtag(handle, kEnglish, kUS, description));
    throw_proferror(IccProfSetDSCMtag(handle, kJapanese, kJapan, description));
}

} // namespace

void throw_proferror(IccProfError code)
{
    if (code != IccProfErrNone)
        throw code;
}

std::string ProfileNoticeText(int year)
{
    const char* configured = std::getenv("TWQZ_PROFILE_NOTICE");
    std::string text = configured && *configured ? configured : kDefaultNotice;
    const std::size_t at = text.find(kYearToken);
    if (at != std::string::npos)
        text.replace(at, std::char_traits<char>::length(kYearToken), std::to_string(year));
    return text;
}

void IccProf_CalcColorants(const colour& red, const colour& green, const colour& blue, const colour& white, double k,
                           double out[9])
{
    const double m[9] = {red.X, green.X, blue.X, red.Y, green.Y, blue.Y, red.Z, green.Z, blue.Z};
    // The factor 1 + 2k is the row sum of kk, which the multiplication by its inverse takes out
    // again, so the three columns of out add up to the white itself. With k = 0.01 the scales s
    // aim at 1.02 times the white and the inverse brings the sum back to 1.00.
    const double w[3] = {(1 + 2 * k) * white.X, (1 + 2 * k) * white.Y, (1 + 2 * k) * white.Z};
    // Each primary is taken as measured with the other two channels at level k: out times kk gives
    // the scaled measured colours back. At k = 0 kk is the identity; at k = 1 it has no inverse
    // and the function throws.
    const double kk[9] = {1, k, k, k, 1, k, k, k, 1};
    try {
        const matrixtmp<double> M(m, 3, 3);
        double s[3] = {0, 0, 0};
        (~M * matrixtmp<double>(w, 3, 1)).copyToArray(s, 3);
        double m2[9];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m2[i * 3 + j] = m[i * 3 + j] * s[j];
        (matrixtmp<double>(m2, 3, 3) * ~matrixtmp<double>(kk, 3, 3)).copyToArray(out, 9);
    } catch (const twerror_exception&) {
        throw kIccProfUnusableInput;
    }
}

int IccProf_SetTRC(int handle, ColourName channel, const IccProfTRC& trc)
{
    const ChannelCalls& calls = channelCalls(channel);
    if (trc.curveKind == IccProfTRCKindGamma)
        return calls.gamma(handle, trc.gamma);
    // A long table has 1024 entries, a short one 256; a kind other than gamma and table is written
    // as parametric.
    if (trc.curveKind == IccProfTRCKindTable)
        return calls.entries(handle, trc.longTable ? 1024 : 256, trc.table);
    const double params[4] = {trc.paramG, trc.paramA, trc.paramB, trc.paramC};
    return calls.param(handle, 2, params);
}

int IccProf_SetTRC_RGB(int handle, const IccProfTRC& r, const IccProfTRC& g, const IccProfTRC& b)
{
    throw_proferror(static_cast<IccProfError>(IccProf_SetTRC(handle, ColourNameRed, r)));
    throw_proferror(static_cast<IccProfError>(IccProf_SetTRC(handle, ColourNameGreen, g)));
    throw_proferror(static_cast<IccProfError>(IccProf_SetTRC(handle, ColourNameBlue, b)));
    return 0;
}

int IccProf_CreateTWProfile(colour red, colour green, colour blue, colour white, colour black, const IccProfTRC& r,
                            const IccProfTRC& g, const IccProfTRC& b, const char* description,
                            const IccProfCreateOptionType& options)
{
    int32_t handle = 0;
    try {
        throw_proferror(IccProfCreate(&handle));
        writeHeader(handle);
        writeTexts(handle, description, options.version);

        double chad[9];
        throw_proferror(IccProfGetChromaticAdaptationTransformsByBradford(white.X, white.Y, white.Z, chad));
        throw_proferror(IccProfSetCHADtag(handle, chad));
        // The white point is the fixed D50, because the colorants below are adapted from the
        // measured white to it; the chad tag keeps that adaptation.
        throw_proferror(IccProfSetWTPTtag(handle, 0.9642, 1.0, 0.8249));
        if (options.createLuminanceTag)
            throw_proferror(IccProfSetLUMItag(handle, 0.0, white.Y, 0.0));

        double k = options.reflectBlackLevels ? black.Y / white.Y : 0.0;
        // Negated so that a ratio that is not a number, as from 0 / 0, becomes 0 like a negative
        // one.
        if (!(k > 0.0))
            k = 0.0;
        double colorants[9];
        IccProf_CalcColorants(red, green, blue, white, k, colorants);
        for (int c = 0; c < 3; ++c) {
            double X = 0, Y = 0, Z = 0;
            // Column c of the row-by-row matrix: for green the indices are 1, 4 and 7.
            throw_proferror(IccProfMeasuredXYZToAdaptedXYZByBradford(colorants[c], colorants[3 + c], colorants[6 + c],
                                                                     0, 0, 0, white.X, white.Y, white.Z, &X, &Y, &Z));
            // Adaptation can push a component of a saturated colour slightly below 0; it is stored
            // as 0.
            throw_proferror(kChannels[c].xyz(handle, std::max(X, 0.0), std::max(Y, 0.0), std::max(Z, 0.0)));
        }
        IccProf_SetTRC_RGB(handle, r, g, b);
        throw_proferror(IccProfSetVCGTTagLiner(handle));
        return handle;
    } catch (IccProfError) {
    } catch (const std::exception&) {
        // No memory for the arithmetic gives no profile either.
    }
    // Both handlers fall through to here; the error's code is lost, and the caller sees only 0.
    IccProfClose(handle);
    return 0;
}

} // namespace tw
