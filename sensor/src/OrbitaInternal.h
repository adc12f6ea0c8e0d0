// Library-internal ORBITA functions: measurement with chosen settings, single zero adjust, hint, state reset.
#pragma once

#include "ORBITA/ORBITA.h"

struct PR84_INTERNAL_STATE;

extern "C" {

ORBITA_API void intORBITAsetparam(ORBITAdevhdl handle, int sensitivity, int gain, int averaging);
ORBITA_API int intORBITAmeasext(ORBITAdevhdl handle, PR84_INTERNAL_STATE* results, ORBITAresult* result);
ORBITA_API int intORBITAautomeas(ORBITAdevhdl handle, ORBITAresult* result);
ORBITA_API int intORBITAautomeas_high(ORBITAdevhdl handle, ORBITAresult* result);
ORBITA_API int ORBITAmeas(ORBITAdevhdl handle, ORBITAresult* result, ORBITAparams* params);
ORBITA_API int ORBITAcal(ORBITAdevhdl handle, ORBITAparams* params);
ORBITA_API void ORBITAhint(ORBITAdevhdl handle, ORBITAresult* result);
ORBITA_API void intORBITAXYZtoRGB(const float* xyz, int32_t* rgb);

// Tests: the library's shared state back to its load-time values (no device may be open).
ORBITA_API void intORBITAresetstate();
}
