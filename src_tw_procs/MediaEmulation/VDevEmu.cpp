/*
 * Builds ICC display profiles from measured XYZ values. Both creators open a profile handle, put
 * header, text tags and colour tags on it in that order, and save to the path once each step has
 * succeeded; the first failure stops the chain, and the handle is closed on the way out. The
 * matrix creator is given a finished device feature, while the LUT creator derives one from its
 * grid readings and writes the matrix tags before the table tags. Patch list and grid readings
 * share one layout, with red slowest and blue fastest.
 */
#include "MediaEmulation/VDevEmu.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "MediaEmulation/DeviceProfileFile.h"
#include "huecalc/huecalc.h"
#include "profilekit/ProfileKit.h"
#include "vemu/LibVemu.h"

int32_t g_numA2BProfileGridPoint = 0;
int32_t g_numB2AProfileGridPoint = 0;

namespace {

constexpr int kMinGrid = 2;
constexpr int kMaxGrid = 256; // the tone tables of a feature hold 256 levels
constexpr uint16_t kEnglish = 0x656E;
constexpr uint16_t kUnitedStates = 0x5553;
// The D50 white of the ICC connection space, written as the media white point whatever the
// display's own white is.
constexpr double kD50[3] = {0.9642, 1.0, 0.8249};

// Zero is success for both the profile library and the emulation library.
bool ok(int32_t result) { return result == 0; }

// The profile handle, closed whichever way the creator leaves.
class OpenProfile {
public:
    OpenProfile()
    {
        // A failed creation leaves 0, which the creators test before using the handle and which
        // the destructor skips.
        if (IccProfCreate(&handle_) != IccProfErrNone)
            handle_ = 0;
    }
    ~OpenProfile()
    {
        if (handle_)
            IccProfClose(handle_);
    }
    // No copies: two owners would close the same handle twice.
    OpenProfile(const OpenProfile&) = delete;
    OpenProfile& operator=(const OpenProfile&) = delete;
    int32_t handle() const { return handle_; }

private:
    int32_t handle_ = 0;
};

bool gridSizeOk(int n) { return n >= kMinGrid && n <= kMaxGrid; }

// The grid level of step i of n, rounded to nearest.
int gridLevel(int i, int n) { return int(i * 255.0 / (n - 1) + 0.5); }

// For n = 3, (1, 0, 0) is entry 9, (0, 1, 0) entry 3 and (2, 2, 2) entry 26.
size_t gridIndex(int n, int r, int g, int b) { return (size_t(r) * size_t(n) + size_t(g)) * size_t(n) + size_t(b); }

// With clampNegative, a component below zero, such as sensor noise on a dark patch, becomes 0;
// without it the values pass unchanged.
void copyXYZ(double out[3], const XYZColour& c, bool clampNegative)
{
    const double v[3] = {c.X, c.Y, c.Z};
    for (int i = 0; i < 3; ++i)
        out[i] = clampNegative && v[i] < 0.0 ? 0.0 : v[i];
}

// Tone tables of count at most two say nothing about the curve.
int matrixType(const VSUBPIXEL_DEVICE_FEATURE& f)
{
    const int32_t counts[3] = {f.redTone.count, f.greenTone.count, f.blueTone.count};
    bool allTwo = true, atMostTwo = true;
    for (int32_t c : counts) {
        atMostTwo = atMostTwo && c <= 2;
        allTwo = allTwo && c == 2;
    }
    // Channel counts 2, 2, 2 need a fourth table of at least 3, other small counts one of at least
    // 2. So 2, 2, 2 with a fourth of 2 gives the channel type, and 1, 2, 0 with the same fourth
    // gives the shared one.
    const int32_t needed = allTwo ? 3 : 2;
    return atMostTwo && f.fourth.count >= needed ? LIBVEMU_PATCHLIST_MATRIX_SHARED_TONE
                                                 : LIBVEMU_PATCHLIST_MATRIX_CHANNEL_TONE;
}

} // namespace

