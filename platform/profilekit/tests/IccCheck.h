// Test helpers: reading written profiles back with LittleCMS and with an outside ICC dump tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <lcms2.h>

namespace icctest {

std::vector<uint8_t> fileBytes(const std::string& path);
uint32_t be32(const std::vector<uint8_t>& b, size_t at);
uint32_t sig(const char* four);

// The type signature of a tag as stored in the file (0 when absent).
uint32_t storedTagType(cmsHPROFILE h, cmsTagSignature tag);

// The text of one localisation read through the engine's own API.
std::string mluText(cmsHPROFILE h, cmsTagSignature tag, const char* language, const char* country);

// True when the outside dump tool is installed.
bool haveIccDump();
// Runs the dump tool; returns its exit status and fills its output.
int iccDump(const std::string& path, std::string& output);

} // namespace icctest
