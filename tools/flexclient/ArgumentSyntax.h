// The command line's form of Flex bytes-form arguments ("i:42 s:text d:0.5:2 b:1")
// and the readable form of what arrives.
#pragma once
#include <string>
#include <vector>

#include "vora/FlexByteArray.h"

namespace flexclient {

// Appends one TYPE:VALUE item; false, with a reason in error, when it is not one.
//   i:<int32>  h:<int16>  c:<byte 0-255>  b:<0|1|true|false>
//   d:<value>:<digits>  s:<text, colons and all>  x:<hex bytes, e.g. 0a1b>
bool appendArgument(const std::string& item, vora::FlexByteArray& out, std::string& error);

// Text with quotes, and with control and non-ASCII bytes as \xNN.
std::string quoted(const std::string& text);
// Argument bytes read by a list of item types ("i,s,d"); what is left is shown in hex.
std::string decodedText(const unsigned char* data, unsigned long length, const std::string& types);
// Argument bytes as Flex strings when they are exactly that, else in hex.
std::string guessedText(const unsigned char* data, unsigned long length);

} // namespace flexclient
