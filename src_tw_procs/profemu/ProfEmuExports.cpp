/*
 * Adapts the C++ computation to plain functions that answer with counts and bools. Creation runs
 * prepare and then run on one local ProfEmuComputation, with rows computed on the calling thread.
 * Loading first neutralises the stages ahead of the 3D LUT, then writes the table.
 */
#include "profemu/ProfEmuExports.h"

#include <algorithm>
#include <cstdint>

#include "clock/Clock.h"
#include "profemu/ProfEmuComputation.h"
#include "twbase/dxerror_exception.h"

int32_t ProfEmu_GetDataCount(const char* serial, const char* product)
{
    // The cube is taken in 64 bits and capped: 1291^3 is 2151685171, which an int32_t cannot hold.
    const int64_t n = DxCtrlGet3DLUTGridCount(serial, product);
    return static_cast<int32_t>(std::min<int64_t>(n * n * n, INT32_MAX));
}

bool ProfEmu_CreateEmulationData(const char* serial, const char* product, const char* source, const char* destination,
                                 int32_t intent, int32_t flags, DXC_3DLUT_VALUE_DIRECT* out)
{
    if (!out)
        return false;
    ProfEmuComputation computation;
    if (computation.prepare(serial, product, source, destination, intent, flags) != 0)
        return false;
    // stopping() is asked after each row; true ends run with kErrorTimeout, reported here as
    // false.
    return computation.run(out, [](unsigned, unsigned) { return twqz::clock::stopping(); }) == 0;
}

bool ProfEmu_ApplyEmulationData(const char* serial, const char* product, const DXC_3DLUT_VALUE_DIRECT* entries,
                                unsigned count)
{
    const unsigned n = DxCtrlGet3DLUTGridCount(serial, product);
    // Nothing is written unless the whole table fits the monitor.
    if (!entries || n == 0 || n > ProfEmuComputation::kMaxGrid || count != n * n * n)
        return false;

    double identity[256];
    for (int i = 0; i < 256; ++i)
        identity[i] = i / 255.0;
    int32_t codes[3];
    // The three codes are checked after the loop, so a failed LUT does not keep the later ones
    // from being written.
    for (int c = 0; c < 3; ++c)
        codes[c] = DxCtrlSetLUT(serial, product, static_cast<DxCtrlLUTKind>(c + 1), identity, nullptr);
    for (int32_t code : codes)
        if (dxIsFailure(code))
            return false;

    uint16_t matrices = 0;
    if (dxIsFailure(DxCtrlGetColorMatrixCount(serial, product, &matrices)))
        return false;
    const double unit[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Middle index: 3 matrices give (3 - 1) / 2 = 1.
    if (dxIsFailure(DxCtrlSetColorMatrix(serial, product, static_cast<uint16_t>((int(matrices) - 1) / 2), unit)))
        return false;
    return !dxIsFailure(DxCtrlSet3DLUTDirect(serial, product, entries, static_cast<int>(n)));
}