extern "C" {

bool VDEVEMU_CreateMatrixBasedIccProfile(const char* path, signed char platformFlag, double version,
                                         const char* description, const char* copyright,
                                         VSUBPIXEL_DEVICE_FEATURE feature, const XYZColour* measured, int count,
                                         const XYZColour* tone, int toneCount)
{
    if (!path || !*path || !measured || count <= 0)
        return false;
    OpenProfile profile;
    const int32_t h = profile.handle();
    // The && chain runs left to right, so saving is reached only with all tags set. The null grid
    // lets the tone table counts choose the patch list type.
    return h != 0 && VDEVEMU_SetIccProfileHeader(h, platformFlag, version) &&
           VDEVEMU_SetIccProfileCommonTag(h, version, description, copyright) &&
           VDEVEMU_SetIccProfileMatrixBasedTag(h, feature, nullptr, measured, count, tone, toneCount) &&
           DeviceProfileFile::save(h, path);
}

// The size check stands before the cube in the condition, so the cube is computed for at most 256
// points, 16777216 entries.
bool VDEVEMU_CreateLUTBasedIccProfile(const char* path, signed char platformFlag, double version,
                                      const char* description, const char* copyright, int lutGridA, int lutGridB,
                                      int measuredGrid, const XYZColour* measured, int count, const XYZColour* tone,
                                      int toneCount)
{
    // The grid's corners and ramps are read below; refuse any grid the measurements do not fill.
    if (!path || !*path || !measured || !gridSizeOk(measuredGrid) || count < 0 ||
        size_t(count) != size_t(measuredGrid) * size_t(measuredGrid) * size_t(measuredGrid))
        return false;
    OpenProfile profile;
    const int32_t h = profile.handle();
    if (h == 0 || !VDEVEMU_SetIccProfileHeader(h, platformFlag, version) ||
        !VDEVEMU_SetIccProfileCommonTag(h, version, description, copyright))
        return false;

    // The fourth table keeps count 0. That has no effect here, because the grid sizes passed below
    // fix the patch list type.
    VSUBPIXEL_DEVICE_FEATURE feature{};
    // One block holds three tables of 256 entries: red at 0, green at 256, blue at 512. The
    // feature is passed by value but its pointers still lead here, so the vectors must live until
    // the tag calls return.
    std::vector<int32_t> levels(3 * size_t(kMaxGrid));
    std::vector<double> values(3 * size_t(kMaxGrid));
    VSUBPIXEL_TONE_TABLE* tables[3] = {&feature.redTone, &feature.greenTone, &feature.blueTone};
    for (size_t c = 0; c < 3; ++c) {
        tables[c]->levels = levels.data() + c * kMaxGrid;
        tables[c]->values = values.data() + c * kMaxGrid;
    }
    const int measuredSizes[3] = {measuredGrid, measuredGrid, measuredGrid};
    const int gridA[3] = {lutGridA, lutGridA, lutGridA};
    const int gridB[3] = {lutGridB, lutGridB, lutGridB};
    // The feature must be filled first, since the matrix tag step reads its primaries and white.
    return VDEVEMU_SetDevFeatureFromMeasuredData(measuredGrid, measured, &feature) &&
           VDEVEMU_SetIccProfileMatrixBasedTag(h, feature, measuredSizes, measured, count, tone, toneCount) &&
           VDEVEMU_SetIccProfileLUTBasedTag(h, gridA, gridB, measuredSizes, measured, count, tone, toneCount) &&
           DeviceProfileFile::save(h, path);
}

int VDEVEMU_GetPatchListFor3DLUT(int n, RGBColour* out)
{
    if (!gridSizeOk(n) || !out)
        return 0;
    // out needs room for n^3 entries, 4913 for n = 17. Levels are whole numbers: n = 3 gives 0,
    // 128 and 255.
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b)
                out[gridIndex(n, r, g, b)] =
                    RGBColour{double(gridLevel(r, n)), double(gridLevel(g, n)), double(gridLevel(b, n))};
    return n;
}

void VDEVEMU_SetNumProfileGridPoint(int a2b, int b2a)
{
    g_numA2BProfileGridPoint = a2b;
    g_numB2AProfileGridPoint = b2a;
}

bool VDEVEMU_SetIccProfileHeader(int32_t profile, signed char platformFlag, double version)
{
    // Just the value 1 chooses the Windows signatures; any other flag gives the Apple ones, lower
    // case for the CMM and upper case for the platform.
    const bool windows = platformFlag == 1;
    const uint32_t vendor = IccProfStrToSig("Vora");
    return ok(IccProfSetCMMType(profile, IccProfStrToSig(windows ? "MSFT" : "appl"))) &&
           ok(IccProfSetPlatform(profile, IccProfStrToSig(windows ? "MSFT" : "APPL"))) &&
           ok(IccProfSetVersion(profile, version)) && ok(IccProfSetProfClass(profile, IccProfStrToSig("mntr"))) &&
           ok(IccProfSetColorSpace(profile, IccProfStrToSig("RGB "))) &&
           ok(IccProfSetPCS(profile, IccProfStrToSig("XYZ "))) && ok(IccProfSetCurrentDateTime(profile)) &&
           ok(IccProfSetFlags(profile, 0, 0)) && ok(IccProfSetManufacturer(profile, vendor)) &&
           ok(IccProfSetModel(profile, 0)) && ok(IccProfSetAttributes(profile, 0, 0, 0, 0)) &&
           ok(IccProfSetRenderingIntent(profile, 0)) && ok(IccProfSetCreator(profile, vendor));
}

