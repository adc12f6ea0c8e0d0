// Request reading and reply sending shared by the CAL-data commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vora/FlexByteArray.h"

namespace caldata {

// A byte count and that many bytes; false, with nothing allocated or read past the count, when the
// count is negative or more than the request still holds.
bool readCountedBytes(vora::FlexByteArray& args, std::vector<unsigned char>& out);

// Appends n and the bytes (the bytes only when `withBytes`).
void writeCountedBytes(vora::FlexByteArray& reply, const std::vector<unsigned char>& bytes, bool withBytes);

// The reply name: the command's "Return" name, the serial and the product, and the record index in decimal.
std::string replyName(const char* base, const std::string& serial, const std::string& product);
std::string replyName(const char* base, const std::string& serial, const std::string& product, int32_t index);

void send(void* mediator, const std::string& name, const vora::FlexByteArray& reply);

} // namespace caldata
