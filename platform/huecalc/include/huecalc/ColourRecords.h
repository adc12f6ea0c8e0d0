// The colour value records every colour procedure passes; one layout for the whole system.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// One colour in several colour spaces at once. Clear it to zeros before
// filling it: a value nobody set reads 0.
typedef struct colour {
    double cyan;      // CMYK, 0..1
    double magenta;
    double yellow;
    double black;
    double red;       // device drive, 0..1
    double green;
    double blue;
    double X;         // CIE 1931 tristimulus; Y in cd/m2 for a measurement
    double Y;
    double Z;
    double x;         // CIE 1931 chromaticity
    double y;
    uint32_t colourTemperature; // correlated colour temperature, kelvin
    double L;         // CIE 1976 L*a*b*
    double a;
    double b;
    double reserved1; // owned by the colour-arithmetic library
    double reserved2;
} colour;

// The five reference colours of a display, in this fixed order.
typedef struct PrimaryColours {
    colour red;
    colour green;
    colour blue;
    colour white;
    colour black;
} PrimaryColours;

// A patch colour: R, G, B (0..1, or 0..255 where the caller says so).
typedef struct RGBColour {
    double R;
    double G;
    double B;
} RGBColour;

// An XYZ triple with its chromaticity.
typedef struct XYZColour {
    double X;
    double Y;
    double Z;
    double x;
    double y;
} XYZColour;

#ifdef __cplusplus
} // extern "C"

static_assert(sizeof(colour) == 18 * 8, "colour layout: 17 doubles and a 32-bit temperature padded to 8");
static_assert(sizeof(PrimaryColours) == 5 * sizeof(colour), "PrimaryColours layout");
static_assert(sizeof(RGBColour) == 24, "RGBColour layout");
static_assert(sizeof(XYZColour) == 40, "XYZColour layout");
#endif
