// Chromaticity-plane geometry of the procs plug-in: lines, polygons and moving a target into the primaries' triangle.
#pragma once

#include <cstdint>

#include "huecalc/ColourRecords.h"

// The same functions are built into the profile library in namespace tw; its
// header includes the declarations below inside that namespace.
#include "chromaticity_geometry_functions.inc"
