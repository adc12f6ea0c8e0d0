/*
 * Fills one group of fields in a colour record taken by value, so the caller's record stays
 * unchanged and other groups are not recomputed.
 */
#include "MCColour.h"

colour colour_with_RGB(double R, double G, double B, colour c)
{
    c.red = R;
    c.green = G;
    c.blue = B;
    return c;
}

colour colour_with_XYZ(double X, double Y, double Z, colour c)
{
    c.X = X;
    c.Y = Y;
    c.Z = Z;
    return c;
}

colour colour_with_Yxy(double Y, double x, double y, colour c)
{
    c.Y = Y;
    c.x = x;
    c.y = y;
    return c;
}

colour colour_with_Lab(double L, double a, double b, colour c)
{
    c.L = L;
    c.a = a;
    c.b = b;
    return c;
}
