// The luminance estimate's monitor reads answered by the monitor-control library for one monitor.
#pragma once

#include <string>

#include "calibration/ALuminanceMonitor.h"

// Binds the monitor reads to one serial and product. It holds its own copies of both strings, so
// the names given to the constructor need not outlive it, and every read hands them to the library
// as C strings.
class DxcLuminanceMonitor : public ALuminanceMonitor {
public:
    DxcLuminanceMonitor(std::string serial, std::string product);

    int32_t getSystemChromaticity(PrimaryColours* out) override;
    int32_t getColorMatrixCount(uint16_t* count) override;
    int32_t getColorMatrix(uint16_t index, double* matrix) override;
    int32_t getBrightnessForStep(long* step) override;
    int32_t getRangeBrightnessForStep(long* max, long* min) override;
    int32_t supportedContrast() override;
    int32_t getContrastForStep(long* step) override;
    int32_t getRangeContrastForStep(long* max, long* min) override;
    int32_t getLUT(int channel, double* table) override;

private:
    std::string serial_;
    std::string product_;
};
