// Text-to-number conversion of element and attribute text, shared by the XML handles.
#pragma once

namespace tw {
namespace number_text {

// Leading white space, an optional sign and decimal digits; whatever follows is ignored.
// Text without digits gives 0; values beyond the type's range are clamped to it.
int toInt(const char* text);
// A leading minus wraps modulo 2^32 ("-1" gives 4294967295); magnitudes beyond 32 bits clamp to the maximum.
unsigned int toUInt(const char* text);

} // namespace number_text
} // namespace tw
