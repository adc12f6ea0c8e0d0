// Test helpers: reading written profiles back with LittleCMS and with an outside ICC dump tool.
#pragma once

#include <array>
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
// The signatures of the tags the dump tool reports it cannot read, from its output.
std::vector<std::string> unreadableTags(const std::string& dump);

// True when the outside profile checker is installed.
bool haveProfCheck();
// The outside checker's verdict on a display profile against readings: device values 0..1 and the relative PCS
// XYZ (white Y 1) they stand for. Fills avg and max with its CIEDE2000 errors; false, with its output in output,
// when it gives no verdict.
bool profCheck(const std::string& path, const std::vector<std::array<double, 3>>& rgb,
               const std::vector<std::array<double, 3>>& pcs, double& avg, double& max, std::string& output);

} // namespace icctest
