// A monitor's adjustable state as the plug-in reads, stores and exchanges it (versioned byte form).
#pragma once

#include <cstdint>
#include <vector>

namespace vora {
class FlexByteArray;
}

class MonitorParameter {
public:
    // Version 3, every number 0, the switch off, the tables empty.
    MonitorParameter();
    ~MonitorParameter();

    // Reads the byte form from the array's read position. Short data reads as
    // 0 and false. Refuses (false, this record unchanged, the array read up to
    // the count) a table count larger than the entries the bytes left can
    // hold, so a peer cannot make it grow without bound. Lightness is read from version 2 on; before that it keeps
    // its previous value.
    bool initWithBytes(vora::FlexByteArray& bytes);
    // Appends the byte form; the entry count is the size of redLUT, and the
    // other two tables are read at the same index (0 past their end).
    // Lightness from version 2 on. Throws vora::invalid_argument for a value
    // the fixed-point form cannot hold.
    void writeToBytes(vora::FlexByteArray* bytes) const;
    // True when the emulation matrix is not the identity, within the precision
    // the byte form keeps.
    bool isEmulation() const;

    int32_t version;
    int32_t brightness;
    int32_t contrast;
    std::vector<double> redLUT;
    std::vector<double> greenLUT;
    std::vector<double> blueLUT;
    bool hlgSystemGammaEnable;
    int32_t hlgSystemGamma;
    int32_t hlgClipping;
    int32_t redHue;
    int32_t redSaturation;
    int32_t greenHue;
    int32_t greenSaturation;
    int32_t blueHue;
    int32_t blueSaturation;
    int32_t cyanHue;
    int32_t cyanSaturation;
    int32_t magentaHue;
    int32_t magentaSaturation;
    int32_t yellowHue;
    int32_t yellowSaturation;
    double redGain;
    double greenGain;
    double blueGain;
    double emulationMatrix[9]; // row-major, each row divided by its gain
    int32_t redLightness;
    int32_t greenLightness;
    int32_t blueLightness;
    int32_t cyanLightness;
    int32_t magentaLightness;
    int32_t yellowLightness;
};
