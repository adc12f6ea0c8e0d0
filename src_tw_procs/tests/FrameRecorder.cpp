/*
 * Stands in for the frame's C functions and keeps each message sent to a non-null mediator in one
 * process-wide list. The byte senders first record a message and then call the test's callback, if
 * one is set: the observer for asynchronous sends, the answer for synchronous ones. Screen names
 * and sensor handles are looked up in tables the test fills. One mutex guards all this state, and
 * callbacks run outside it.
 */
#include "tests/FrameRecorder.h"

#include <cstring>
#include <map>
#include <mutex>

#include "ovframe/OVFrame.h"

namespace {

// Copies the data, so a message stays valid after the sender frees its buffer. Null bytes give an
// empty vector whatever the length.
std::vector<unsigned char> copyOf(const unsigned char* bytes, unsigned length)
{
    return bytes ? std::vector<unsigned char>(bytes, bytes + length) : std::vector<unsigned char>();
}

// Guards the variables below. It is not recursive, so code holding it must not call back into the
// recorder.
std::mutex g_lock;
std::vector<FrameRecorder::Message> g_messages;
FrameRecorder::SyncAnswer g_syncAnswer;
FrameRecorder::AsyncObserver g_asyncObserver;
std::map<std::string, std::string> g_screens;
std::map<std::string, void*> g_sensors;

// A null mediator records nothing and returns 0, which the send functions hand on as failure.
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
    // Returns a copy made under the lock, so a test can walk it while other threads go on sending.
    return g_messages;
}

void FrameRecorder::setSyncAnswer(SyncAnswer answer)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_syncAnswer = std::move(answer);
}

void FrameRecorder::setAsyncObserver(AsyncObserver observer)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_asyncObserver = std::move(observer);
}

void FrameRecorder::setScreenDeviceName(const std::string& screenId, const std::string& deviceName)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (deviceName.empty())
        g_screens.erase(screenId);
    else
        g_screens[screenId] = deviceName;
}

void FrameRecorder::forgetScreens()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_screens.clear();
}

void FrameRecorder::setColorSensorHandle(const std::string& text, void* handle)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (handle)
        g_sensors[text] = handle;
    else
        g_sensors.erase(text);
}

// Drops the messages only; callbacks, screens and sensors stay set until they are replaced or
// forgotten.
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
    // Strings messages are recorded only; the observer is not told of them.
    return record({FrameRecorder::StringsAsync, mediator, name, strings, {}});
}

int OVFrameFlexMediatorSendBytesAsync(void* mediator, const char* name, const unsigned char* bytes, unsigned length)
{
    FrameRecorder::Message message{FrameRecorder::BytesAsync, mediator, name, {}, copyOf(bytes, length)};
    // Records a copy, because the observer still needs the message. An unrecorded message does not
    // reach the observer.
    if (!record(message))
        return 0;
    // Copied under the lock and called after it is released: the observer may block its thread or
    // call messages() without a deadlock.
    FrameRecorder::AsyncObserver observer;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        observer = g_asyncObserver;
    }
    if (observer)
        observer(message);
    return 1;
}

// Answered at once: the test plays the front end.
int OVFrameFlexMediatorSendBytes(void* mediator, const char* name, const unsigned char* bytes, unsigned length)
{
    FrameRecorder::Message message{FrameRecorder::BytesSync, mediator, name, {}, copyOf(bytes, length)};
    if (!record(message))
        return 0;
    FrameRecorder::SyncAnswer answer;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        answer = g_syncAnswer;
    }
    // Outside the lock: the answer may wait for a front end.
    return answer ? answer(message) : 1;
}

void* OVFrameColorSensorGetHandle(const char* text)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // A null text is looked up as the empty string.
    auto found = g_sensors.find(text ? text : "");
    return found == g_sensors.end() ? nullptr : found->second;
}

// As the frame does: the name with its terminator, or 0 and the buffer untouched.
int OVFrameScreenGetDeviceName(const char* screenId, char out[256])
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto found = g_screens.find(screenId ? screenId : "");
    // The name and its terminator must fit into 256 bytes, so 255 characters is the longest name
    // returned.
    if (found == g_screens.end() || found->second.size() >= 256)
        return 0;
    std::memcpy(out, found->second.c_str(), found->second.size() + 1);
    return 1;
}

} // extern "C"
