// Small constructors of colour records: each writes three fields and keeps the rest.
#pragma once

#include "huecalc/ColourRecords.h"

colour colour_with_RGB(double R, double G, double B, colour c = colour{});
colour colour_with_XYZ(double X, double Y, double Z, colour c = colour{});
colour colour_with_Yxy(double Y, double x, double y, colour c = colour{});
colour colour_with_Lab(double L, double a, double b, colour c = colour{});
