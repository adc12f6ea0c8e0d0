// Applying and reading a monitor's display profile through the helper program twsubprocess beside the host.
#pragma once

#include <string>

extern "C" {
// Upper tier: the helper in the executable folder, on the main thread.
bool TW_CMMApplyProfileWithSerialWith64bitProcess(const char* serial, const char* product, const char* profilePath);
// True only when the helper succeeded and the path with its terminator fits size.
bool TW_CMMGetAppliedProfileWithSerialWith64bitProcess(const char* serial, const char* product, char* buffer,
                                                       unsigned int size);

// Lower tier: the helper program named, on the main thread. Non-zero is true.
unsigned char TWUTIL_ApplyProfileWithSerialWith64bitProcess(const char* program, const char* serial,
                                                            const char* product, const char* profilePath);
unsigned char TWUTIL_GetAppliedPProfileWithSerialWith64bitProcess(const char* program, const char* serial,
                                                                  const char* product, char* buffer, unsigned int size);
}

// The work itself, on the calling thread: started with an argument vector,
// never through a shell.
bool ApplyProfileWithSerialWith64bitProcess(const std::string& program, const std::string& serial,
                                            const std::string& product, const std::string& profilePath);
bool GetAppliedPProfileWithSerialWith64bitProcess(const std::string& program, const std::string& serial,
                                                  const std::string& product, char* buffer, unsigned int size);

// The helper's path: the executable folder followed by "/twsubprocess".
std::string ProfileHelperProgramPath();
