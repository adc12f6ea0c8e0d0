// RGB through a monitor's pipeline stages: per-channel 1D tables, a 3 x 3 matrix and a tetrahedral 3D look-up.
#pragma once

#include <cstdint>
#include <vector>

#include "lut3d/C3D.h"
#include "lut3d/CIEColour.h"
#include "lut3d/NearestCell.h"

namespace lut3d {

// out = table[in] per channel; the inputs must index the tables.
uint32_t Apply1DLUT(int r, int g, int b, unsigned short* tableR, unsigned short* tableG, unsigned short* tableB,
                    int& outR, int& outG, int& outB);

// Inputs 0..65535 on 256-entry tables (entry i for 257 i), interpolated and scaled to 65535 / high. An input
// outside 0..65535 (or NaN) answers vora::kErrorInvalidArgument and leaves the outputs as they were.
uint32_t ApplyPrecise1DLUT(double r, double g, double b, unsigned short* tableR, unsigned short* tableG,
                           unsigned short* tableB, unsigned short& low, unsigned short& high, double& outR,
                           double& outG, double& outB);

// Row i of the matrix gives output channel i; the int form truncates toward zero (a product that is NaN or
// past the int range answers vora::kErrorInvalidArgument and leaves the outputs as they were).
uint32_t ApplyMatrix(int r, int g, int b, double (*m)[3], int& outR, int& outG, int& outB);
uint32_t ApplyMatrix(double r, double g, double b, double (*m)[3], double& outR, double& outG, double& outB);

// Through f1: vora::kErrorGeneral, outputs untouched, when no tetrahedron encloses the input. The int form
// truncates toward zero; a result that is NaN or past the int range fails the same way.
uint32_t Apply3DLUT(int r, int g, int b, C3D& grid, int& outR, int& outG, int& outB);
uint32_t Apply3DLUT(double r, double g, double b, C3D& grid, double& outR, double& outG, double& outB);
// The same through f1v3.
uint32_t Apply3DLUT2(double r, double g, double b, C3D& grid, double& outR, double& outG, double& outB);

// Tetrahedral look-up on the grid's "in" values: the nearest cell by the corner-distance sum, then the 27
// cells around it, five tetrahedra each; true when one enclosed the input and out's R, G, B were written.
// On a grid whose nodes sit on per-axis levels the cell is found by index arithmetic, to the same bits.
bool f1(CIEColour& out, const CIEColour& in, C3D& grid);
// The second half of f1: the 27 cells around a given nearest unit cell.
bool f1Around(CIEColour& out, const CIEColour& in, const C3D& grid, const NearestCell::Cell& nearest);
// As f1, then cubes of wider and of backward edges around the same nearest cell.
bool f1v2(CIEColour& out, const CIEColour& in, C3D& grid);
// Cells of every step size in turn, each step with its own nearest cell; the first step that holds the input
// gives the result.
bool f1v3(CIEColour& out, const CIEColour& in, C3D& grid);

// True when p lies in the tetrahedron c1..c4; the weights are then the volumes p forms with the face
// opposite each vertex (left unwritten otherwise).
bool f2(double& w1, double& w2, double& w3, double& w4, const CIEColour& c1, const CIEColour& c2, const CIEColour& c3,
        const CIEColour& c4, const CIEColour& p);
// out's R, G, B = the weighted mean of c1..c4.
bool f3(CIEColour& out, const double& w1, const double& w2, const double& w3, const double& w4, const CIEColour& c1,
        const CIEColour& c2, const CIEColour& c3, const CIEColour& c4);

// Every node's out = its truncated in carried through the grids in turn (a grid that cannot look a value up
// passes it on); vora::kErrorGeneral for a grid without nodes.
uint32_t Merge3DLUT(C3D& grid, std::vector<C3D> grids);

// The exponent p that best fits levels^p to the normalised curve; vora::kErrorInvalidArgument, *power
// untouched, for a count below 1 or a missing array.
uint32_t EstimatePower(int count, int* levels, double* curve, double* power);

} // namespace lut3d
