// One profile held open behind a handle: the engine profile plus the header fields the engine does not set.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <lcms2.h>

namespace profilekit {

class IccProfile {
public:
    static std::shared_ptr<IccProfile> create(cmsContext context);
    static std::shared_ptr<IccProfile> open(cmsContext context, const std::string& path);
    ~IccProfile();
    IccProfile(const IccProfile&) = delete;
    IccProfile& operator=(const IccProfile&) = delete;

    cmsHPROFILE engine() const { return profile_; }
    std::mutex& mutex() { return mutex_; }

    void setCmmType(uint32_t sig) { cmm_ = sig; }
    void setPlatform(uint32_t sig) { platform_ = sig; }
    void setCreator(uint32_t sig) { creator_ = sig; }
    void setCurrentDateTime();

    // The serialised profile with every header field applied.
    std::vector<uint8_t> serialise();
    void save(const std::string& path);

private:
    explicit IccProfile(cmsHPROFILE profile) : profile_(profile) {}

    cmsHPROFILE profile_;
    std::mutex mutex_;
    std::optional<uint32_t> cmm_, platform_, creator_;
    std::optional<std::tm> created_;
};

} // namespace profilekit
