// The 37 Get/Set pairs of single picture adjustments (brightness, contrast,
// gains, hue, saturation, lightness and the second hue and saturation controls).
#pragma once
#include <string>
#include <vector>

#include "MonitorCommandClass.h"

// X(Suffix, variable type of the get call, reply form, get call, set call):
// in the calls s and p are serial and product, v the value variable.
#define VORA_ADJUSTMENT_PAIRS(X)                                                                                       \
    X(Brightness, long, Unsigned, DxCtrlGetBrightnessForStep(s, p, &v), DxCtrlSetBrightnessForStep(s, p, v))           \
    X(Contrast, long, Unsigned, DxCtrlGetContrastForStep(s, p, &v), DxCtrlSetContrastForStep(s, p, v))                 \
    X(RedGain, uint32_t, Unsigned, DxCtrlGetGain(s, p, &v, 0), DxCtrlSetGain(s, p, v, 0))                              \
    X(GreenGain, uint32_t, Unsigned, DxCtrlGetGain(s, p, &v, 1), DxCtrlSetGain(s, p, v, 1))                            \
    X(BlueGain, uint32_t, Unsigned, DxCtrlGetGain(s, p, &v, 2), DxCtrlSetGain(s, p, v, 2))                             \
    X(Hue, int32_t, Signed, DxCtrlGet6ColorsHue(s, p, &v, 6), DxCtrlSet6ColorsHue(s, p, v, 6))                         \
    X(Saturation, int32_t, Signed, DxCtrlGet6ColorsSaturation(s, p, &v, 6), DxCtrlSet6ColorsSaturation(s, p, v, 6))    \
    X(RedHue, int32_t, Signed, DxCtrlGet6ColorsHue(s, p, &v, 0), DxCtrlSet6ColorsHue(s, p, v, 0))                      \
    X(GreenHue, int32_t, Signed, DxCtrlGet6ColorsHue(s, p, &v, 1), DxCtrlSet6ColorsHue(s, p, v, 1))                    \
    X(BlueHue, int32_t, Signed, DxCtrlGet6ColorsHue(s, p, &v, 2), DxCtrlSet6ColorsHue(s, p, v, 2))                     \
    X(CyanHue, int32_t, Signed, DxCtrlGet6ColorsHue(s, p, &v, 3), DxCtrlSet6ColorsHue(s, p, v, 3))                     \
    X(MagentaHue, int32_t, Signed, DxCtrlGet6ColorsHue(s, p, &v, 4), DxCtrlSet6ColorsHue(s, p, v, 4))                  \
    X(YellowHue, int32_t, Signed, DxCtrlGet6ColorsHue(s, p, &v, 5), DxCtrlSet6ColorsHue(s, p, v, 5))                   \
    X(RedSaturation, int32_t, Signed, DxCtrlGet6ColorsSaturation(s, p, &v, 0), DxCtrlSet6ColorsSaturation(s, p, v, 0)) \
    X(GreenSaturation, int32_t, Signed, DxCtrlGet6ColorsSaturation(s, p, &v, 1),                                       \
      DxCtrlSet6ColorsSaturation(s, p, v, 1))                                                                          \
    X(BlueSaturation, int32_t, Signed, DxCtrlGet6ColorsSaturation(s, p, &v, 2),                                        \
      DxCtrlSet6ColorsSaturation(s, p, v, 2))                                                                          \
    X(CyanSaturation, int32_t, Signed, DxCtrlGet6ColorsSaturation(s, p, &v, 3),                                        \
      DxCtrlSet6ColorsSaturation(s, p, v, 3))                                                                          \
    X(MagentaSaturation, int32_t, Signed, DxCtrlGet6ColorsSaturation(s, p, &v, 4),                                     \
      DxCtrlSet6ColorsSaturation(s, p, v, 4))                                                                          \
    X(YellowSaturation, int32_t, Signed, DxCtrlGet6ColorsSaturation(s, p, &v, 5),                                      \
      DxCtrlSet6ColorsSaturation(s, p, v, 5))                                                                          \
    X(RedLightness, int32_t, Signed, DxCtrlGetRedLightness(s, p, &v), DxCtrlSetRedLightness(s, p, v))                  \
    X(GreenLightness, int32_t, Signed, DxCtrlGetGreenLightness(s, p, &v), DxCtrlSetGreenLightness(s, p, v))            \
    X(BlueLightness, int32_t, Signed, DxCtrlGetBlueLightness(s, p, &v), DxCtrlSetBlueLightness(s, p, v))               \
    X(CyanLightness, int32_t, Signed, DxCtrlGetCyanLightness(s, p, &v), DxCtrlSetCyanLightness(s, p, v))               \
    X(MagentaLightness, int32_t, Signed, DxCtrlGetMagentaLightness(s, p, &v), DxCtrlSetMagentaLightness(s, p, v))      \
    X(YellowLightness, int32_t, Signed, DxCtrlGetYellowLightness(s, p, &v), DxCtrlSetYellowLightness(s, p, v))         \
    X(RedSaturation2, int32_t, Signed, DxCtrlGetRedSaturation2(s, p, &v), DxCtrlSetRedSaturation2(s, p, v))            \
    X(RedHue2, int32_t, Signed, DxCtrlGetRedHue2(s, p, &v), DxCtrlSetRedHue2(s, p, v))                                 \
    X(GreenSaturation2, int32_t, Signed, DxCtrlGetGreenSaturation2(s, p, &v), DxCtrlSetGreenSaturation2(s, p, v))      \
    X(GreenHue2, int32_t, Signed, DxCtrlGetGreenHue2(s, p, &v), DxCtrlSetGreenHue2(s, p, v))                           \
    X(BlueSaturation2, int32_t, Signed, DxCtrlGetBlueSaturation2(s, p, &v), DxCtrlSetBlueSaturation2(s, p, v))         \
    X(BlueHue2, int32_t, Signed, DxCtrlGetBlueHue2(s, p, &v), DxCtrlSetBlueHue2(s, p, v))                              \
    X(CyanSaturation2, int32_t, Signed, DxCtrlGetCyanSaturation2(s, p, &v), DxCtrlSetCyanSaturation2(s, p, v))         \
    X(CyanHue2, int32_t, Signed, DxCtrlGetCyanHue2(s, p, &v), DxCtrlSetCyanHue2(s, p, v))                              \
    X(MagentaSaturation2, int32_t, Signed, DxCtrlGetMagentaSaturation2(s, p, &v),                                      \
      DxCtrlSetMagentaSaturation2(s, p, v))                                                                            \
    X(MagentaHue2, int32_t, Signed, DxCtrlGetMagentaHue2(s, p, &v), DxCtrlSetMagentaHue2(s, p, v))                     \
    X(YellowSaturation2, int32_t, Signed, DxCtrlGetYellowSaturation2(s, p, &v), DxCtrlSetYellowSaturation2(s, p, v))   \
    X(YellowHue2, int32_t, Signed, DxCtrlGetYellowHue2(s, p, &v), DxCtrlSetYellowHue2(s, p, v))

