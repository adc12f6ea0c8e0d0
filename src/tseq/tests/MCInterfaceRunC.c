/* A caller written in C: one full calibration-mode run through the library's C interface. */
#include <stddef.h>
#include <string.h>

#include "MCInterfaceRunC.h"
#include "dxc/DxcResultCodes.h"
#include "tseq/MCInterface.h"

/* The user pointer is the CRun that CRunCalibration registered with MCSetBaseCallback, which is
   how a plain C function reaches the screen without globals. The patch is read only when show is
   nonzero, so hiding never touches it. */
static DxError showPatch(DxBool show, const char* serial, const char* product, void* sensor, const colour* patch,
                         void* user)
{
    CRun* run = (CRun*)user;
    (void)serial;
    (void)product;
    (void)sensor;
    if (show)
        run->show(run->screen, patch->red, patch->green, patch->blue);
    else
        run->hide(run->screen);
    return 0;
}

/* Reads whatever the screen shows at this moment and ignores the patch argument, so showPatch must
   have run first. Only X, Y and Z of the result are filled; the readings count goes up once per
   call. */
static DxError measure(void* sensor, colour patch, colour* result, void* user)
{
    CRun* run = (CRun*)user;
    double xyz[3] = {0.0, 0.0, 0.0};
    (void)sensor;
    (void)patch;
    run->measure(run->screen, xyz);
    result->X = xyz[0];
    result->Y = xyz[1];
    result->Z = xyz[2];
    ++run->readings;
    return 0;
}

static DxBool progress(MCProgress code, const colour* patch, const colour* measured, void* user)
{
    CRun* run = (CRun*)user;
    (void)patch;
    (void)measured;
    /* Code 0 is not recorded, and once the 64 slots are full later codes are dropped while the run
       goes on. The sizeof quotient keeps the bound equal to the array length declared in CRun. */
    if (code != 0 && run->codeCount < sizeof run->codes / sizeof run->codes[0])
        run->codes[run->codeCount++] = code;
    return 1;
}

DxError CRunCalibration(CRun* run, const char* serial, const char* product)
{
    MCCalibratorRef c = MCCreateCalibrator(serial, product, NULL, run->flags);
    MCBrightness brightness;
    colour white;
    MCGamut native;
    MCCalibrationResult result;
    DxError code;

    if (c == NULL)
        return DXC_E_FAILURE; /* C has no MCCode: the same general-failure value by its C name */
    MCSetTargetPolicy(c, 1);
    /* Type 2 takes the luminance itself in value: the library test passes 120 and then measures a
       white Y close to 120. */
    brightness.type = 2;
    brightness.value = run->luminance;
    MCSetTargetBrightness(c, brightness);
    /* Cleared first because only the chromaticity is set here; the structure's other members would
       otherwise hold indeterminate values. */
    memset(&white, 0, sizeof white);
    white.x = run->whiteX;
    white.y = run->whiteY;
    MCSetTargetWhite(c, white);
    MCSetTargetGamma(c, 0, 0, run->gamma, NULL, 0);
    /* A gamut left all zero: the panel's own primaries. */
    memset(&native, 0, sizeof native);
    MCSetTargetGamut(c, native, 0);
    MCSetBaseCallback(c, showPatch, measure, progress, run);

    code = MCExecuteCalibration(c);
    run->executed = code;
    run->running = MCIsCalibrationRunning(c);
    run->resultCode = MCGetCalibrationResult(c, &result);
    if (run->resultCode == 0) {
        run->lutSize = MCLUTGetSize(result.lutG);
        /* The middle entry, index 512 for 1024 entries. An empty table gives -1.0 and its data is
           not read. */
        run->lutMiddle = run->lutSize ? MCLUTGetData(result.lutG)[run->lutSize / 2] : -1.0;
        run->resultWhiteY = result.primaries.white.Y;
        run->resultWhiteX = result.primaries.white.x;
        run->resultWhiteYy = result.primaries.white.y;
    }
    run->whiteCode = MCGetWhiteXYZAfterWhiteAdjustment(c, &white);
    run->whiteAfterWhiteY = white.Y;
    MCReleaseCalibrator(c);
    /* The tables of the result are still readable after the release. */
    if (run->resultCode == 0)
        run->lutSizeAfterRelease = MCLUTGetSize(result.lutG);
    return code;
}
