/* The C caller's run record, shared with the test that drives the simulated screen. */
#pragma once

#include "tseq/MCTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CRun {
    /* The screen the test provides. */
    void* screen;
    void (*show)(void* screen, double r, double g, double b);
    void (*hide)(void* screen);
    void (*measure)(void* screen, double xyz[3]);
    /* The target. */
    unsigned flags;
    double luminance;
    double whiteX, whiteY;
    double gamma;
    /* What the run gave. */
    MCProgress codes[64];
    unsigned codeCount;
    unsigned long readings;
    DxError executed, resultCode, whiteCode;
    DxBool running;
    unsigned long lutSize, lutSizeAfterRelease;
    double lutMiddle;
    double resultWhiteY, resultWhiteX, resultWhiteYy;
    double whiteAfterWhiteY;
} CRun;

DxError CRunCalibration(CRun* run, const char* serial, const char* product);

#ifdef __cplusplus
}
#endif
