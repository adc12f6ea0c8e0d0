/* The scripting bridge's plain functions: the two viewer applications by script, their versions and installs. */
#pragma once

#include <stdint.h>

#include "huecalc/ColourRecords.h"
#include "ypl/YPLResultCodes.h"

#ifdef __cplusplus
class AcrobatController;
class PhotoshopController;
extern "C" {
#else
typedef struct AcrobatController AcrobatController;
typedef struct PhotoshopController PhotoshopController;
#endif

/* Release codes: major << 24 | 1 for the viewer, major << 24 | minor << 16 for the editor (CS is 8). */
typedef uint32_t YPLAcrobatVersion;
typedef uint32_t YPLPhotoshopVersion;

#define YPL_ACROBAT_DC ((YPLAcrobatVersion)0x0F000001)
#define YPL_ACROBAT_XI_PRO ((YPLAcrobatVersion)0x0B000001)
#define YPL_ACROBAT_X_PRO ((YPLAcrobatVersion)0x0A000001)
#define YPL_ACROBAT_9_PRO ((YPLAcrobatVersion)0x09000001)
#define YPL_ACROBAT_8_PROFESSIONAL ((YPLAcrobatVersion)0x08000001)
#define YPL_ACROBAT_7_PROFESSIONAL ((YPLAcrobatVersion)0x07000001)

#define YPL_PHOTOSHOP_CC_2018 ((YPLPhotoshopVersion)0x13000000)
#define YPL_PHOTOSHOP_CC_2017 ((YPLPhotoshopVersion)0x12000000)
#define YPL_PHOTOSHOP_CC_2015_5 ((YPLPhotoshopVersion)0x11000000)
#define YPL_PHOTOSHOP_CC_2015 ((YPLPhotoshopVersion)0x10000000)
#define YPL_PHOTOSHOP_CC_2014 ((YPLPhotoshopVersion)0x0F000000)
#define YPL_PHOTOSHOP_CC ((YPLPhotoshopVersion)0x0E000000)
#define YPL_PHOTOSHOP_CS6 ((YPLPhotoshopVersion)0x0D000000)
#define YPL_PHOTOSHOP_CS5_1 ((YPLPhotoshopVersion)0x0C010000)
#define YPL_PHOTOSHOP_CS5 ((YPLPhotoshopVersion)0x0C000000)
#define YPL_PHOTOSHOP_CS4 ((YPLPhotoshopVersion)0x0B000000)
#define YPL_PHOTOSHOP_CS3 ((YPLPhotoshopVersion)0x0A000000)
#define YPL_PHOTOSHOP_CS2 ((YPLPhotoshopVersion)0x09000000)
#define YPL_PHOTOSHOP_CS ((YPLPhotoshopVersion)0x08000000)

/* The one controller of each application, null until its launch succeeds; the library owns them. */
extern AcrobatController* g_acro;
extern PhotoshopController* g_photo;

uint32_t YPLVersion(void); /* 0x01001500 */
int32_t YPLInitialize(void);
int32_t YPLRelease(void);
/* A worker's scripting context around its use of the bridge; releasing null does nothing. */
void* YPLInitializeForThread(void);
void YPLReleaseForThread(void* context);

/* The newest release whose folder is in the applications folder; 0 when none. */
YPLAcrobatVersion YPLAcrobatIsInstalled(void);
YPLPhotoshopVersion YPLPhotoshopIsInstalled(void);
/* 1 when a release of the table runs (its code written when code is given), else 0. */
int32_t YPLAcrobatIsExisting(YPLAcrobatVersion* code);
int32_t YPLPhotoshopIsExisting(YPLPhotoshopVersion* code);

/* Replace the controller and launch; a failed launch leaves none. */
int32_t YPLAcrobatLaunch(const char* applicationName);
int32_t YPLAcrobatLaunchWithVersion(YPLAcrobatVersion code); /* unknown code: YPL_E_FAILURE */
int32_t YPLPhotoshopLaunch(const char* applicationName);
int32_t YPLPhotoshopLaunchWithVersion(YPLPhotoshopVersion code); /* unknown code: 0, nothing launched */

/* Viewer: YPL_E_FAILURE without a controller or when the script failed. */
int32_t YPLAcrobatActivate(void);
int32_t YPLAcrobatExit(void);
int32_t YPLAcrobatOpenDoc(const char* path);
int32_t YPLAcrobatCloseDoc(void);
int32_t YPLAcrobatGetDocsCount(void); /* the count */
int32_t YPLAcrobatGotoNextPage(void);
int32_t YPLAcrobatGotoPreviousPage(void);
int32_t YPLAcrobatGotoPage(long page);
int32_t YPLAcrobatBringToFront(void);
int32_t YPLAcrobatMaximizeDoc(char withMaxSize);
int32_t YPLAcrobatZoomFitPage(void);
int32_t YPLAcrobatSetFrameDoc(int x, int y, int width, int height);
int32_t YPLAcrobatCropPage(double x, double y, double width, double height); /* inches */
int32_t YPLAcrobatMaximize(char flag);                                       /* YPL_E_NOT_SUPPORTED */
int32_t YPLAcrobatSetFrame(int x, int y, int width, int height);             /* YPL_E_NOT_SUPPORTED */

/* Editor: texts are UTF-8; mode 2 RGB, 3 CMYK. */
int32_t YPLPhotoshopActivate(void);
int32_t YPLPhotoshopExit(void);
int32_t YPLPhotoshopCreateDoc(double width, double height, const char* name, int mode);
int32_t YPLPhotoshopCreateDocEx(double width, double height, double resolution, const char* name, int mode,
                                int initialFill, double pixelAspectRatio, int bitsPerChannel, const char* profileName);
int32_t YPLPhotoshopCloseDoc(void);
int32_t YPLPhotoshopCloseDocWithIndex(int index); /* 0-based */
int32_t YPLPhotoshopCloseDocsWithName(const char* name);
int32_t YPLPhotoshopGetDocsCount(void);                                        /* the count */
int32_t YPLPhotoshopFillColorWithCMYK(double c, double m, double y, double k); /* percent */
int32_t YPLPhotoshopFillColorWithRGB(double r, double g, double b);            /* 0 to 255 */
int32_t YPLPhotoshopFillColorWithColour(colour c, int mode); /* another mode: YPL_E_UNSUPPORTED_MODE */
int32_t YPLPhotoshopEnableSoftProof(const char* profileName);
int32_t YPLPhotoshopResizeCanvas(double width, double height, int anchor); /* anchor 1 to 9 */

#ifdef __cplusplus
}
#endif
