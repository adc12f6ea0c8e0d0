// Emulation-data library: the monitor's 3D-LUT grid, emulation data computed for it and loading them into the monitor.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One node of a monitor 3D LUT: R, G, B on the 0..65535 scale. */
typedef struct EmulationEntry {
    uint16_t R, G, B;
} EmulationEntry;

/* What passes between the callers and this library: the monitor's colour matrix (row by row), its
 * three 1D tables (red, green, blue; 0..1), the 3D-LUT grid size N and N^3 entries, blue varying
 * fastest ((r * N + g) * N + b). entries is null when the record carries none. */
typedef struct EmulationData {
    double matrix[3][3];
    double tables[3][256];
    uint16_t gridPoints;
    EmulationEntry* entries;
} EmulationData;

/* Verdicts of LIBVEMU_FilmEmu_Check3DLUTFile. */
#define LIBVEMU_FILMLUT_OK ((int8_t)0)
#define LIBVEMU_FILMLUT_UNREADABLE ((int8_t)-1) /* no such file, or it cannot be read */
#define LIBVEMU_FILMLUT_BAD_FORMAT ((int8_t)-2) /* not a film 3D LUT */
#define LIBVEMU_FILMLUT_BAD_SIZE ((int8_t)-3)   /* a grid outside 2..65, or a node count that does not match */

/* The largest film-LUT file the library reads. */
#define LIBVEMU_FILMLUT_MAX_BYTES (16 * 1024 * 1024)

/* Grid points per axis of the monitor's 3D LUT (what DxCtrlGet3DLUTGridCount reports); 0 for a
 * monitor without one, or none connected. */
uint16_t LIBVEMU_GetNum3DLUTPoints(const char* serial, const char* product);

/* Loads the record into the monitor's present mode: its tables become the 1D LUT of the mode, its
 * matrix the middle colour matrix, its entries the 3D LUT, which is switched on. gridPoints must be
 * the monitor's N and entries hold N^3 nodes; anything else is refused before the monitor changes. */
int32_t LIBVEMU_ApplyEmulationData(const char* serial, const char* product, EmulationData data);

/* Stores the record's 3D LUT in emulation slot `index` of the monitor (as DxCtrlSaveAtIndex kind 3
 * stores it). The entries are read only during the call. */
int32_t LIBVEMU_ApplyEmulationDataToEmuLUT(const char* serial, const char* product, int32_t index, EmulationData data);

/* Emulation of an ICC profile: every node of the monitor's 3D LUT goes from profile `source` (the
 * profile to emulate) to `destination` (the monitor's) with rendering intent `intent` (0..3) and the
 * transform flags, then through the monitor's present tables and matrix (monitorData), so that the
 * table alone shows what the transform followed by the present pipeline would. out->gridPoints must
 * be the monitor's N and out->entries a buffer of N^3 nodes; out's tables and matrix become identity.
 * Both profiles are RGB profiles. */
int32_t LIBVEMU_ProfEmu_CreateEmulationData(const char* serial, const char* product, EmulationData monitorData,
                                            const char* source, const char* destination, int32_t intent, int32_t flags,
                                            EmulationData* out);

/* Emulation of another device through its ICC profile (`source`); otherwise as the profile emulation. */
int32_t LIBVEMU_DevEmu_CreateEmulationData(const char* serial, const char* product, EmulationData monitorData,
                                           const char* source, const char* destination, int32_t intent, int32_t flags,
                                           EmulationData* out);

/* Emulation of a film look: filmData holds a film 3D LUT as its file holds it (length bytes; see
 * LIBVEMU_FilmEmu_Check3DLUTFile), which maps each node before the monitor's present tables and
 * matrix. filmParameter is reserved and not used. */
int32_t LIBVEMU_FilmEmu_CreateEmulationData(const char* serial, const char* product, EmulationData monitorData,
                                            const unsigned char* filmData, int32_t length, int32_t filmParameter,
                                            EmulationData* out);

/* Checks a film 3D-LUT file: text, '#' starts a comment; a line "GRID n" (n 2..65), then n^3 lines of
 * three numbers 0..1 (R G B), red varying fastest. Answers one of the LIBVEMU_FILMLUT_ verdicts. */
int8_t LIBVEMU_FilmEmu_Check3DLUTFile(const char* path);

#ifdef __cplusplus
} // extern "C"

static_assert(sizeof(EmulationEntry) == 6, "3D-LUT node");
static_assert(offsetof(EmulationData, matrix) == 0, "matrix first");
static_assert(offsetof(EmulationData, tables) == 72, "tables after the matrix");
static_assert(offsetof(EmulationData, gridPoints) == 6216, "grid size after the tables");
static_assert(offsetof(EmulationData, entries) == (sizeof(void*) == 8 ? 6224 : 6220), "entries last");
static_assert(sizeof(EmulationData) == (sizeof(void*) == 8 ? 6232 : 6224), "emulation record");
#endif
