/*
 * Turns the connection's callbacks into state that a test thread can wait on. Both didReceive
 * forms append to one list in arrival order and didDisconnect counts up, under the same mutex, and
 * each change wakes the waiters. The waits check their condition under that mutex before sleeping,
 * so something delivered before the wait began still counts. The getters hand out copies, which
 * later callbacks do not change.
 */
#include "RecordingDelegate.h"

#include <chrono>

namespace vora_test {

namespace {
const auto kWait = std::chrono::seconds(10);
} // namespace

void RecordingDelegate::didReceive(const std::vector<std::string>& message)
{
    std::lock_guard<std::mutex> hold(mutex_);
    Message m;
    m.strings = message;
    messages_.push_back(m);
    changed_.notify_all();
}

void RecordingDelegate::didReceive(vora::FlexByteArray message)
{
    std::lock_guard<std::mutex> hold(mutex_);
    Message m;
    m.bytes = true;
    m.data.assign(message.data(), message.data() + message.size());
    messages_.push_back(m);
    changed_.notify_all();
}

void RecordingDelegate::didDisconnect()
{
    std::lock_guard<std::mutex> hold(mutex_);
    ++disconnects_;
    changed_.notify_all();
}

bool RecordingDelegate::waitForMessages(std::size_t count)
{
    std::unique_lock<std::mutex> hold(mutex_);
    // More messages than count also satisfy the wait, so a later messages() can return a longer
    // list.
    return changed_.wait_for(hold, kWait, [&] { return messages_.size() >= count; });
}

bool RecordingDelegate::waitForDisconnect()
{
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, kWait, [&] { return disconnects_ > 0; });
}

std::vector<RecordingDelegate::Message> RecordingDelegate::messages()
{
    std::lock_guard<std::mutex> hold(mutex_);
    return messages_;
}

int RecordingDelegate::disconnects()
{
    std::lock_guard<std::mutex> hold(mutex_);
    return disconnects_;
}

} // namespace vora_test
