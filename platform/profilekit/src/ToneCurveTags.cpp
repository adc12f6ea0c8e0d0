/*
 * Stores tone curves in profile tags and reads them back in the form they were stored in. The
 * setters check their input, build a LittleCMS curve and pass it to one function that writes and
 * frees it. The getters first take the type and count from the tag's raw bytes and only then fetch
 * the decoded curve for its values. Both views are needed because a decoded curve carries a 16-bit
 * table even when the tag holds just an exponent or parameters.
 */
#include "ToneCurveTags.h"

#include <algorithm>
#include <cmath>

#include "profilekit/ProfileKitException.h"

namespace profilekit {

namespace {

// Frees the curve when the scope ends, also when an exception leaves it.
struct CurveHolder {
    cmsToneCurve* curve;
    ~CurveHolder()
    {
        if (curve)
            cmsFreeToneCurve(curve);
    }
};

// Takes ownership of the curve: it is freed on success and on both throws. That is right after a
// successful write too, because cmsWriteTag keeps its own copy. A null curve is accepted and
// reported here, so setters can pass a builder's result on unchecked.
void store(cmsHPROFILE h, cmsTagSignature sig, cmsToneCurve* curve)
{
    CurveHolder holder{curve};
    if (!curve)
        throw ProfileKitException(IccProfErrEngine, "the tone curve cannot be built");
    if (!cmsWriteTag(h, sig, curve))
        throw ProfileKitException(IccProfErrEngine, "the tone curve cannot be stored");
}

// The tag's bytes as the engine would write them; the first four name its type.
std::vector<uint8_t> rawTag(cmsHPROFILE h, cmsTagSignature sig)
{
    if (!cmsIsTag(h, sig))
        throw ProfileKitException(IccProfErrTagNotFound, "no tone curve tag");
    const cmsUInt32Number size = cmsReadRawTag(h, sig, nullptr, 0);
    // Twelve bytes are the type signature, four reserved bytes and the four that hold a 'curv'
    // count or a 'para' function type. Callers index up to byte 11 without a check of their own.
    if (size < 12)
        throw ProfileKitException(IccProfErrWrongTagType, "tone curve tag is unreadable");
    std::vector<uint8_t> raw(size);
    if (cmsReadRawTag(h, sig, raw.data(), size) != size)
        throw ProfileKitException(IccProfErrWrongTagType, "tone curve tag is unreadable");
    return raw;
}

// Reads a big-endian number; the caller must make sure that at + 3 is inside the vector.
uint32_t be32(const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// The returned curve belongs to the profile, so callers must not free it or use it after the
// profile is closed.
const cmsToneCurve* cooked(cmsHPROFILE h, cmsTagSignature sig)
{
    const auto* c = static_cast<const cmsToneCurve*>(cmsReadTag(h, sig));
    if (!c)
        throw ProfileKitException(IccProfErrWrongTagType, "tone curve tag is unreadable");
    return c;
}

} // namespace

int ToneCurveTags::parameterCount(int functionType)
{
    // Indexed by the ICC function type, which starts at 0. LittleCMS numbers the same functions
    // from 1, hence the + 1 and - 1 where the two meet.
    static const int counts[5] = {1, 3, 4, 5, 7};
    return (functionType >= 0 && functionType <= 4) ? counts[functionType] : -1;
}

void ToneCurveTags::setGamma(cmsHPROFILE h, cmsTagSignature sig, double gamma)
{
    // A one-entry 'curv' holds the exponent in 8.8 fixed point.
    if (!std::isfinite(gamma) || gamma <= 0.0 || gamma >= 256.0)
        throw ProfileKitException(IccProfErrBadArgument, "gamma out of range");
    store(h, sig, cmsBuildGamma(cmsGetProfileContextID(h), gamma));
}

void ToneCurveTags::setEntries(cmsHPROFILE h, cmsTagSignature sig, int32_t count, const double* entries)
{
    if (!entries || count < 2 || count > 65536)
        throw ProfileKitException(IccProfErrBadArgument, "a table needs 2 to 65536 entries");
    std::vector<cmsUInt16Number> table(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const double v = entries[i];
        // The whole table is checked before anything is stored, so a bad last entry leaves the old
        // tag as it was.
        if (!std::isfinite(v) || v < 0.0 || v > 1.0)
            throw ProfileKitException(IccProfErrBadArgument, "table entries must lie in 0..1");
        // Scales to the full 16-bit range with rounding: 0.5 gives 32767.5 and is stored as 32768.
        table[static_cast<size_t>(i)] = static_cast<cmsUInt16Number>(std::lround(v * 65535.0));
    }
    store(h, sig,
          cmsBuildTabulatedToneCurve16(cmsGetProfileContextID(h), static_cast<cmsUInt32Number>(count), table.data()));
}

void ToneCurveTags::setParametric(cmsHPROFILE h, cmsTagSignature sig, int32_t functionType, const double* params)
{
    const int n = parameterCount(functionType);
    if (n < 0 || !params)
        throw ProfileKitException(IccProfErrBadArgument, "parametric function type must be 0..4");
    // Only the n values the type needs are read from the caller, so params may be that short; the
    // other slots stay zero.
    double p[10] = {0};
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(params[i]))
            throw ProfileKitException(IccProfErrBadArgument, "parameter is not finite");
        p[i] = params[i];
    }
    // 'para' stores s15Fixed16 numbers.
    for (int i = 0; i < n; ++i)
        if (std::fabs(p[i]) >= 32768.0)
            throw ProfileKitException(IccProfErrBadArgument, "parameter out of range");
    cmsContext ctx = cmsGetProfileContextID(h);
    cmsToneCurve* curve = cmsBuildParametricToneCurve(ctx, functionType + 1, p);
    // A null curve also takes this branch, so that store reports it and the sampling below can
    // rely on a real curve.
    if (!curve || cmsGetEncodedICCversion(h) >= 0x04000000) {
        store(h, sig, curve);
        return;
    }
    // Version 2 has no 'para': the curve goes in sampled into a 'curv' table.
    std::vector<cmsUInt16Number> table(kSampledEntries);
    // Dividing by size - 1 puts samples on both ends: index 0 evaluates at 0.0 and index 1023 at
    // 1.0. The clamp is needed because a parametric curve may leave 0..1, which a 16-bit entry
    // cannot hold.
    for (size_t i = 0; i < table.size(); ++i) {
        const double v = cmsEvalToneCurveFloat(curve, cmsFloat32Number(double(i) / double(table.size() - 1)));
        table[i] = static_cast<cmsUInt16Number>(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0));
    }
    // The parametric curve has served its purpose; store frees only the tabulated one it is given.
    cmsFreeToneCurve(curve);
    store(h, sig, cmsBuildTabulatedToneCurve16(ctx, static_cast<cmsUInt32Number>(table.size()), table.data()));
}

