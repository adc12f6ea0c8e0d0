/*
 * Applies a colour profile to a monitor, or reads back the applied one, by running a separate
 * program and judging its exit status. Calls come down through three layers: the TW_CMM functions
 * supply the program's path, the TWUTIL functions move the work to the main thread and turn null
 * strings into empty ones, and the C++ functions build the argument list. On a read, the caller's
 * buffer carries text both ways and changes only on success.
 */
#include "utility/TWProfileHelperProcess.h"

#include <cstring>
#include <exception>

#include "ModuleDirectories.h"
#include "twcommon/HelperProcess.h"
#include "vora/MainThread.h"

using tw::profile::HelperProcess;

std::string ProfileHelperProgramPath() { return GetExecutableDirectory() + "/twsubprocess"; }

bool ApplyProfileWithSerialWith64bitProcess(const std::string& program, const std::string& serial,
                                            const std::string& product, const std::string& profilePath)
{
    return HelperProcess::run(program, {"ApplyICCProfile", serial, product, profilePath}) == 0;
}

bool GetAppliedPProfileWithSerialWith64bitProcess(const std::string& program, const std::string& serial,
                                                  const std::string& product, char* buffer, unsigned int size)
{
    // The text already in the buffer goes to the helper as its fourth argument. strnlen stops at
    // size, so an unterminated buffer is not read past its end.
    const std::string entry = buffer ? std::string(buffer, ::strnlen(buffer, size)) : std::string();
    std::string path;
    if (HelperProcess::run(program, {"GetICCProfile", serial, product, entry}, path) != 0)
        return false;
    // The terminator needs a byte too: with size 1024 a path of 1023 characters fits and one of
    // 1024 fails.
    if (!buffer || path.size() + 1 > size)
        return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

extern "C" {

unsigned char TWUTIL_ApplyProfileWithSerialWith64bitProcess(const char* program, const char* serial,
                                                            const char* product, const char* profilePath)
{
    bool ok = false;
    try {
        // The lambda writes ok by reference and ok is read straight after, so this depends on the
        // call returning only once the work is done.
        vora::RunOnMainThread([&] {
            ok = program && ApplyProfileWithSerialWith64bitProcess(
                                program, serial ? serial : "", product ? product : "", profilePath ? profilePath : "");
        });
    } catch (const std::exception&) {
        ok = false; // no thread or memory for the request: it failed
    }
    return ok ? 1 : 0;
}

unsigned char TWUTIL_GetAppliedPProfileWithSerialWith64bitProcess(const char* program, const char* serial,
                                                                  const char* product, char* buffer, unsigned int size)
{
    bool ok = false;
    try {
        vora::RunOnMainThread([&] {
            // The null test on program comes first because a std::string must not be built from a
            // null pointer.
            ok = program && GetAppliedPProfileWithSerialWith64bitProcess(program, serial ? serial : "",
                                                                         product ? product : "", buffer, size);
        });
    } catch (const std::exception&) {
        ok = false; // no thread or memory for the request: it failed
    }
    return ok ? 1 : 0;
}

bool TW_CMMApplyProfileWithSerialWith64bitProcess(const char* serial, const char* product, const char* profilePath)
{
    const std::string program = ProfileHelperProgramPath();
    return TWUTIL_ApplyProfileWithSerialWith64bitProcess(program.c_str(), serial, product, profilePath) != 0;
}

bool TW_CMMGetAppliedProfileWithSerialWith64bitProcess(const char* serial, const char* product, char* buffer,
                                                       unsigned int size)
{
    const std::string program = ProfileHelperProgramPath();
    return TWUTIL_GetAppliedPProfileWithSerialWith64bitProcess(program.c_str(), serial, product, buffer, size) != 0;
}

} // extern "C"