namespace vora_proc {

// Turns one row of the list into two handler classes: Brightness, for example, gives
// FlexDxGetBrightness and FlexDxSetBrightness. Only Suffix is used here; Type, Reply and both
// calls are accepted and dropped, so this header needs no declaration of the library functions the
// rows name. The parameter list must still match the five columns of every row, and the commas
// inside a call don't split it because they stand within its parentheses. VORA_STRINGS_COMMAND
// also turns the pasted name into text, so the failure answer of the first class starts with
// "FlexDxGetBrightness".
#define VORA_DECLARE_ADJUSTMENT_PAIR(Suffix, Type, Reply, GetCall, SetCall)                                            \
    VORA_STRINGS_COMMAND(FlexDxGet##Suffix)                                                                            \
    VORA_STRINGS_COMMAND(FlexDxSet##Suffix)
// Expands to 74 final classes, a getter and a setter for each of the 37 rows. Their strings-form
// operator() is only declared by this expansion, so a new row brings two more operators that need
// definitions, while replyMissingArguments comes complete from the macro. Rows that share a
// library call differ in the trailing index alone: RedHue passes 0, YellowHue 5 and Hue 6 to the
// same function, so a wrong index still compiles but addresses another adjustment. The helper
// macro is undefined right after use, while the list itself stays defined for other expansions.
VORA_ADJUSTMENT_PAIRS(VORA_DECLARE_ADJUSTMENT_PAIR)
#undef VORA_DECLARE_ADJUSTMENT_PAIR

} // namespace vora_proc
