// Request reading and reply sending shared by the CAL-data commands.
#pragma once

#include <cstdint>
#include <functional>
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

// The frame of the reads: a truncated request takes no lock, reads nothing and gives
// kErrorInvalidArgument; otherwise `read` runs under the short lock when `lock` asks for one and its
// code (or the lock's failure) is the result. A monitor failure the read throws is answered at once,
// its code alone under `name` while the lock is still held: then false, and the caller sends nothing.
bool lockedRead(void* mediator, const std::string& name, bool truncated, bool lock, const std::string& serial,
                const std::string& product, const std::function<int32_t()>& read, int32_t& result);

} // namespace caldata
