// A plug-in for the frame's tests. Every call it gets is appended as one line
// to the file named by TWQZ_TEST_PLUGIN_JOURNAL; the build gives each copy its
// name, the command it consumes, and which entry points it exports.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "ovframe/OVFrame.h"

#ifndef TEST_PLUGIN_NAME
#define TEST_PLUGIN_NAME "plugin"
#endif
#ifndef TEST_PLUGIN_CONSUMES
#define TEST_PLUGIN_CONSUMES ""
#endif

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex g_lock;
int g_contexts = 0;

void journal(const std::string& line)
{
    const char* path = std::getenv("TWQZ_TEST_PLUGIN_JOURNAL");
    if (!path)
        return;
    std::lock_guard<std::mutex> hold(g_lock);
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s %s\n", TEST_PLUGIN_NAME, line.c_str());
        std::fclose(f);
    }
}

[[maybe_unused]] std::string contextName(void* context) { return context ? static_cast<const char*>(context) : "null"; }

[[maybe_unused]] std::string arguments(const char** argv, unsigned long argc)
{
    std::string text = argv ? "" : " (no array)";
    for (unsigned long i = 0; argv && i < argc; ++i)
        text += std::string(" ") + argv[i];
    return " " + std::to_string(argc) + text;
}

} // namespace

EXPORT void* OVFramePluginCreateProcs(void* /*mediator*/)
{
    // A context is a name that tells connections apart in the journal; the
    // names live here, so a plug-in without a delete entry leaks nothing.
    static char names[256][16];
    char* context;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        context = names[g_contexts % 256];
        std::snprintf(context, 16, "ctx%d", ++g_contexts);
    }
    journal(std::string("create ") + context);
    return context;
}

#ifndef TEST_PLUGIN_CREATE_ONLY
EXPORT void OVFramePluginDeleteProcs(void* /*mediator*/, void* context) { journal("delete " + contextName(context)); }

EXPORT bool OVFramePluginWillProc(void* context, void* mediator, const char* name, const char** argv,
                                  unsigned long argc)
{
    journal("will " + contextName(context) + " " + name + arguments(argv, argc));
    if (std::strcmp(name, TEST_PLUGIN_CONSUMES) != 0)
        return true;
    const char* reply[] = {TEST_PLUGIN_NAME};
    OVFrameFlexMediatorSendAsync(mediator, "Consumed", reply, 1);
    return false;
}

EXPORT bool OVFramePluginWillProcBytes(void* context, void* mediator, const char* name, const unsigned char* data,
                                       unsigned long length)
{
    journal("willBytes " + contextName(context) + " " + name + " " + std::to_string(length) +
            (data ? "" : " (no data)"));
    if (std::strcmp(name, TEST_PLUGIN_CONSUMES) != 0)
        return true;
    const unsigned char reply[] = {1, 2, 3};
    OVFrameFlexMediatorSendBytesAsync(mediator, "ConsumedBytes", reply, sizeof reply);
    return false;
}

EXPORT void OVFramePluginDidProc(void* context, void* /*mediator*/, const char* name, const char** argv,
                                 unsigned long argc)
{
    journal("did " + contextName(context) + " " + name + arguments(argv, argc));
}

EXPORT void OVFramePluginDidProcBytes(void* context, void* /*mediator*/, const char* name,
                                      const unsigned char* /*data*/, unsigned long length)
{
    journal("didBytes " + contextName(context) + " " + name + " " + std::to_string(length));
}
#endif
