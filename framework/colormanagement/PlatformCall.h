// Device ids to display identifiers, and the platform's refusals to result codes.
#pragma once

#include <cstdint>
#include <string>

#include "colorsync/ColorSyncError.h"
#include "displays/DisplayError.h"
#include "vora/ErrorCode.h"
#include "vora/LexicalCast.h"

namespace vora::cmm {

inline std::uint32_t displayOf(const std::string& deviceId) { return lexical_cast<std::uint32_t>(deviceId); }

// Runs `f` (returning an ErrorCode); a refusal of the display or colour-management services fails.
template <typename F>
ErrorCode platformCall(F f)
{
    try {
        return f();
    } catch (const twqz::colorsync::ColorSyncError&) {
        return kErrorGeneral;
    } catch (const twqz::displays::DisplayError&) {
        return kErrorGeneral;
    }
}

} // namespace vora::cmm
