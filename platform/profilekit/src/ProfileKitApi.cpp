// The exported calls: each finds its profile, does its work under the profile's lock and returns a code.
#include "profilekit/ProfileKit.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Bradford.h"
#include "IccProfile.h"
#include "ProfileRegistry.h"
#include "TextCodec.h"
#include "TextTags.h"
#include "ToneCurveTags.h"
#include "profilekit/ProfileAccess.h"
#include "profilekit/ProfileKitException.h"

using namespace profilekit;

namespace {

// Runs fn and turns its outcome into a return code, so that exceptions do not cross the extern "C"
// boundary into C callers. A ProfileKitException keeps its own code; other standard exceptions,
// lack of memory included, become IccProfErrEngine. The message is dropped here, so the caller
// learns the code alone.
template <typename Fn>
IccProfError guarded(Fn&& fn)
{
    try {
        fn();
        return IccProfErrNone;
    } catch (const ProfileKitException& e) {
        // Caught ahead of the std::exception handler so that the specific code is not flattened to
        // IccProfErrEngine.
        return e.code();
    } catch (const std::bad_alloc&) {
        return IccProfErrEngine;
    } catch (const std::exception&) {
        return IccProfErrEngine;
    }
}

// Runs fn(profile) on an open profile under its lock.
template <typename Fn>
IccProfError withOpen(int32_t handle, Fn&& fn)
{
    // The lookup sits inside guarded so that the exception for an unknown handle comes back as
    // IccProfErrInvalidHandle. As it runs before fn, an unknown handle is reported ahead of a bad
    // argument that fn would find.
    return guarded([&] {
        // The shared_ptr keeps the profile alive if another thread closes the handle during the
        // call. It is declared before the lock, so the mutex is unlocked before the last reference
        // can destroy it.
        std::shared_ptr<IccProfile> p = ProfileRegistry::instance().find(handle);
        if (!p)
            throw ProfileKitException(IccProfErrInvalidHandle, "no open profile with that handle");
        // This mutex is not recursive: fn must not call an exported function on the same handle,
        // or the thread would block on itself.
        std::lock_guard<std::mutex> lock(p->mutex());
        fn(*p);
    });
}

// Reports a failed check by throwing IccProfErrBadArgument, so it has to run inside guarded or
// withOpen for the caller to receive a code.
void need(bool ok, const char* what)
{
    if (!ok)
        throw ProfileKitException(IccProfErrBadArgument, what);
}

// Stops at the first NaN or infinity, before the value reaches the engine or the adaptation
// arithmetic.
void needFinite(std::initializer_list<double> values)
{
    for (double v : values)
        need(std::isfinite(v), "value is not finite");
}

// Shared by the white point, luminance and colorant setters, which differ in the tag alone. The
// values are checked before the engine is called, so a refused triple leaves the stored tag as it
// was.
void writeXyz(cmsHPROFILE h, cmsTagSignature sig, double X, double Y, double Z)
{
    needFinite({X, Y, Z});
    // s15Fixed16 range.
    need(std::fabs(X) < 32768.0 && std::fabs(Y) < 32768.0 && std::fabs(Z) < 32768.0, "XYZ out of range");
    // A local is enough, because cmsWriteTag stores its own copy of the data.
    const cmsCIEXYZ xyz{X, Y, Z};
    if (!cmsWriteTag(h, sig, &xyz))
        throw ProfileKitException(IccProfErrEngine, "XYZ tag cannot be stored");
}

// Copies an XYZ tag into the caller's variables. With nullsAllowed a null output is skipped;
// without it, one null fails the call before the tag is looked up.
void readXyz(cmsHPROFILE h, cmsTagSignature sig, double* X, double* Y, double* Z, bool nullsAllowed)
{
    if (!nullsAllowed)
        need(X && Y && Z, "null output");
    // Tested separately because cmsReadTag returns null both for an absent tag and for one it
    // cannot read, and the two cases have different codes.
    if (!cmsIsTag(h, sig))
        throw ProfileKitException(IccProfErrTagNotFound, "no such XYZ tag");
    // The struct belongs to the engine profile: it must not be freed here, and its values are
    // copied out while the lock is still held.
    const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(h, sig));
    if (!xyz)
        throw ProfileKitException(IccProfErrWrongTagType, "tag holds no XYZ");
    if (X)
        *X = xyz->X;
    if (Y)
        *Y = xyz->Y;
    if (Z)
        *Z = xyz->Z;
}

