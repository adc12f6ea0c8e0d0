// The measured features of a display device: its white, black and primaries, and its tone tables.
#pragma once

#include <stdint.h>

extern "C" {

// A level table: count levels (0..255) and their values; the arrays belong to whoever filled it.
typedef struct VSUBPIXEL_TONE_TABLE {
    int32_t count;
    int32_t* levels;
    double* values;
} VSUBPIXEL_TONE_TABLE;

typedef struct VSUBPIXEL_DEVICE_FEATURE {
    double white[3]; // X, Y, Z
    double black[3];
    double red[3]; // primaries at full level
    double green[3];
    double blue[3];
    VSUBPIXEL_TONE_TABLE redTone; // ramp levels and their luminance Y
    VSUBPIXEL_TONE_TABLE greenTone;
    VSUBPIXEL_TONE_TABLE blueTone;
    VSUBPIXEL_TONE_TABLE fourth; // the grey table of the emulation library; only its count is read here
} VSUBPIXEL_DEVICE_FEATURE;

} // extern "C"
