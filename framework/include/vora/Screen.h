// One active display: position, size, identity from its EDID, native size, scale and gamut.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "huecalc/ColourRecords.h"
#include "vora/ErrorCode.h"

namespace vora {

class Screen {
public:
    Screen(int x, int y, int width, int height, int colorDepth, bool mirroring, const std::string& deviceName,
           const std::vector<std::string>& deviceIDs, unsigned long nativeWidth, unsigned long nativeHeight,
           const unsigned char* edid, const std::string& serial, const std::string& product,
           unsigned long renderingWidth, unsigned long renderingHeight);

    // "<x>x<y>", for example 0x0, 1920x0 or -1080x0.
    const std::string& getScreenID() const { return screenID_; }
    int getX() const { return x_; }
    int getY() const { return y_; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    int getColorDepth() const { return colorDepth_; }
    bool isMirroringSet() const { return mirroring_; }
    const std::string& getDeviceName() const { return deviceName_; }
    std::vector<std::string> getDeviceIDs() const { return deviceIDs_; }
    // The first device id, or an empty text.
    std::string getDeviceID() const { return deviceIDs_.empty() ? std::string() : deviceIDs_.front(); }
    unsigned long getNativeWidth() const { return nativeWidth_; }
    unsigned long getNativeHeight() const { return nativeHeight_; }
    unsigned long getRenderingWidth() const { return renderingWidth_; }
    unsigned long getRenderingHeight() const { return renderingHeight_; }
    const std::string& getSerial() const { return serial_; }
    const std::string& getProduct() const { return product_; }
    bool hasEDID() const { return hasEDID_; }
    PrimaryColours getGamut() const { return gamut_; }

    // x and y of the chromaticity whose high bits sit at EDID byte `index` (27 red, 29 green,
    // 31 blue, 33 white); every other field 0.
    static colour getChromaFromEDID(const unsigned char* edid, unsigned index);
    // Y, X and Z of red, green, blue (Y from the RGB-to-XYZ matrix) and white (Y = 1) from their
    // chromaticities; a negative result of the colour arithmetic is returned and leaves only x, y.
    static std::int32_t calcXYZ(PrimaryColours& gamut);

    // Three curves of 256 values into and out of the display's video-card gamma table.
    ErrorCode setVideoCardGamma(const double* red, const double* green, const double* blue) const;
    ErrorCode getVideoCardGamma(double* red, double* green, double* blue) const;

    // Position, size, depth, device id, serial and product; nothing else is compared.
    bool operator==(const Screen& other) const;
    bool operator!=(const Screen& other) const { return !(*this == other); }

private:
    void parseEDID();

    std::string screenID_;
    int x_, y_, width_, height_, colorDepth_;
    bool mirroring_;
    std::string deviceName_;
    std::vector<std::string> deviceIDs_;
    unsigned long nativeWidth_, nativeHeight_;
    unsigned char edid_[128];
    std::string serial_, product_;
    unsigned long renderingWidth_, renderingHeight_;
    bool hasEDID_;
    PrimaryColours gamut_;
};

} // namespace vora
