#include "twcommon/IccProfHLG3DLUT.h"

#include <cmath>

#include "huecalc/huecalc.h"
#include "profilekit/ProfileKit.h"

namespace {

// The colour library's failures leave the profile unusable: the value ProfileKit leaves free for it.
constexpr IccProfError kUnusableInput = static_cast<IccProfError>(5);

std::array<double, 1024> makeLutHLG()
{
    const double a = 0.17883277, b = 0.28466892, c = 0.55991073;
    std::array<double, 1024> lut{};
    for (int i = 0; i < 1024; ++i) {
        const double e = i / 1023.0;
        lut[i] = e <= 0.5 ? e * e / 3.0 : (std::exp((e - c) / a) + b) / 12.0;
    }
    lut[1023] = 1.0; // exactly, so that full signal is exactly the white
    return lut;
}

// Nearest table entry; values outside 0..1 (or not a number) stay on the table's ends.
int lutIndex(double v)
{
    if (!(v > 0.0))
        return 0;
    if (v >= 1.0)
        return 1023;
    return static_cast<int>(v * 1023.0 + 0.5);
}

// RGBtoXYZForHLG with N = 12^systemGamma given, which a whole grid shares.
void hlgToXYZ(void* matrix, double systemGamma, double N, const double* lut, double r, double g, double b, double* X,
              double* Y, double* Z)
{
    const double R = 12.0 * lut[lutIndex(r)];
    const double G = 12.0 * lut[lutIndex(g)];
    const double B = 12.0 * lut[lutIndex(b)];
    const double Ys = 0.2627 * R + 0.6780 * G + 0.0593 * B;
    const double P = std::pow(Ys, systemGamma);
    double Rd = 0.0, Gd = 0.0, Bd = 0.0;
    if (Ys != 0.0) {
        Rd = R / Ys * P / N;
        Gd = G / Ys * P / N;
        Bd = B / Ys * P / N;
    }
    if (COLOUR_ConvUsingMatrix(X, Y, Z, matrix, Rd, Gd, Bd) < 0)
        throw kUnusableInput;
}

struct MatrixHandle {
    void* matrix = nullptr;
    ~MatrixHandle()
    {
        if (matrix)
            Colour_ReleaseMatrix(matrix);
    }
};

} // namespace

namespace tw {
namespace profile {

const std::array<double, 1024> LutHLG = makeLutHLG();

void RGBtoXYZForHLG(void* matrix, double systemGamma, const double* lut, double r, double g, double b, double* X,
                    double* Y, double* Z)
{
    hlgToXYZ(matrix, systemGamma, std::pow(12.0, systemGamma), lut, r, g, b, X, Y, Z);
}

void GetIccProf3DLUTFromHLGSystemGamma(PrimaryColours primaries, double systemGamma, const RGBColour* patches,
                                       int count, signed char reflectBlack, XYZColour* out)
{
    const double Yw = primaries.white.Y;
    const double Yk = primaries.black.Y;
    for (colour* c : {&primaries.red, &primaries.green, &primaries.blue, &primaries.white})
        if (Colour_XYZ2Yxy_UsingOneStruct(c) < 0)
            throw kUnusableInput;

    MatrixHandle m;
    if (COLOUR_Get_hMatrix(&m.matrix, 0, primaries.red.x, primaries.red.y, primaries.green.x, primaries.green.y,
                           primaries.blue.x, primaries.blue.y, primaries.white.x, primaries.white.y) < 0)
        throw kUnusableInput;

    const double k = reflectBlack == 1 ? Yk / Yw : 0.0;
    std::array<double, 1024> table;
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = LutHLG[i] * (1.0 - k) + k;

    const double N = std::pow(12.0, systemGamma);
    for (int i = 0; i < count; ++i) {
        double X = 0.0, Y = 0.0, Z = 0.0;
        hlgToXYZ(m.matrix, systemGamma, N, table.data(), patches[i].R / 255.0, patches[i].G / 255.0,
                 patches[i].B / 255.0, &X, &Y, &Z);
        const double sum = X + Y + Z;
        out[i].X = X * Yw;
        out[i].Y = Y * Yw;
        out[i].Z = Z * Yw;
        // A patch without light has no chromaticity of its own: the white's keeps every tag finite.
        out[i].x = sum != 0.0 ? X / sum : primaries.white.x;
        out[i].y = sum != 0.0 ? Y / sum : primaries.white.y;
    }
}

} // namespace profile
} // namespace tw
