// Reading the bridge commands' arguments and sending their one-number replies.
#pragma once

#include <cstdint>
#include <string>

#include "vora/FlexByteArray.h"

// A text argument, cut at its first zero byte (the front end's texts end there).
std::string ReadBridgeText(vora::FlexByteArray& args);
// The number the text begins with in decimal digits, 0 when it does not begin with one; a
// number too large for 32 bits gives the largest.
uint32_t LeadingDecimal(const std::string& text);
// The reply `name` carrying only `result`.
void SendBridgeResult(void* mediator, const char* name, int result);
