// Result codes of the measurement-device library: those of every measurement library, kept with the correction store.
#pragma once

#include "meterfix/MeterResultCodes.h"
