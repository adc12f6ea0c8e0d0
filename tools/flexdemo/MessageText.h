// Readable one-line forms of Flex messages, printed whole from any thread.
#pragma once
#include <string>
#include <vector>

namespace flexdemo {

std::string stringsText(const std::vector<std::string>& strings);
// The message name, then the argument bytes in hex.
std::string bytesText(const unsigned char* data, unsigned long length);
void printLine(const std::string& line);

} // namespace flexdemo
