// The colour value records every colour procedure passes; one layout for the whole system.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Packed to 4 bytes: the records cross library boundaries by value and sit at
// fixed offsets inside monitor records (colour is 140 bytes, x at 80, y at 88).
// Their doubles may therefore sit at 4-byte addresses: prefer copying a member
// to holding a double* into a record.
#pragma pack(push, 4)

// One colour in several colour spaces at once. Clear it to zeros before
// filling it: a value nobody set reads 0.
typedef struct colour {
    double cyan; // CMYK, 0..1
    double magenta;
    double yellow;
    double black;
    double red; // device drive, 0..1
    double green;
    double blue;
    double X; // CIE 1931 tristimulus; Y in cd/m2 for a measurement
    double Y;
    double Z;
    double x; // CIE 1931 chromaticity
    double y;
    uint32_t colourTemperature; // correlated colour temperature, kelvin
    double L;                   // CIE 1976 L*a*b*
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

#pragma pack(pop)

#ifdef __cplusplus
} // extern "C"

#include <cstddef>
static_assert(sizeof(colour) == 140, "colour layout: 17 doubles and a 32-bit temperature, 4-byte packed");
static_assert(offsetof(colour, X) == 56 && offsetof(colour, x) == 80 && offsetof(colour, y) == 88, "colour offsets");
static_assert(offsetof(colour, colourTemperature) == 96 && offsetof(colour, L) == 100, "colour offsets");
static_assert(sizeof(PrimaryColours) == 700, "PrimaryColours layout");
static_assert(sizeof(RGBColour) == 24, "RGBColour layout");
static_assert(sizeof(XYZColour) == 40, "XYZColour layout");
#endif
