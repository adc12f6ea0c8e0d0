// One verification record of a correlation: the patch, what the reference and the built-in sensor read, and whether
// they agree.
#pragma once

#include <cstddef>
#include <cstdint>

#include "huecalc/ColourRecords.h"

namespace vora {

#pragma pack(push, 4)
struct OPTK2CorrelationResult {
    colour patch;     // the R, G, B shown
    colour reference; // the reference sensor's reading
    colour builtin;   // the built-in sensor's reading
    bool pass;        // the two readings agree
    uint8_t padding[3];
};
#pragma pack(pop)

static_assert(sizeof(OPTK2CorrelationResult) == 424, "the result record is 424 bytes");
static_assert(offsetof(OPTK2CorrelationResult, reference) == 140 && offsetof(OPTK2CorrelationResult, builtin) == 280 &&
                  offsetof(OPTK2CorrelationResult, pass) == 420,
              "result record layout");

} // namespace vora