// Building a std::string from a null pointer is undefined, so the check has to come first. An
// empty string is accepted.
std::string textArg(const char* text)
{
    need(text != nullptr, "null text");
    return text;
}

// Returns a reference into entries, so the vector must outlive its use. With two entries, index 1
// is accepted and 2 is refused; a negative index is refused before the cast to size_t.
const TextTags::Entry& entryAt(const std::vector<TextTags::Entry>& entries, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= entries.size())
        throw ProfileKitException(IccProfErrIndexOutOfRange, "no text entry with that index");
    return entries[static_cast<size_t>(index)];
}

// Reads the whole tag again on each call, so index refers to the entries as they stand now, and a
// write since the last count may have changed them. buffer comes without a size: it must have room
// for ICCPROF_TEXT_CAPACITY bytes, and longer text is cut.
IccProfError entryByIndex(int32_t handle, cmsTagSignature sig, int32_t index, uint16_t* language, uint16_t* country,
                          char* buffer)
{
    return withOpen(handle, [&](IccProfile& p) {
        need(language && country && buffer, "null output");
        const auto entries = TextTags::read(p.engine(), sig);
        const TextTags::Entry& e = entryAt(entries, index);
        *language = e.language;
        *country = e.country;
        TextCodec::copyOut(e.text, buffer, ICCPROF_TEXT_CAPACITY);
    });
}

// Reads the entries just to count them. The result is the exclusive upper limit for an index
// passed to entryByIndex with the same tag.
IccProfError entryCount(int32_t handle, cmsTagSignature sig, int32_t* count)
{
    return withOpen(handle, [&](IccProfile& p) {
        need(count != nullptr, "null output");
        *count = static_cast<int32_t>(TextTags::read(p.engine(), sig).size());
    });
}

// apply is a plain function pointer, so the lambdas given by the setters cannot capture anything;
// the signature reaches them as the second argument instead. Zero is accepted here, unlike in the
// setters for class, colour space and connection space.
IccProfError setHeaderSignature(int32_t handle, uint32_t sig, void (*apply)(IccProfile&, uint32_t))
{
    return withOpen(handle, [&](IccProfile& p) { apply(p, sig); });
}

// One body serves the three channels; the exported functions choose the channel through the tag
// signature.
IccProfError trcGamma(int32_t handle, cmsTagSignature sig, double gamma)
{
    return withOpen(handle, [&](IccProfile& p) { ToneCurveTags::setGamma(p.engine(), sig, gamma); });
}
IccProfError trcEntries(int32_t handle, cmsTagSignature sig, int32_t count, const double* entries)
{
    return withOpen(handle, [&](IccProfile& p) { ToneCurveTags::setEntries(p.engine(), sig, count, entries); });
}
IccProfError trcParam(int32_t handle, cmsTagSignature sig, int32_t type, const double* params)
{
    return withOpen(handle, [&](IccProfile& p) { ToneCurveTags::setParametric(p.engine(), sig, type, params); });
}
IccProfError trcInfo(int32_t handle, cmsTagSignature sig, int32_t* count, uint32_t* type)
{
    // Both outputs are checked before the curve is read and written after it, so a failed call
    // leaves them untouched.
    return withOpen(handle, [&](IccProfile& p) {
        need(count && type, "null output");
        const ToneCurveTags::Info i = ToneCurveTags::info(p.engine(), sig);
        *count = i.count;
        *type = i.type;
    });
}
IccProfError trcGetGamma(int32_t handle, cmsTagSignature sig, double* gamma)
{
    return withOpen(handle, [&](IccProfile& p) {
        need(gamma != nullptr, "null output");
        *gamma = ToneCurveTags::gamma(p.engine(), sig);
    });
}
IccProfError trcGetEntries(int32_t handle, cmsTagSignature sig, double* entries)
{
    return withOpen(handle, [&](IccProfile& p) {
        need(entries != nullptr, "null output");
        // No capacity is passed in, so the caller's array must have room for as many doubles as
        // the curve yields; 256 entries, for instance, copy 2048 bytes.
        const std::vector<double> v = ToneCurveTags::entries(p.engine(), sig);
        std::memcpy(entries, v.data(), v.size() * sizeof(double));
    });
}
IccProfError trcGetParams(int32_t handle, cmsTagSignature sig, uint16_t* type, double* params)
{
    return withOpen(handle, [&](IccProfile& p) {
        need(type && params, "null output");
        ToneCurveTags::parametric(p.engine(), sig, type, params);
    });
}

} // namespace