ToneCurveTags::Info ToneCurveTags::info(cmsHPROFILE h, cmsTagSignature sig)
{
    const std::vector<uint8_t> raw = rawTag(h, sig);
    Info info;
    info.type = be32(raw, 0);
    if (info.type == kCurv) {
        const uint32_t n = be32(raw, 8);
        info.count = n == 0 ? 1 : static_cast<int32_t>(n); // an empty 'curv' is gamma 1.0
    } else if (info.type == kPara) {
        // The function type is a 16-bit big-endian number, so bytes 00 03 mean type 3 and a count
        // of 5.
        const int n = parameterCount((raw[8] << 8) | raw[9]);
        if (n < 0)
            throw ProfileKitException(IccProfErrWrongTagType, "unknown parametric function type");
        info.count = n;
    } else {
        throw ProfileKitException(IccProfErrWrongTagType, "tone curve tag of another type");
    }
    return info;
}

double ToneCurveTags::gamma(cmsHPROFILE h, cmsTagSignature sig)
{
    const Info i = info(h, sig);
    const cmsToneCurve* c = cooked(h, sig);
    // A 'para' with one parameter can only be function type 0, the plain power, since the other
    // types have three or more.
    const bool single = (i.type == kCurv && i.count == 1) || (i.type == kPara && i.count == 1);
    const cmsFloat64Number* p = cmsGetToneCurveParams(c);
    // The decoded curve must be a plain power as well, or its first parameter would not be the
    // exponent of the whole curve.
    if (!single || cmsGetToneCurveParametricType(c) != 1 || !p)
        throw ProfileKitException(IccProfErrWrongTagType, "tone curve is not a single gamma");
    return p[0];
}

std::vector<double> ToneCurveTags::entries(cmsHPROFILE h, cmsTagSignature sig)
{
    const Info i = info(h, sig);
    if (i.type != kCurv || i.count < 2)
        throw ProfileKitException(IccProfErrWrongTagType, "tone curve is not a table");
    const cmsToneCurve* c = cooked(h, sig);
    const cmsUInt32Number n = cmsGetToneCurveEstimatedTableEntries(c);
    const cmsUInt16Number* t = cmsGetToneCurveEstimatedTable(c);
    // The decoded table must be as long as the count in the raw tag, so that what is returned is
    // the stored table and not one of another length.
    if (!t || n != static_cast<cmsUInt32Number>(i.count))
        throw ProfileKitException(IccProfErrWrongTagType, "tone curve table is unreadable");
    std::vector<double> out(n);
    // Undoes the scaling of setEntries: 65535 becomes 1.0 again.
    for (cmsUInt32Number k = 0; k < n; ++k)
        out[k] = t[k] / 65535.0;
    return out;
}

void ToneCurveTags::parametric(cmsHPROFILE h, cmsTagSignature sig, uint16_t* functionType, double params[7])
{
    const Info i = info(h, sig);
    if (i.type != kPara)
        throw ProfileKitException(IccProfErrWrongTagType, "tone curve is not parametric");
    const cmsToneCurve* c = cooked(h, sig);
    const int type = cmsGetToneCurveParametricType(c);
    const cmsFloat64Number* p = cmsGetToneCurveParams(c);
    // LittleCMS gives inverted curves negative types, which have no ICC function type. The outputs
    // are written only after this check, so a failed call leaves them untouched.
    if (type < 1 || type > 5 || !p)
        throw ProfileKitException(IccProfErrWrongTagType, "parametric curve is unreadable");
    *functionType = static_cast<uint16_t>(type - 1);
    const int n = parameterCount(type - 1);
    // All seven slots are filled: type 3 gives five values and then two zeros.
    for (int k = 0; k < 7; ++k)
        params[k] = k < n ? p[k] : 0.0;
}

} // namespace profilekit
