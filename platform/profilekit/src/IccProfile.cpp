#include "IccProfile.h"

#include "AtomicFile.h"
#include "EngineWriter.h"
#include "profilekit/ProfileKitException.h"

namespace profilekit {

namespace {

// Large enough for any display or device profile; bounds what a hostile file can make us allocate.
constexpr size_t kMaxProfileBytes = 64u * 1024u * 1024u;
constexpr size_t kHeaderBytes = 128;

uint32_t readBe32(const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

void writeBe32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

void writeBe16(std::vector<uint8_t>& b, size_t at, int v)
{
    b[at] = uint8_t((v >> 8) & 0xFF);
    b[at + 1] = uint8_t(v & 0xFF);
}

// A file may let several tags share one data block (rTRC, gTRC and bTRC, or
// desc and dscm). Replacing or deleting one of them would silently change or
// break the others, so every shared tag gets its own copy right after opening.
void detachSharedTags(cmsHPROFILE h)
{
    const cmsInt32Number n = cmsGetTagCount(h);
    for (cmsInt32Number i = 0; i < n; ++i) {
        const cmsTagSignature sig = cmsGetTagSignature(h, cmsUInt32Number(i));
        const cmsTagSignature target = cmsTagLinkedTo(h, sig);
        if (target == 0 || target == sig)
            continue;
        if (const void* data = cmsReadTag(h, target)) {
            if (cmsWriteTag(h, sig, data))
                continue;
        }
        // A type the engine cannot decode: copy its bytes.
        const cmsUInt32Number size = cmsReadRawTag(h, target, nullptr, 0);
        std::vector<uint8_t> raw(size);
        if (size == 0 || cmsReadRawTag(h, target, raw.data(), size) != size ||
            !cmsWriteRawTag(h, sig, raw.data(), size))
            throw ProfileKitException(IccProfErrOpen, "a shared tag of the profile cannot be read");
    }
}

} // namespace

std::shared_ptr<IccProfile> IccProfile::create(cmsContext context)
{
    cmsHPROFILE h = cmsCreateProfilePlaceholder(context);
    if (!h)
        throw ProfileKitException(IccProfErrEngine, "cannot create an empty profile");
    return std::shared_ptr<IccProfile>(new IccProfile(h));
}

std::shared_ptr<IccProfile> IccProfile::open(cmsContext context, const std::string& path)
{
    const std::vector<uint8_t> bytes = AtomicFile::read(path, kMaxProfileBytes);
    // Header plus tag count, and the ICC file signature 'acsp'.
    if (bytes.size() < kHeaderBytes + 4 || readBe32(bytes, 36) != 0x61637370u)
        throw ProfileKitException(IccProfErrOpen, "not an ICC profile: " + path);
    cmsHPROFILE h = cmsOpenProfileFromMemTHR(context, bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    if (!h)
        throw ProfileKitException(IccProfErrOpen, "unreadable ICC profile: " + path);
    std::shared_ptr<IccProfile> p(new IccProfile(h));
    detachSharedTags(h);
    // The engine rewrites these three on save; keep what the file says.
    p->cmm_ = readBe32(bytes, 4);
    p->platform_ = readBe32(bytes, 40);
    p->creator_ = readBe32(bytes, 80);
    return p;
}

IccProfile::~IccProfile() { cmsCloseProfile(profile_); }

void IccProfile::setCurrentDateTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    created_ = utc;
}

std::vector<uint8_t> IccProfile::serialise()
{
    // Any stored profile ID no longer matches once we change the header.
    cmsUInt8Number noId[16] = {0};
    cmsSetHeaderProfileID(profile_, noId);
    std::vector<uint8_t> bytes = EngineWriter::bytes(profile_);
    if (bytes.size() < kHeaderBytes)
        throw ProfileKitException(IccProfErrEngine, "the profile cannot be serialised");
    if (cmm_)
        writeBe32(bytes, 4, *cmm_);
    if (platform_)
        writeBe32(bytes, 40, *platform_);
    if (creator_)
        writeBe32(bytes, 80, *creator_);
    if (created_) {
        writeBe16(bytes, 24, created_->tm_year + 1900);
        writeBe16(bytes, 26, created_->tm_mon + 1);
        writeBe16(bytes, 28, created_->tm_mday);
        writeBe16(bytes, 30, created_->tm_hour);
        writeBe16(bytes, 32, created_->tm_min);
        writeBe16(bytes, 34, created_->tm_sec);
    }
    return bytes;
}

void IccProfile::save(const std::string& path) { AtomicFile::write(path, serialise()); }

} // namespace profilekit
