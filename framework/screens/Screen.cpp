/*
 * Holds one display's description and derives its colour gamut from the EDID. The constructor
 * copies the block and calls parseEDID, which reads four chromaticities and hands them to calcXYZ
 * for the XYZ values. Gamma calls are passed on to the colour management functions under the
 * device name.
 */
#include "vora/Screen.h"

#include <cstring>

#include "huecalc/huecalc.h"
#include "vora/ColorManagement.h"

namespace vora {

namespace {

const unsigned char kEdidHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

} // namespace

Screen::Screen(int x, int y, int width, int height, int colorDepth, bool mirroring, const std::string& deviceName,
               const std::vector<std::string>& deviceIDs, unsigned long nativeWidth, unsigned long nativeHeight,
               const unsigned char* edid, const std::string& serial, const std::string& product,
               unsigned long renderingWidth, unsigned long renderingHeight)
    : screenID_(std::to_string(x) + "x" + std::to_string(y)), x_(x), y_(y), width_(width), height_(height),
      colorDepth_(colorDepth), mirroring_(mirroring), deviceName_(deviceName), deviceIDs_(deviceIDs),
      nativeWidth_(nativeWidth), nativeHeight_(nativeHeight), serial_(serial), product_(product),
      renderingWidth_(renderingWidth), renderingHeight_(renderingHeight), hasEDID_(false)
{
    // A non-null pointer must reach a whole block of sizeof edid_ bytes; null is stored as zeros.
    if (edid)
        std::memcpy(edid_, edid, sizeof edid_);
    else
        std::memset(edid_, 0, sizeof edid_);
    // Cleared before parsing, because parseEDID leaves the gamut untouched when the header does
    // not match. The black point is not filled in there and stays zero.
    std::memset(&gamut_, 0, sizeof gamut_);
    parseEDID();
}

void Screen::parseEDID()
{
    if (std::memcmp(edid_, kEdidHeader, sizeof kEdidHeader) != 0)
        return;
    hasEDID_ = true;
    // Each chromaticity takes two bytes, x then y, hence the steps of two from 27.
    gamut_.red = getChromaFromEDID(edid_, 27);
    gamut_.green = getChromaFromEDID(edid_, 29);
    gamut_.blue = getChromaFromEDID(edid_, 31);
    gamut_.white = getChromaFromEDID(edid_, 33);
    // A gamut the arithmetic refuses keeps its chromaticities; the screen is listed all the same.
    calcXYZ(gamut_);
}

colour Screen::getChromaFromEDID(const unsigned char* edid, unsigned index)
{
    colour c;
    std::memset(&c, 0, sizeof c);
    // A null block or an index outside 27 to 33 gives an all-zero colour.
    if (!edid || index < 27 || index > 33)
        return c;
    // Low-order bits of all eight values: red and green in byte 25, blue and white in byte 26.
    unsigned low = edid[26] + 256u * edid[25];
    // Eight high bits come from the indexed byte and two low bits from the shared word. For red x
    // the shift is 68 - 54 = 14, the top of byte 25: 163 * 4 + 3 = 655, and 655 / 1024 is about
    // 0.6396. White y ends at shift 0.
    c.x = ((edid[index] * 4u) + ((low >> (68 - 2 * index)) & 3u)) / 1024.0;
    c.y = ((edid[index + 1] * 4u) + ((low >> (66 - 2 * index)) & 3u)) / 1024.0;
    return c;
}

std::int32_t Screen::calcXYZ(PrimaryColours& gamut)
{
    void* matrix = nullptr;
    std::int32_t rc = Colour_GetMatrix(&matrix, 0, gamut.red, gamut.green, gamut.blue, gamut.white);
    // Returns before the gamut is written, so the chromaticities survive and the XYZ values stay
    // as they were.
    if (rc < 0)
        return rc;
    colour* rgb[3] = {&gamut.red, &gamut.green, &gamut.blue};
    for (int column = 0; column < 3; ++column) {
        double y = 0; // a copy: the record's doubles are 4-byte packed
        // Row 1 of the matrix holds the luminances of red, green and blue relative to a white of
        // 1.
        Colour_GetMatrixValue(&y, matrix, 1, column);
        rgb[column]->Y = y;
    }
    gamut.white.Y = 1.0;
    // X and Z are computed from x, y and Y, so each Y has to be set before this.
    Colour_Yxy2XZ(&gamut.red);
    Colour_Yxy2XZ(&gamut.green);
    Colour_Yxy2XZ(&gamut.blue);
    Colour_Yxy2XZ(&gamut.white);
    Colour_ReleaseMatrix(matrix);
    return 0;
}

ErrorCode Screen::setVideoCardGamma(const double* red, const double* green, const double* blue) const
{
    return CMMSetVideoCardGamma(deviceName_, red, green, blue);
}

ErrorCode Screen::getVideoCardGamma(double* red, double* green, double* blue) const
{
    return CMMGetVideoCardGamma(deviceName_, red, green, blue);
}

bool Screen::operator==(const Screen& o) const
{
    // Mirroring, native and rendering size, EDID bytes and gamut are left out, so a change in
    // these alone keeps screens equal.
    return x_ == o.x_ && y_ == o.y_ && width_ == o.width_ && height_ == o.height_ && colorDepth_ == o.colorDepth_ &&
           getDeviceID() == o.getDeviceID() && serial_ == o.serial_ && product_ == o.product_;
}

} // namespace vora
