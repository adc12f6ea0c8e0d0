// Wire helpers the self-calibration records share: digits, the LUT limit and counts checked against the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "RequestArgs.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

namespace selfwire {

// Decimals of the doubles these records write, and of LUT entries.
constexpr unsigned kDigits = 6;
constexpr unsigned kLutDigits = 9;
// Entries per channel of a V5 result setting's LUT.
constexpr int32_t kResultLutEntries = 1024;
// The V5 target's HLG system gamma for every gamma type but HLG.
constexpr int32_t kNoHlgSystemGamma = std::numeric_limits<int32_t>::min();
// One double on the wire: decimals and scaled value.
constexpr std::size_t kDoubleBytes = 8;

// Refuses, as a bad argument, a peer's count of items that the bytes left cannot hold (or a negative one),
// before anything is allocated or read for it.
inline void requireCount(const vora::FlexByteArray& bytes, int32_t count, std::size_t itemBytes)
{
    if (!countFits(bytes, count, itemBytes, static_cast<std::size_t>(std::numeric_limits<int32_t>::max())))
        throw dxerror_exception(vora::kErrorInvalidArgument);
}

// A library object the library could not make.
template <class Handle>
Handle requireObject(Handle handle)
{
    if (!handle)
        throw dxerror_exception(vora::kErrorGeneral);
    return handle;
}

} // namespace selfwire
