/*
 * Shows solid patches one after another and stores the sensor's readings in the caller's colour
 * records. The two shorter overloads only pick record fields and forward to the pointer version,
 * where a null pointer skips that patch; the gamut overload skips white and black this way.
 */
#include "logic/MCSensorUtil.h"

#include <string>

#include "MCCalibrator.h"
#include "logic/MCStepUtil.h"

bool MCSensorCanMeasureBlack(MCCalibrator* c, bool flag)
{
    if (std::string(c->product()) != "RK119")
        return true;
    // For this product a false flag answers false whatever the target says, which callers use to
    // ask whether an unlit reading can be trusted before any offset is applied.
    return flag && !c->target().blackLevel.is(0);
}

namespace {

void measurePatch(MCCalibrator* c, double r, double g, double b, colour* out, int readings)
{
    MCShowPatch(c, r, g, b);
    c->measureOrThrow(out, readings);
    c->checkCancel();
}

} // namespace

void MCSensorMeasurePrimaryColors(MCCalibrator* c, colour* red, colour* green, colour* blue, colour* white,
                                  colour* black, bool flag)
{
    if (white)
        measurePatch(c, 1.0, 1.0, 1.0, white, 3);
    if (red)
        measurePatch(c, 1.0, 0.0, 0.0, red, 1);
    if (green)
        measurePatch(c, 0.0, 1.0, 0.0, green, 1);
    if (blue)
        measurePatch(c, 0.0, 0.0, 1.0, blue, 1);
    if (black) {
        if (MCSensorCanMeasureBlack(c, flag)) {
            measurePatch(c, 0.0, 0.0, 0.0, black, 3);
        } else {
            // Only X, Y, Z, x and y are cleared; any other field of the record keeps its earlier
            // value.
            black->X = black->Y = black->Z = 0.0;
            black->x = black->y = 0.0;
        }
    }
}

void MCSensorMeasurePrimaryColors(MCCalibrator* c, PrimaryColours* colours, bool flag)
{
    MCSensorMeasurePrimaryColors(c, &colours->red, &colours->green, &colours->blue, &colours->white, &colours->black,
                                 flag);
}

void MCSensorMeasurePrimaryColors(MCCalibrator* c, MCGamut* gamut, bool flag)
{
    MCSensorMeasurePrimaryColors(c, &gamut->red, &gamut->green, &gamut->blue, nullptr, nullptr, flag);
}
