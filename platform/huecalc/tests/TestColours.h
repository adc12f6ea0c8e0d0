// Small builders of colour records shared by the libhuecalc tests.
#pragma once

#include "huecalc/huecalc.h"

inline colour xyzColour(double X, double Y, double Z)
{
    colour c{};
    c.X = X;
    c.Y = Y;
    c.Z = Z;
    return c;
}

inline colour xyYColour(double x, double y, double Y)
{
    colour c{};
    c.x = x;
    c.y = y;
    c.Y = Y;
    return c;
}

inline colour labColour(double L, double a, double b)
{
    colour c{};
    c.L = L;
    c.a = a;
    c.b = b;
    return c;
}

// D50 white at Y = 100.
inline colour whiteD50() { return xyzColour(96.42, 100.0, 82.49); }

// The colour with the given L*a*b* against the white, carried by its X, Y, Z.
inline colour fromLab(double L, double a, double b, const colour& white)
{
    colour c = labColour(L, a, b);
    Colour_Lab2XYZ(&c, white);
    return c;
}
