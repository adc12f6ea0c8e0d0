// Light-box tuner library: brings the selected light box to a target luminance, measured by the caller.
#pragma once

#include <atomic>
#include <cstdint>

#include "huecalc/ColourRecords.h"

#define BOOTHTUNER_API __attribute__((visibility("default")))

// Fills the record with one reading; 1 when it measured, anything else for failure.
typedef unsigned char (*BoothTunerMeasureCallback)(colour* measured);
// Told the adjustment's result code once it has ended.
typedef void (*BoothTunerDoneCallback)(int32_t result);

// Result codes of an adjustment.
enum : uint32_t {
    kBoothTunerFailed = 0x80000000u,       // bad target, missing callback, failed measurement or driver call
    kBoothTunerNotFollowing = 0x8000000Au, // the box's light does not follow its brightness
    kBoothTunerEnded = 0x8000000Cu,        // ended by BoothTunerEnd
};

extern "C" {

// Accepted distance from the target in cd/m2 (10.0 at load).
BOOTHTUNER_API extern double g_tolerance;
// Milliseconds waited after each brightness change (5000 at load).
BOOTHTUNER_API extern int32_t g_waitingTime;
// Percent points added after a stepping adjustment (0 at load).
BOOTHTUNER_API extern int32_t g_fineValue;
// 0 while an adjustment runs, else 1; set by another thread to end a run.
BOOTHTUNER_API extern std::atomic<unsigned char> g_terminated;
// The last successful reading; while a run may be under way read it with BoothTunerGetLastXYZ.
BOOTHTUNER_API extern colour g_XYZ;

BOOTHTUNER_API int32_t BoothTunerVersion(void);
BOOTHTUNER_API void BoothTunerSetTolerance(double tolerance);
BOOTHTUNER_API double BoothTunerGetTolerance(void);
// A negative time keeps the stored one; answers the stored time.
BOOTHTUNER_API int32_t BoothTunerSetWaitingTime(int32_t ms);
BOOTHTUNER_API int32_t BoothTunerGetWaitingTime(void);
BOOTHTUNER_API int32_t BoothTunerSetGTIFineAdjustment(int32_t points);
BOOTHTUNER_API int32_t BoothTunerGetGTIFineAdjustment(void);
BOOTHTUNER_API int32_t BoothTunerEnd(void);
// The last successful reading; 2 while an adjustment runs, else 0.
BOOTHTUNER_API int32_t BoothTunerGetLastXYZ(colour* out);
// One whole adjustment on this thread: -2 for a target outside -0.0001..2500 cd/m2, -1 when it failed
// (kBoothTunerFailed), else 0; the result code itself goes to done.
BOOTHTUNER_API int32_t BoothTunerStart(double target, BoothTunerMeasureCallback measure, BoothTunerDoneCallback done);
// The two methods; each answers its result code.
BOOTHTUNER_API int32_t BoothTunerByBisection(double target, double tolerance, BoothTunerMeasureCallback measure,
                                             BoothTunerDoneCallback done);
BOOTHTUNER_API int32_t BoothTunerBySequential(double target, double tolerance, BoothTunerMeasureCallback measure,
                                              BoothTunerDoneCallback done);
}
