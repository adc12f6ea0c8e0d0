#include "MediaEmulation/FlexTWMediaEmulationMeasureProgress.h"

bool FlexTWMediaEmulationMeasureProgress::operator()(void*, const unsigned char*, unsigned long)
{
    // Consumed so that nothing else answers it.
    return false;
}
