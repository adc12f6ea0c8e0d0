// Result codes the world's stand-in libraries answer, shared by all of them, with names and texts.
#pragma once

#include <cstdint>

namespace twqz::sim {

constexpr std::int32_t kOk = 0;
constexpr std::int32_t kFailure = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kBadArgument = static_cast<std::int32_t>(0x80000001u);
constexpr std::int32_t kNoData = static_cast<std::int32_t>(0x80000008u);
constexpr std::int32_t kEndOfList = static_cast<std::int32_t>(0x8000000Bu);

// The code's name, or "unknown" for another value.
inline const char* resultName(std::int32_t code)
{
    switch (code) {
    case kOk: return "kOk";
    case kFailure: return "kFailure";
    case kBadArgument: return "kBadArgument";
    case kNoData: return "kNoData";
    case kEndOfList: return "kEndOfList";
    default: return "unknown";
    }
}

// A one-line description of the code.
inline const char* resultText(std::int32_t code)
{
    switch (code) {
    case kOk: return "success";
    case kFailure: return "failure (also a feature the model lacks)";
    case kBadArgument: return "bad argument";
    case kNoData: return "no data";
    case kEndOfList: return "end of list";
    default: return "unknown result code";
    }
}

} // namespace twqz::sim
