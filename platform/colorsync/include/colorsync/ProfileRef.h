// An open ICC profile with its location: what the older profile interface hands out and takes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace twqz::colorsync {

struct ProfileLocation {
    enum class Kind { None, FileSpec, Path };
    Kind kind = Kind::None;
    std::string path;
};

// One channel of the formula form of a 'vcgt' tag.
struct VideoCardGammaFormula {
    double gamma = 1.0, min = 0.0, max = 1.0;
};

class ProfileRef {
public:
    // The profile in the file, or null when the file is missing or holds no ICC profile.
    static std::unique_ptr<ProfileRef> open(const std::string& path);
    ~ProfileRef();
    ProfileRef(const ProfileRef&) = delete;
    ProfileRef& operator=(const ProfileRef&) = delete;

    ProfileLocation location() const;
    // The LittleCMS profile handle, valid while this object lives.
    void* handle() const { return handle_; }

    // Sets the 'vcgt' tag to the formula form (red, green, blue) in memory; false when refused.
    bool setVideoCardGammaFormula(const VideoCardGammaFormula& red, const VideoCardGammaFormula& green,
                                  const VideoCardGammaFormula& blue);
    // The raw bytes of a tag (type signature first); empty when the profile has no such tag.
    std::vector<std::uint8_t> rawTag(std::uint32_t signature) const;
    // Writes the profile with its changes back to its file (replaced whole); false on failure.
    bool update();

private:
    ProfileRef(std::string path, void* handle) : path_(std::move(path)), handle_(handle) {}

    std::string path_;
    void* handle_;
};

} // namespace twqz::colorsync
