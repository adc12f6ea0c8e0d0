// Chromaticity-plane geometry of the gamut adjustment and its colour-matrix round.
#pragma once

#include <cstdint>

#include "huecalc/ColourRecords.h"
#include "twbase/MatrixTmp.h"

struct APoint {
    double x;
    double y;
};

// a*x + b*y + c = 0; built with b = 1, or a = 1, b = 0 when vertical.
struct AStraightLine {
    double a;
    double b;
    double c;
};

// Closed ring of the first `count` points.
struct APolygon {
    int32_t count;
    APoint points[256];
};

AStraightLine CalcStraightLinePassesByTwoPoints(APoint p1, APoint p2);
AStraightLine CalcNormalLineFromPointToLine(APoint p, AStraightLine l);
// 1 above, 2 below, 0 on the line; for a vertical line 1 right, 2 left.
int ComparePointAndExpression(APoint p, AStraightLine l);
// False, out untouched, for two vertical or two parallel lines.
bool GetIntersectionOfTwoLines(AStraightLine l1, AStraightLine l2, APoint* out);
// The strip beyond edge a-b of the triangle a, b, c, up to the unit square's far corner.
APolygon CalcPolygonOutOfGamut(APoint a, APoint b, APoint c);
// Non-zero winding with a ray towards +x.
bool IsInPolygon(APoint p, APolygon poly);
// 0 inside, 1..3 nearest vertex (red, green, blue), 4..6 beyond edge gb, rb, rg.
unsigned GetAreaForChromaticity(colour point, colour red, colour green, colour blue);
// Foot of the perpendicular from p to line ab.
APoint CalcIntersectionOfNormalLine(APoint a, APoint b, APoint p);
// The target's chromaticity moved into the primaries' triangle; only x, y set.
colour RecalcTargetxy(colour target, colour red, colour green, colour blue);

// One colour-matrix round for the primary in `column` (0 red, 1 green, 2 blue):
// true when within tolerance. Otherwise moves that column and rescales the
// matrix so every row sums to 1. Throws twerror_exception TWCode::kColourCalculation for
// degenerate primaries or a singular updated matrix (the matrix then holds
// the moved column), vora::kErrorInvalidArgument for a bad column or non-finite result.
bool GamutCalibration(colour target, colour measured, colour red, colour green, colour blue, colour white,
                      double tolerance, int column, matrixtmp<double>* matrix);
