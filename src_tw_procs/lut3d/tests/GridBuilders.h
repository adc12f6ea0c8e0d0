// Grids the look-up tests share: lattices on given levels with an "out" function, and seeded random ones.
#pragma once

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "lut3d/C3D.h"
#include "lut3d/CIEColour.h"

namespace lut3d_test {

using Levels = std::vector<double>;
using OutFunction = std::function<void(double r, double g, double b, double& oR, double& oG, double& oB)>;

// A lattice: node (i, j, k) sits at (levelsR[i], levelsG[j], levelsB[k]) and holds out(in).
inline lut3d::C3D lattice(const Levels& levelsR, const Levels& levelsG, const Levels& levelsB, const OutFunction& out)
{
    lut3d::C3D grid;
    grid.resize(static_cast<int>(levelsR.size()), static_cast<int>(levelsG.size()), static_cast<int>(levelsB.size()));
    for (int i = 0; i < static_cast<int>(levelsR.size()); ++i) {
        for (int j = 0; j < static_cast<int>(levelsG.size()); ++j) {
            for (int k = 0; k < static_cast<int>(levelsB.size()); ++k) {
                grid.Rin(i, j, k) = levelsR[i];
                grid.Gin(i, j, k) = levelsG[j];
                grid.Bin(i, j, k) = levelsB[k];
                out(levelsR[i], levelsG[j], levelsB[k], grid.Rout(i, j, k), grid.Gout(i, j, k), grid.Bout(i, j, k));
            }
        }
    }
    return grid;
}

// n levels evenly from 0 to top.
inline Levels evenLevels(int n, double top)
{
    Levels levels;
    for (int i = 0; i < n; ++i) {
        levels.push_back(top * i / (n - 1));
    }
    return levels;
}

// Every node's "out" drawn at random in 0..65535.
inline void randomiseOut(lut3d::C3D& grid, std::mt19937& rng)
{
    std::uniform_real_distribution<double> value(0.0, 65535.0);
    int nR, nG, nB;
    grid.getsize(nR, nG, nB);
    for (int i = 0; i < nR; ++i) {
        for (int j = 0; j < nG; ++j) {
            for (int k = 0; k < nB; ++k) {
                grid.Rout(i, j, k) = value(rng);
                grid.Gout(i, j, k) = value(rng);
                grid.Bout(i, j, k) = value(rng);
            }
        }
    }
}

// Every node's "in" moved at random by up to spread on each channel: an irregular sampling.
inline void perturbIn(lut3d::C3D& grid, double spread, std::mt19937& rng)
{
    std::uniform_real_distribution<double> shift(-spread, spread);
    int nR, nG, nB;
    grid.getsize(nR, nG, nB);
    for (int i = 0; i < nR; ++i) {
        for (int j = 0; j < nG; ++j) {
            for (int k = 0; k < nB; ++k) {
                grid.Rin(i, j, k) += shift(rng);
                grid.Gin(i, j, k) += shift(rng);
                grid.Bin(i, j, k) += shift(rng);
            }
        }
    }
}

inline lut3d::CIEColour colour(double r, double g, double b)
{
    lut3d::CIEColour c;
    c.R = r;
    c.G = g;
    c.B = b;
    return c;
}

inline void identityOut(double r, double g, double b, double& oR, double& oG, double& oB)
{
    oR = r;
    oG = g;
    oB = b;
}

// Whether two doubles are the same to the bit (NaN to NaN, 0 not -0): fast paths must not round otherwise.
inline bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace lut3d_test
