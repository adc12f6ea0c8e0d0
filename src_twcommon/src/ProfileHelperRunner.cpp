/*
 * Passes the ApplyICCProfile and GetICCProfile commands to the helper tool and turns its exit
 * status into a bool, true only for 0. The TWCOMMONUTI_ functions move the same work to the main
 * thread; the others block the calling thread until the tool ends. A std::exception becomes false
 * before it can leave the C functions.
 */
#include "twcommon/ProfileHelperRunner.h"

#include <cstring>
#include <exception>
#include <string>

#include "twcommon/HelperProcess.h"
#include "vora/MainThread.h"

using tw::profile::HelperProcess;

extern "C" {

bool ApplyProfileWithSerialWithSubProcess(const char* toolPath, const char* serial, const char* product,
                                          const char* profilePath)
{
    if (!toolPath || !serial || !product || !profilePath)
        return false;
    try {
        return HelperProcess::run(toolPath, {"ApplyICCProfile", serial, product, profilePath}) == 0;
    } catch (const std::exception&) {
        return false; // no memory to start it
    }
}

bool GetAppiledProfileWithSerialWithSubProcess(const char* toolPath, const char* serial, const char* product,
                                               char* buffer, int capacity)
{
    if (!toolPath || !serial || !product || !buffer)
        return false;
    try {
        const std::size_t room = capacity > 0 ? static_cast<std::size_t>(capacity) : 0;
        // The buffer is input as well: the text in it goes to the tool as the last argument, read
        // no further than the capacity.
        const std::string text(buffer, ::strnlen(buffer, room));
        std::string output;
        if (HelperProcess::run(toolPath, {"GetICCProfile", serial, product, text}, output) != 0)
            return false;
        if (room > 0) {
            // One byte is kept for the zero: with room 8, seven bytes of output fit whole and ten
            // are cut to seven.
            const std::size_t n = output.size() < room ? output.size() : room - 1;
            std::memcpy(buffer, output.data(), n);
            buffer[n] = '\0';
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TWCOMMONUTI_ApplyProfileWithSerialWithSubProcess(const char* toolPath, const char* serial, const char* product,
                                                      const char* profilePath)
{
    bool ok = false;
    try {
        // ok and the arguments are captured by reference, so this relies on the lambda having
        // finished when RunOnMainThread returns.
        vora::RunOnMainThread(
            [&] { ok = ApplyProfileWithSerialWithSubProcess(toolPath, serial, product, profilePath); });
    } catch (const std::exception&) {
        ok = false; // the request could not reach the main thread
    }
    return ok;
}

bool TWCOMMONUTI_GetAppiledProfileWithSerialWithSubProcess(const char* toolPath, const char* serial,
                                                           const char* product, char* buffer, int capacity)
{
    bool ok = false;
    try {
        vora::RunOnMainThread(
            [&] { ok = GetAppiledProfileWithSerialWithSubProcess(toolPath, serial, product, buffer, capacity); });
    } catch (const std::exception&) {
        ok = false;
    }
    return ok;
}

} // extern "C"
