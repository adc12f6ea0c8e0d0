// Exported RGB-to-XYZ matrices of a set of primaries and a white.
#include "Boundary.h"
#include "Matrix3.h"
#include "MatrixRegistry.h"
#include "huecalc/huecalc.h"

using namespace huecalc;

namespace {

// Gives the XYZ of a chromaticity at Y = 1. For x = 0.3127, y = 0.3290 this is X = 0.9505, Y = 1,
// Z = 0.3583 / 0.3290 = 1.0891.
Matrix3::Vector xyzOfChromaticity(double x, double y)
{
    requireFinite(x, "x");
    requireFinite(y, "y");
    if (y == 0.0)
        badArgument("y is 0");
    return {x / y, 1.0, (1.0 - x - y) / y};
}

// Normalised primary matrix: columns are the primaries' XYZ scaled so that
// R = G = B = 1 gives the white with Y = 1.
Matrix3 primaryMatrix(double xR, double yR, double xG, double yG, double xB, double yB, double xW, double yW)
{
    const Matrix3::Vector r = xyzOfChromaticity(xR, yR);
    const Matrix3::Vector g = xyzOfChromaticity(xG, yG);
    const Matrix3::Vector b = xyzOfChromaticity(xB, yB);
    const Matrix3::Vector w = xyzOfChromaticity(xW, yW);
    // Row-major input, so each primary fills a column: the first row holds the three X values, the
    // second the three Y values, the third the three Z values.
    const Matrix3 p({r[0], g[0], b[0], r[1], g[1], b[1], r[2], g[2], b[2]});
    // Solves p * s = w for the amount of each primary that together add up to the white. Primaries
    // on one line have no such solution, and inverse() throws for them.
    const Matrix3::Vector s = p.inverse() * w;
    Matrix3 m;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            m.at(row, col) = p.at(row, col) * s[col];
    return m;
}

// Direction 0 stores RGB to XYZ and direction 1 its inverse, XYZ to RGB. The registry owns the
// stored matrix and the caller must hand the handle to Colour_ReleaseMatrix. On failure *matrix is
// not written.
int32_t makeMatrix(void** matrix, int direction, double xR, double yR, double xG, double yG, double xB, double yB,
                   double xW, double yW)
{
    return guarded([&] {
        required(matrix, "matrix");
        if (direction != 0 && direction != 1)
            badArgument("unknown direction");
        Matrix3 m = primaryMatrix(xR, yR, xG, yG, xB, yB, xW, yW);
        if (direction == 1)
            m = m.inverse();
        *matrix = MatrixRegistry::instance().add(m);
    });
}

} // namespace

extern "C" {

int32_t Colour_GetMatrix(void** matrix, int direction, colour red, colour green, colour blue, colour white)
{
    return makeMatrix(matrix, direction, red.x, red.y, green.x, green.y, blue.x, blue.y, white.x, white.y);
}

int32_t COLOUR_Get_hMatrix(void** matrix, int direction, double xR, double yR, double xG, double yG, double xB,
                           double yB, double xW, double yW)
{
    return makeMatrix(matrix, direction, xR, yR, xG, yG, xB, yB, xW, yW);
}

// Indices are zero-based, and the check must come first because Matrix3::at does no bounds
// checking of its own.
int32_t Colour_GetMatrixValue(double* value, void* matrix, int row, int column)
{
    return guarded([&] {
        required(value, "value");
        if (row < 0 || row > 2 || column < 0 || column > 2)
            badArgument("row or column outside 0..2");
        *value = MatrixRegistry::instance().get(matrix).at(row, column);
    });
}

// The parameter names fit a direction 0 matrix. With a direction 1 handle, XYZ goes in through R,
// G, B and linear RGB comes out through X, Y, Z. Nothing is clamped.
int32_t COLOUR_ConvUsingMatrix(double* X, double* Y, double* Z, void* matrix, double R, double G, double B)
{
    return guarded([&] {
        required(X, "X");
        required(Y, "Y");
        required(Z, "Z");
        const Matrix3::Vector xyz = MatrixRegistry::instance().get(matrix) * Matrix3::Vector{R, G, B};
        *X = xyz[0];
        *Y = xyz[1];
        *Z = xyz[2];
    });
}

// Ends the life of the handle; releasing it a second time is reported as an unknown handle.
int32_t Colour_ReleaseMatrix(void* matrix)
{
    return guarded([&] { MatrixRegistry::instance().release(matrix); });
}

} // extern "C"
