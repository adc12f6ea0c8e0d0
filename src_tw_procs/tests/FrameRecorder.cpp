#include "FrameRecorder.h"

#include <mutex>

#include "ovframe/OVFrame.h"

namespace {

std::vector<unsigned char> copyOf(const unsigned char* bytes, unsigned length)
{
    return bytes ? std::vector<unsigned char>(bytes, bytes + length) : std::vector<unsigned char>();
}

std::mutex g_lock;
std::vector<FrameRecorder::Message> g_messages;

int record(FrameRecorder::Message message)
{
    if (!message.mediator)
        return 0;
    std::lock_guard<std::mutex> guard(g_lock);
    g_messages.push_back(std::move(message));
    return 1;
}

} // namespace

std::vector<FrameRecorder::Message> FrameRecorder::messages()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_messages;
}

void FrameRecorder::clear()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_messages.clear();
}

extern "C" {

int OVFrameFlexMediatorSendAsync(void* mediator, const char* name, const char** argv, unsigned argc)
{
    std::vector<std::string> strings;
    for (unsigned i = 0; i < argc; ++i)
        strings.emplace_back(argv[i]);
    return record({FrameRecorder::StringsAsync, mediator, name, strings, {}});
}

int OVFrameFlexMediatorSendBytesAsync(void* mediator, const char* name, const unsigned char* bytes, unsigned length)
{
    return record({FrameRecorder::BytesAsync, mediator, name, {}, copyOf(bytes, length)});
}

// Answered at once: the test plays the front end.
int OVFrameFlexMediatorSendBytes(void* mediator, const char* name, const unsigned char* bytes, unsigned length)
{
    return record({FrameRecorder::BytesSync, mediator, name, {}, copyOf(bytes, length)});
}

void* OVFrameColorSensorGetHandle(const char*) { return nullptr; }

} // extern "C"
