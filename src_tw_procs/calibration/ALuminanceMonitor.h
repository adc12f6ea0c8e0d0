// The monitor reads of the luminance estimate; one monitor, answered by the monitor-control library.
#pragma once

#include <cstdint>

#include "huecalc/ColourRecords.h"

// Each call is the monitor-control call of the same name for one monitor
// (serial and product fixed by the implementation) and returns its result.
class ALuminanceMonitor {
public:
    virtual ~ALuminanceMonitor() = default;

    virtual int32_t getSystemChromaticity(PrimaryColours* out) = 0;
    virtual int32_t getColorMatrixCount(uint16_t* count) = 0;
    // Nine doubles, row-major.
    virtual int32_t getColorMatrix(uint16_t index, double* matrix) = 0;
    virtual int32_t getBrightnessForStep(long* step) = 0;
    virtual int32_t getRangeBrightnessForStep(long* max, long* min) = 0;
    // 1 when the monitor has contrast control.
    virtual int32_t supportedContrast() = 0;
    virtual int32_t getContrastForStep(long* step) = 0;
    virtual int32_t getRangeContrastForStep(long* max, long* min) = 0;
    // channel 1, 2, 3 for R, G, B; 256 values 0..1.
    virtual int32_t getLUT(int channel, double* table) = 0;
};
