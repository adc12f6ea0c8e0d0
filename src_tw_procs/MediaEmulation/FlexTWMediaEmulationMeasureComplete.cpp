#include "MediaEmulation/FlexTWMediaEmulationMeasureComplete.h"

bool FlexTWMediaEmulationMeasureComplete::operator()(void*, const unsigned char*, unsigned long)
{
    // Consumed so that nothing else answers it.
    return false;
}