namespace profilekit {

// Lends the engine profile to fn under the same lock that the exported calls take. Unlike
// withOpen, it returns the invalid-handle code directly and has no guarded around it, so whatever
// fn throws passes on to the caller. fn must not keep the cmsHPROFILE, since closing the handle
// can destroy the profile once the call is over.
IccProfError ProfileAccess::withProfile(int32_t handle, const std::function<void(cmsHPROFILE)>& fn)
{
    std::shared_ptr<IccProfile> p = ProfileRegistry::instance().find(handle);
    if (!p)
        return IccProfErrInvalidHandle;
    std::lock_guard<std::mutex> lock(p->mutex());
    fn(p->engine());
    return IccProfErrNone;
}

} // namespace profilekit

extern "C" {

IccProfError IccProfCreate(int32_t* handle)
{
    return guarded([&] {
        need(handle != nullptr, "null handle output");
        // The first use of instance() starts the engine and can throw, which is why it is called
        // inside guarded. *handle is assigned after the profile has been registered, so a failed
        // call leaves it unchanged.
        ProfileRegistry& r = ProfileRegistry::instance();
        *handle = r.add(IccProfile::create(r.context()));
    });
}

IccProfError IccProfOpen(const char* path, int32_t* handle)
{
    return guarded([&] {
        need(handle != nullptr, "null handle output");
        // A null or empty path yields IccProfErrOpen, whereas a null handle output yields
        // IccProfErrBadArgument. The test has to precede the conversion of path to std::string.
        if (!path || !*path)
            throw ProfileKitException(IccProfErrOpen, "no path");
        ProfileRegistry& r = ProfileRegistry::instance();
        *handle = r.add(IccProfile::open(r.context(), path));
    });
}

IccProfError IccProfSave(int32_t handle, const char* path)
{
    // The profile's lock is held until the save ends, so other calls on this handle wait for it. A
    // missing path is IccProfErrBadArgument here, not IccProfErrOpen.
    return withOpen(handle, [&](IccProfile& p) {
        need(path && *path, "no path");
        p.save(path);
    });
}

IccProfError IccProfClose(int32_t handle)
{
    // Takes the handle out of the table without waiting for the profile's lock. A call already
    // running on the profile holds its own reference and can finish; the profile is destroyed with
    // the last one.
    return ProfileRegistry::instance().remove(handle) ? IccProfErrNone : IccProfErrInvalidHandle;
}

// Packs four characters into a signature with the first in the top byte: "RGB " becomes
// 0x52474220. Shorter names must be padded with spaces by the caller, because null and any length
// other than four give 0.
uint32_t IccProfStrToSig(const char* text)
{
    if (!text || std::strlen(text) != 4)
        return 0;
    // Read as unsigned because a plain char above 0x7F can be negative, and its sign would then
    // spread over the higher bytes.
    const auto* u = reinterpret_cast<const unsigned char*>(text);
    return (uint32_t(u[0]) << 24) | (uint32_t(u[1]) << 16) | (uint32_t(u[2]) << 8) | u[3];
}

// The CMM type, platform and creator are held in IccProfile, not in the engine profile, so code
// that looks at engine() does not see the change.
IccProfError IccProfSetCMMType(int32_t handle, uint32_t sig)
{
    return setHeaderSignature(handle, sig, [](IccProfile& p, uint32_t s) { p.setCmmType(s); });
}
IccProfError IccProfSetPlatform(int32_t handle, uint32_t sig)
{
    return setHeaderSignature(handle, sig, [](IccProfile& p, uint32_t s) { p.setPlatform(s); });
}
IccProfError IccProfSetCreator(int32_t handle, uint32_t sig)
{
    return setHeaderSignature(handle, sig, [](IccProfile& p, uint32_t s) { p.setCreator(s); });
}
// Manufacturer and model, by contrast, go into the engine's own header at once.
IccProfError IccProfSetManufacturer(int32_t handle, uint32_t sig)
{
    return setHeaderSignature(handle, sig, [](IccProfile& p, uint32_t s) { cmsSetHeaderManufacturer(p.engine(), s); });
}
IccProfError IccProfSetModel(int32_t handle, uint32_t model)
{
    return setHeaderSignature(handle, model, [](IccProfile& p, uint32_t s) { cmsSetHeaderModel(p.engine(), s); });
}
IccProfError IccProfSetProfClass(int32_t handle, uint32_t sig)
{
    return withOpen(handle, [&](IccProfile& p) {
        // Zero is what IccProfStrToSig returns for text it cannot convert, so this keeps a failed
        // conversion out of the header. Other values are passed on as given.
        need(sig != 0, "no profile class");
        cmsSetDeviceClass(p.engine(), static_cast<cmsProfileClassSignature>(sig));
    });
}
IccProfError IccProfSetColorSpace(int32_t handle, uint32_t sig)
{
    return withOpen(handle, [&](IccProfile& p) {
        need(sig != 0, "no colour space");
        cmsSetColorSpace(p.engine(), static_cast<cmsColorSpaceSignature>(sig));
    });
}
IccProfError IccProfSetPCS(int32_t handle, uint32_t sig)
{
    // The engine describes the connection space with the same signature type as the colour space,
    // hence the cast.
    return withOpen(handle, [&](IccProfile& p) {
        need(sig != 0, "no connection space");
        cmsSetPCS(p.engine(), static_cast<cmsColorSpaceSignature>(sig));
    });
}
IccProfError IccProfSetVersion(int32_t handle, double version)
{
    return withOpen(handle, [&](IccProfile& p) {
        need(std::isfinite(version) && version >= 2.0 && version < 5.0, "version must be 2.x or 4.x");
        // The version matters beyond the header: the engine hands it to decideToneCurveType when
        // choosing how to store a tone curve, and below 4.0 the answer is 'curv' even for a
        // parametric curve.
        cmsSetProfileVersion(p.engine(), version);
    });
}
IccProfError IccProfGetVersion(int32_t handle, double* version)
{
    return withOpen(handle, [&](IccProfile& p) {
        need(version != nullptr, "null output");
        *version = cmsGetProfileVersion(p.engine());
    });
}
IccProfError IccProfSetCurrentDateTime(int32_t handle)
{
    return withOpen(handle, [&](IccProfile& p) { p.setCurrentDateTime(); });
}
IccProfError IccProfSetFlags(int32_t handle, uint32_t iccFlags, uint32_t vendorFlags)
{
    return withOpen(handle, [&](IccProfile& p) {
        // Without this limit a larger iccFlags would spill into the vendor half. The two parts
        // share one 32-bit field, vendor bits on top: iccFlags 3 and vendorFlags 1 give
        // 0x00010003.
        need(iccFlags <= 0xFFFF && vendorFlags <= 0xFFFF, "flags are 16 bits each");
        cmsSetHeaderFlags(p.engine(), (vendorFlags << 16) | iccFlags);
    });
}
IccProfError IccProfSetAttributes(int32_t handle, uint32_t transparency, uint32_t matte, uint32_t negative,
                                  uint32_t blackAndWhite)
{
    return withOpen(handle, [&](IccProfile& p) {
        // Any non-zero argument sets its bit, so transparency 1 and negative 7 give 1 | 4 = 5. The
        // whole field is replaced: bits from an earlier call and those above the lowest four
        // become zero.
        const cmsUInt64Number bits =
            (transparency ? 1u : 0u) | (matte ? 2u : 0u) | (negative ? 4u : 0u) | (blackAndWhite ? 8u : 0u);
        cmsSetHeaderAttributes(p.engine(), bits);
    });
}
IccProfError IccProfSetRenderingIntent(int32_t handle, uint32_t intent)
{
    return withOpen(handle, [&](IccProfile& p) {
        // intent is unsigned, so this one comparison bounds both ends.
        need(intent <= 3, "rendering intent must be 0..3");
        cmsSetHeaderRenderingIntent(p.engine(), intent);
    });
}
IccProfError IccProfGetProfClass(int32_t handle, uint32_t* sig)
{
    return withOpen(handle, [&](IccProfile& p) {
        need(sig != nullptr, "null output");
        *sig = cmsGetDeviceClass(p.engine());
    });
}
IccProfError IccProfGetColorSpace(int32_t handle, uint32_t* sig)
{
    return withOpen(handle, [&](IccProfile& p) {
        need(sig != nullptr, "null output");
        *sig = cmsGetColorSpace(p.engine());
    });
}

IccProfError IccProfV2SetDESCtag(int32_t handle, const char* text)
{
    // Passes a single entry with language and country 0, where the V4 calls put text under codes
    // the caller gives. textArg runs before write, so a null text leaves the tag alone.
    return withOpen(handle, [&](IccProfile& p) {
        TextTags::write(p.engine(), cmsSigProfileDescriptionTag, {{0, 0, textArg(text)}});
    });
}
IccProfError IccProfV2SetCPRTtag(int32_t handle, const char* text)
{
    return withOpen(handle, [&](IccProfile& p) {
        TextTags::write(p.engine(), cmsSigCopyrightTag, {{0, 0, textArg(text)}});
    });
}
IccProfError IccProfV4SetDESCtag(int32_t handle, uint16_t language, uint16_t country, const char* text)
{
    return withOpen(handle, [&](IccProfile& p) {
        // The codes are checked first, ahead of the text and of any change to the tag.
        TextTags::checkCodes(language, country);
        TextTags::put(p.engine(), cmsSigProfileDescriptionTag, language, country, textArg(text));
    });
}
IccProfError IccProfV4SetCPRTtag(int32_t handle, uint16_t language, uint16_t country, const char* text)
{
    return withOpen(handle, [&](IccProfile& p) {
        TextTags::checkCodes(language, country);
        TextTags::put(p.engine(), cmsSigCopyrightTag, language, country, textArg(text));
    });
}
IccProfError IccProfSetDSCMtag(int32_t handle, uint16_t language, uint16_t country, const char* text)
{
    // The steps match IccProfV4SetDESCtag, but the text goes to the multi-language description
    // tag, which has its own count and index getters.
    return withOpen(handle, [&](IccProfile& p) {
        TextTags::checkCodes(language, country);
        TextTags::put(p.engine(), cmsSigProfileDescriptionMLTag, language, country, textArg(text));
    });
}
IccProfError IccProfDeleteTag(int32_t handle, uint32_t sig)
{
    return withOpen(handle, [&](IccProfile& p) {
        const auto tag = static_cast<cmsTagSignature>(sig);
        // Tested first so that an absent tag gives IccProfErrTagNotFound and not an engine error.
        if (!cmsIsTag(p.engine(), tag))
            throw ProfileKitException(IccProfErrTagNotFound, "no such tag");
        // Writing a null pointer is how lcms2 removes a tag.
        if (!cmsWriteTag(p.engine(), tag, nullptr))
            throw ProfileKitException(IccProfErrEngine, "tag cannot be removed");
    });
}
IccProfError IccProfGetNumDSCMtag(int32_t handle, int32_t* count)
{
    return entryCount(handle, cmsSigProfileDescriptionMLTag, count);
}
IccProfError IccProfGetDSCMtagByIndex(int32_t handle, int32_t index, uint16_t* language, uint16_t* country,
                                      char* buffer)
{
    return entryByIndex(handle, cmsSigProfileDescriptionMLTag, index, language, country, buffer);
}
IccProfError IccProfV4GetNumDESCtag(int32_t handle, int32_t* count)
{
    return entryCount(handle, cmsSigProfileDescriptionTag, count);
}
IccProfError IccProfV4GetDESCtagByIndex(int32_t handle, int32_t index, uint16_t* language, uint16_t* country,
                                        char* buffer)
{
    return entryByIndex(handle, cmsSigProfileDescriptionTag, index, language, country, buffer);
}
IccProfError IccProfV2GetDESCtag(int32_t handle, char* buffer)
{
    return withOpen(handle, [&](IccProfile& p) {
        need(buffer != nullptr, "null output");
        const auto entries = TextTags::read(p.engine(), cmsSigProfileDescriptionTag);
        // front() on an empty vector is undefined, so this check must stay ahead of it. The first
        // entry is returned whatever its language.
        if (entries.empty())
            throw ProfileKitException(IccProfErrTagNotFound, "no description");
        TextCodec::copyOut(entries.front().text, buffer, ICCPROF_TEXT_CAPACITY);
    });
}

IccProfError IccProfSetWTPTtag(int32_t handle, double X, double Y, double Z)
{
    return withOpen(handle, [&](IccProfile& p) { writeXyz(p.engine(), cmsSigMediaWhitePointTag, X, Y, Z); });
}
IccProfError IccProfGetWTPTtag(int32_t handle, double* X, double* Y, double* Z)
{
    return withOpen(handle, [&](IccProfile& p) { readXyz(p.engine(), cmsSigMediaWhitePointTag, X, Y, Z, false); });
}
IccProfError IccProfSetLUMItag(int32_t handle, double X, double Y, double Z)
{
    return withOpen(handle, [&](IccProfile& p) { writeXyz(p.engine(), cmsSigLuminanceTag, X, Y, Z); });
}
IccProfError IccProfGetLUMItag(int32_t handle, double* X, double* Y, double* Z)
{
    // The luminance getter is the one that allows nulls, so a caller interested in Y alone may
    // pass null for X and Z.
    return withOpen(handle, [&](IccProfile& p) { readXyz(p.engine(), cmsSigLuminanceTag, X, Y, Z, true); });
}
IccProfError IccProfSetCHADtag(int32_t handle, const double matrix[9])
{
    return withOpen(handle, [&](IccProfile& p) {
        need(matrix != nullptr, "null matrix");
        // The engine keeps this tag as nine doubles, row by row.
        cmsFloat64Number m[9];
        // Elements are checked while being copied to m, and the tag is written after the loop, so
        // a bad ninth element leaves the stored matrix unchanged. The limit is the s15Fixed16
        // range, as in writeXyz.
        for (int i = 0; i < 9; ++i) {
            needFinite({matrix[i]});
            need(std::fabs(matrix[i]) < 32768.0, "matrix element out of range");
            m[i] = matrix[i];
        }
        if (!cmsWriteTag(p.engine(), cmsSigChromaticAdaptationTag, m))
            throw ProfileKitException(IccProfErrEngine, "adaptation tag cannot be stored");
    });
}
IccProfError IccProfGetCHADtag(int32_t handle, double matrix[9])
{
    return withOpen(handle, [&](IccProfile& p) {
        need(matrix != nullptr, "null matrix");
        if (!cmsIsTag(p.engine(), cmsSigChromaticAdaptationTag))
            throw ProfileKitException(IccProfErrTagNotFound, "no adaptation tag");
        // Points at nine doubles owned by the engine profile, which are copied out and not freed.
        const auto* m = static_cast<const cmsFloat64Number*>(cmsReadTag(p.engine(), cmsSigChromaticAdaptationTag));
        if (!m)
            throw ProfileKitException(IccProfErrWrongTagType, "adaptation tag unreadable");
        for (int i = 0; i < 9; ++i)
            matrix[i] = m[i];
    });
}
IccProfError IccProfGetChromaticAdaptationTransformsByBradford(double X, double Y, double Z, double matrix[9])
{
    // This is pure calculation without a handle, so guarded is used alone and no profile lock is
    // taken.
    return guarded([&] {
        need(matrix != nullptr, "null matrix");
        const Mat3 m = Bradford::toD50({X, Y, Z});
        for (int i = 0; i < 9; ++i)
            matrix[i] = m[static_cast<size_t>(i)];
    });
}
IccProfError IccProfMeasuredXYZToAdaptedXYZByBradford(double X, double Y, double Z, double blackX, double blackY,
                                                      double blackZ, double whiteX, double whiteY, double whiteZ,
                                                      double* adaptedX, double* adaptedY, double* adaptedZ)
{
    return guarded([&] {
        need(adaptedX && adaptedY && adaptedZ, "null output");
        needFinite({X, Y, Z, blackX, blackY, blackZ});
        // Black is subtracted from the white as well as from the sample, so both are measured from
        // the same zero before the matrix is built.
        const Vec3 white{whiteX - blackX, whiteY - blackY, whiteZ - blackZ};
        const Mat3 m = Bradford::toD50(white);
        // The three components are divided by the Y of the corrected white, which puts white at Y
        // = 1 before adaptation. With Y 51, blackY 1 and whiteY 101, white[1] is 100 and the
        // sample's Y becomes 50 / 100 = 0.5.
        const Vec3 out =
            Bradford::apply(m, {(X - blackX) / white[1], (Y - blackY) / white[1], (Z - blackZ) / white[1]});
        *adaptedX = out[0];
        *adaptedY = out[1];
        *adaptedZ = out[2];
    });
}

IccProfError IccProfSetRedXYZtag(int32_t h, double X, double Y, double Z)
{
    return withOpen(h, [&](IccProfile& p) { writeXyz(p.engine(), cmsSigRedColorantTag, X, Y, Z); });
}
IccProfError IccProfSetGreenXYZtag(int32_t h, double X, double Y, double Z)
{
    return withOpen(h, [&](IccProfile& p) { writeXyz(p.engine(), cmsSigGreenColorantTag, X, Y, Z); });
}
IccProfError IccProfSetBlueXYZtag(int32_t h, double X, double Y, double Z)
{
    return withOpen(h, [&](IccProfile& p) { writeXyz(p.engine(), cmsSigBlueColorantTag, X, Y, Z); });
}
IccProfError IccProfGetRedXYZtag(int32_t h, double* X, double* Y, double* Z)
{
    return withOpen(h, [&](IccProfile& p) { readXyz(p.engine(), cmsSigRedColorantTag, X, Y, Z, false); });
}
IccProfError IccProfGetGreenXYZtag(int32_t h, double* X, double* Y, double* Z)
{
    return withOpen(h, [&](IccProfile& p) { readXyz(p.engine(), cmsSigGreenColorantTag, X, Y, Z, false); });
}
IccProfError IccProfGetBlueXYZtag(int32_t h, double* X, double* Y, double* Z)
{
    return withOpen(h, [&](IccProfile& p) { readXyz(p.engine(), cmsSigBlueColorantTag, X, Y, Z, false); });
}

// The tone-curve calls come in threes, one per channel, and forward to a trc helper with the
// channel's tag. A change meant for all channels belongs in the helper.
IccProfError IccProfSetRedTRCtagGamma(int32_t h, double g) { return trcGamma(h, cmsSigRedTRCTag, g); }
IccProfError IccProfSetGreenTRCtagGamma(int32_t h, double g) { return trcGamma(h, cmsSigGreenTRCTag, g); }
IccProfError IccProfSetBlueTRCtagGamma(int32_t h, double g) { return trcGamma(h, cmsSigBlueTRCTag, g); }
IccProfError IccProfSetRedTRCtagEntries(int32_t h, int32_t n, const double* e)
{
    return trcEntries(h, cmsSigRedTRCTag, n, e);
}
IccProfError IccProfSetGreenTRCtagEntries(int32_t h, int32_t n, const double* e)
{
    return trcEntries(h, cmsSigGreenTRCTag, n, e);
}
IccProfError IccProfSetBlueTRCtagEntries(int32_t h, int32_t n, const double* e)
{
    return trcEntries(h, cmsSigBlueTRCTag, n, e);
}
IccProfError IccProfSetRedTRCtagParam(int32_t h, int32_t t, const double* p)
{
    return trcParam(h, cmsSigRedTRCTag, t, p);
}
IccProfError IccProfSetGreenTRCtagParam(int32_t h, int32_t t, const double* p)
{
    return trcParam(h, cmsSigGreenTRCTag, t, p);
}
IccProfError IccProfSetBlueTRCtagParam(int32_t h, int32_t t, const double* p)
{
    return trcParam(h, cmsSigBlueTRCTag, t, p);
}
IccProfError IccProfGetRedTRCtagInfo(int32_t h, int32_t* n, uint32_t* t) { return trcInfo(h, cmsSigRedTRCTag, n, t); }
IccProfError IccProfGetGreenTRCtagInfo(int32_t h, int32_t* n, uint32_t* t)
{
    return trcInfo(h, cmsSigGreenTRCTag, n, t);
}
IccProfError IccProfGetBlueTRCtagInfo(int32_t h, int32_t* n, uint32_t* t) { return trcInfo(h, cmsSigBlueTRCTag, n, t); }
IccProfError IccProfGetRedTRCtagGamma(int32_t h, double* g) { return trcGetGamma(h, cmsSigRedTRCTag, g); }
IccProfError IccProfGetGreenTRCtagGamma(int32_t h, double* g) { return trcGetGamma(h, cmsSigGreenTRCTag, g); }
IccProfError IccProfGetBlueTRCtagGamma(int32_t h, double* g) { return trcGetGamma(h, cmsSigBlueTRCTag, g); }
IccProfError IccProfGetRedTRCtagEntries(int32_t h, double* e) { return trcGetEntries(h, cmsSigRedTRCTag, e); }
IccProfError IccProfGetGreenTRCtagEntries(int32_t h, double* e) { return trcGetEntries(h, cmsSigGreenTRCTag, e); }
IccProfError IccProfGetBlueTRCtagEntries(int32_t h, double* e) { return trcGetEntries(h, cmsSigBlueTRCTag, e); }
// An array parameter is really a pointer, so the 7 is not enforced by the compiler; the caller has
// to supply that much room.
IccProfError IccProfGetRedTRCtagParams(int32_t h, uint16_t* t, double p[7])
{
    return trcGetParams(h, cmsSigRedTRCTag, t, p);
}
IccProfError IccProfGetGreenTRCtagParams(int32_t h, uint16_t* t, double p[7])
{
    return trcGetParams(h, cmsSigGreenTRCTag, t, p);
}
IccProfError IccProfGetBlueTRCtagParams(int32_t h, uint16_t* t, double p[7])
{
    return trcGetParams(h, cmsSigBlueTRCTag, t, p);
}

// Stores a video-card gamma that changes nothing: three curves of gamma 1.0, each mapping an input
// to the same output.
IccProfError IccProfSetVCGTTagLiner(int32_t handle)
{
    return withOpen(handle, [&](IccProfile& p) {
        // The curves are built in the profile's own context, so they use the same memory and error
        // handling as the profile.
        cmsContext ctx = cmsGetProfileContextID(p.engine());
        cmsToneCurve* curves[3] = {cmsBuildGamma(ctx, 1.0), cmsBuildGamma(ctx, 1.0), cmsBuildGamma(ctx, 1.0)};
        // The && chain keeps cmsWriteTag from being reached with a null curve when one of the
        // builds has failed.
        const bool ok = curves[0] && curves[1] && curves[2] && cmsWriteTag(p.engine(), cmsSigVcgtTag, curves);
        // The engine keeps its own copies, so these curves are freed whether or not the write
        // worked. The exception is thrown after this loop because throwing earlier would leak
        // them.
        for (cmsToneCurve* c : curves)
            if (c)
                cmsFreeToneCurve(c);
        if (!ok)
            throw ProfileKitException(IccProfErrEngine, "video-card gamma tag cannot be stored");
    });
}

} // extern "C"
