// The profile helper tool's two commands, run on the main thread: make a profile a display's, read which it uses.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Starts the tool at toolPath with "ApplyICCProfile", serial, product, profilePath and waits for
// it: true when it exited with 0. A null text or a tool that cannot start gives false.
bool ApplyProfileWithSerialWithSubProcess(const char* toolPath, const char* serial, const char* product,
                                          const char* profilePath);
// Starts the tool with "GetICCProfile", serial, product and the buffer's text (at most capacity
// bytes of it) and waits for it: true when it exited with 0, the buffer then holding its output,
// cut to capacity - 1 bytes and zero-terminated. Otherwise false with the buffer untouched.
bool GetAppiledProfileWithSerialWithSubProcess(const char* toolPath, const char* serial, const char* product,
                                               char* buffer, int capacity);

// The same two, on the main thread: at once on it, else the caller waits until it has run them.
bool TWCOMMONUTI_ApplyProfileWithSerialWithSubProcess(const char* toolPath, const char* serial, const char* product,
                                                      const char* profilePath);
bool TWCOMMONUTI_GetAppiledProfileWithSerialWithSubProcess(const char* toolPath, const char* serial,
                                                           const char* product, char* buffer, int capacity);

#ifdef __cplusplus
} // extern "C"
#endif
