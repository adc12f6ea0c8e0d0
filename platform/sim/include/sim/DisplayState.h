// What one simulated display holds: its video-card gamma table and what it shows, in its own file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/Mat3.h"

namespace twqz::sim {

// A rectangle of one colour drawn on the display (a window of a later stand-in), in display points.
struct ShownPatch {
    int id = 0;
    long x = 0, y = 0, width = 0, height = 0;
    Vec3 rgb{0, 0, 0};
};

class DisplayState {
public:
    DisplayState(std::string path, std::string lockPath, int id, int gammaSize);

    int id() const { return id_; }
    int gammaSize() const { return gammaSize_; }

    // Three tables of gammaSize() entries (0..1); identity until loaded.
    std::array<std::vector<float>, 3> gammaTable();
    // Tables of any length of 2 or more; resampled to gammaSize(). SimError BadArgument otherwise.
    void setGammaTable(const std::vector<float>& r, const std::vector<float>& g, const std::vector<float>& b);
    void resetGammaTable();

    Vec3 background();
    void setBackground(const Vec3& rgb);
    std::vector<ShownPatch> patches();
    // Shows (or moves, or recolours) the patch with that id on top.
    void showPatch(const ShownPatch& p);
    void hidePatch(int id);
    // Hides those patches and shows these (on top, in order) in one write of the display file: a
    // drawn window is one change however many rectangles it has.
    void updatePatches(const std::vector<int>& hide, const std::vector<ShownPatch>& show);
    void clear();

    // The signal shown at a point: the topmost patch covering it, else the background.
    Vec3 colourAt(long x, long y);
    // That signal after the video-card gamma table, as the monitor receives it.
    Vec3 signalAt(long x, long y);
    // Any signal through the gamma table.
    Vec3 applyGamma(const Vec3& signal);

    // Changes whenever the table or the content changed (checked on each call).
    std::uint64_t generation();

private:
    struct Content {
        std::array<std::vector<float>, 3> gamma;
        Vec3 background{0, 0, 0};
        std::vector<ShownPatch> patches;
    };

    void refreshLocked();
    Vec3 colourAtLocked(long x, long y) const;
    Vec3 gammaLocked(const Vec3& v) const;
    void writeLocked(const Content& c);
    template <typename F>
    void modify(F f);

    std::string path_, lockPath_;
    int id_;
    int gammaSize_;
    std::mutex mutex_;
    Content content_;
    unsigned long long fileVersion_ = 0;
    std::uint64_t generation_ = 0;
};

} // namespace twqz::sim
