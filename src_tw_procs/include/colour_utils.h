// Colour utilities of the procs plug-in: D50 white, Bradford matrix, chromatic adaptation.
#pragma once

#include "huecalc/ColourRecords.h"
#include "twbase/MatrixTmp.h"

// The same functions are built into the profile library in namespace tw; its
// header includes the declarations below inside that namespace.
#include "colour_utils_functions.inc"