bool VDEVEMU_SetIccProfileCommonTag(int32_t profile, double version, const char* description, const char* copyright)
{
    if (version == 2.2)
        return ok(IccProfV2SetDESCtag(profile, description)) && ok(IccProfV2SetCPRTtag(profile, copyright));
    return ok(IccProfV4SetDESCtag(profile, kEnglish, kUnitedStates, description)) &&
           ok(IccProfV4SetCPRTtag(profile, kEnglish, kUnitedStates, copyright));
}

bool VDEVEMU_SetIccProfileMatrixBasedTag(int32_t profile, VSUBPIXEL_DEVICE_FEATURE feature, const int* grid,
                                         const XYZColour* measured, int count, const XYZColour* tone, int toneCount)
{
    // The primaries together must make a colour the white can judge.
    colour sum{}, white{};
    sum.X = feature.red[0] + feature.green[0] + feature.blue[0];
    sum.Y = feature.red[1] + feature.green[1] + feature.blue[1];
    sum.Z = feature.red[2] + feature.green[2] + feature.blue[2];
    white.X = feature.white[0];
    white.Y = feature.white[1];
    white.Z = feature.white[2];
    // A negative answer, as for a white with Y = 0, ends the work before this step sets any tag.
    if (Colour_XYZ2Lab(&sum, white) < 0)
        return false;

    // With grid sizes given, the tone table counts play no part in the choice.
    const int type = grid ? LIBVEMU_PATCHLIST_GRID : matrixType(feature);
    if (!ok(LIBVEMU_DevEmu_AppendMatrixBaseTagUseToneData(profile, type, grid, measured, count, tone, toneCount)))
        return false;
    if (!ok(IccProfSetWTPTtag(profile, kD50[0], kD50[1], kD50[2])))
        return false;
    // The adaptation is computed into a buffer of its own, so when the white cannot be adapted the
    // identity is still intact and gets written; that case is no failure.
    double chad[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double adapted[9];
    if (IccProfGetChromaticAdaptationTransformsByBradford(white.X, white.Y, white.Z, adapted) == IccProfErrNone)
        std::memcpy(chad, adapted, sizeof chad);
    // The luminance tag takes the white's Y as measured, not scaled to 1.
    return ok(IccProfSetCHADtag(profile, chad)) && ok(IccProfSetLUMItag(profile, 0.0, white.Y, 0.0));
}

bool VDEVEMU_SetIccProfileLUTBasedTag(int32_t profile, const int* gridA, const int* gridB, const int* measuredGrid,
                                      const XYZColour* measured, int count, const XYZColour* tone, int toneCount)
{
    // Without tone readings the plain library call is used and toneCount is ignored.
    if (tone)
        return ok(LIBVEMU_DevEmu_AppendLUTBaseTagUseToneData(profile, gridA, gridB, nullptr, measuredGrid, measured,
                                                             count, tone, toneCount));
    return ok(LIBVEMU_DevEmu_AppendLUTBaseTag(profile, gridA, gridB, nullptr, measuredGrid, measured, count));
}

bool VDEVEMU_SetDevFeatureFromMeasuredData(int n, const XYZColour* measured, VSUBPIXEL_DEVICE_FEATURE* feature)
{
    // These checks and the array check below come before the first write, which is what leaves the
    // feature untouched on refusal.
    if (!gridSizeOk(n) || !measured || !feature)
        return false;
    VSUBPIXEL_TONE_TABLE* tables[3] = {&feature->redTone, &feature->greenTone, &feature->blueTone};
    for (VSUBPIXEL_TONE_TABLE* t : tables)
        if (!t->levels || !t->values)
            return false;
    const int top = n - 1;
    // For n = 3 white, red, green and blue are entries 26, 18, 6 and 2. Black alone is clamped at
    // zero.
    copyXYZ(feature->white, measured[gridIndex(n, top, top, top)], false);
    copyXYZ(feature->black, measured[0], true);
    copyXYZ(feature->red, measured[gridIndex(n, top, 0, 0)], false);
    copyXYZ(feature->green, measured[gridIndex(n, 0, top, 0)], false);
    copyXYZ(feature->blue, measured[gridIndex(n, 0, 0, top)], false);
    for (int i = 0; i < n; ++i) {
        // One pass walks the three single-channel ramps: for n = 3, step 1 reads entries 9, 3 and
        // 1.
        const size_t at[3] = {gridIndex(n, i, 0, 0), gridIndex(n, 0, i, 0), gridIndex(n, 0, 0, i)};
        for (int c = 0; c < 3; ++c) {
            tables[c]->levels[i] = gridLevel(i, n);
            const double y = measured[at[c]].Y;
            tables[c]->values[i] = y < 0.0 ? 0.0 : y;
        }
    }
    // The counts are set here and not read before, so the caller answers for n entries of room in
    // each table.
    for (VSUBPIXEL_TONE_TABLE* t : tables)
        t->count = n;
    return true;
}

} // extern "C"
