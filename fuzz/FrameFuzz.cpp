// Bytes as a peer might send them, cut as the input says, through a real connection's receive loop.
//
// The connection reads one end of a packet socket pair, so every chunk arrives
// as one read, just as the input cut it. What reaches the delegate must not
// depend on how the stream was cut: it is compared with the stream read whole.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "vora/Exception.h"
#include "vora/FlexConnectionDelegateInterface.h"
#include "vora/FlexConnectionImplSocket.h"
#include "vora/FlexFrameReader.h"
#include "vora/Socket.h"

namespace {

std::string stringsLine(const std::vector<std::string>& message);

// Below the receive size a connection starts with (it only grows), so no packet is ever cut short.
const std::size_t kLargestRead = 1024;

void fail(const char* what)
{
    std::fprintf(stderr, "frame reader: %s\n", what);
    std::abort();
}

// What the connection handed on, one line a message, and whether it ended.
class Recorder : public vora::FlexConnectionDelegateInterface {
public:
    void didReceive(const std::vector<std::string>& message) override { add(stringsLine(message)); }
    void didReceive(vora::FlexByteArray message) override
    {
        std::string line = "bytes ";
        if (message.size())
            line.append(reinterpret_cast<const char*>(message.data()), message.size());
        add(line);
    }
    void didDisconnect() override
    {
        std::lock_guard<std::mutex> hold(lock_);
        ++disconnects_;
        ended_.notify_all();
    }

    // The messages once the connection has ended.
    std::vector<std::string> waitForEnd()
    {
        std::unique_lock<std::mutex> hold(lock_);
        if (!ended_.wait_for(hold, std::chrono::seconds(20), [this] { return disconnects_ > 0; }))
            fail("the connection did not end after its peer closed");
        return messages_;
    }
    int disconnects()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return disconnects_;
    }

private:
    void add(const std::string& line)
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (disconnects_)
            fail("a message after the end");
        messages_.push_back(line);
    }

    std::mutex lock_;
    std::condition_variable ended_;
    std::vector<std::string> messages_;
    int disconnects_ = 0;
};

std::string stringsLine(const std::vector<std::string>& message)
{
    std::string line = "strings";
    for (const std::string& s : message)
        line += " " + std::to_string(s.size()) + ":" + s;
    return line;
}

// The messages of the whole stream read at once: a leading policy request is
// answered and skipped, a stream that is only part of one waits for the rest,
// frames follow until one cannot be a frame. Answers nobody waits for and
// unreadable strings frames are dropped.
std::vector<std::string> readWhole(const std::uint8_t* stream, std::size_t length)
{
    const unsigned char* request = vora::FlexConnectionImplSocket::kPolicyRequest;
    const std::size_t requestLength = sizeof vora::FlexConnectionImplSocket::kPolicyRequest;
    std::size_t compared = std::min(length, requestLength);
    std::size_t start = 0;
    if (length && std::equal(stream, stream + compared, request)) {
        if (length < requestLength)
            return {};
        start = requestLength;
    }
    vora::FlexFrameReader reader;
    reader.append(stream + start, length - start);
    std::vector<std::string> messages;
    vora::FlexFrame frame;
    try {
        while (reader.next(frame)) {
            if (frame.replyFlag)
                continue;
            if (frame.isBytes()) {
                messages.push_back("bytes " + std::string(frame.payload.begin(), frame.payload.end()));
                continue;
            }
            try {
                messages.push_back(stringsLine(frame.strings()));
            } catch (const vora::no_data&) {
            }
        }
    } catch (const vora::exception&) {
    }
    return messages;
}

// Sends the stream in chunks of the given sizes (repeated), then closes; what the delegate saw.
std::vector<std::string> deliver(const std::uint8_t* stream, std::size_t length, const std::vector<std::size_t>& cuts)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        fail("no socket pair");
    Recorder recorder;
    std::vector<std::string> messages;
    {
        vora::FlexConnectionImplSocket connection(vora::Socket::adopt(ends[0]));
        connection.setDelegate(&recorder);
        if (!connection.begin())
            fail("the receive thread did not start");
        std::size_t at = 0;
        for (std::size_t i = 0; at < length; ++i) {
            std::size_t n = std::min(cuts[i % cuts.size()], length - at);
            // A connection that has already given up refuses the rest; that is its answer.
            if (::send(ends[1], stream + at, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n))
                break;
            at += n;
        }
        // Only the end of our sending: closing with the policy answer unread would
        // reset the connection, and a reset may drop what it has not read yet.
        ::shutdown(ends[1], SHUT_WR);
        messages = recorder.waitForEnd();
        ::close(ends[1]);
    }
    if (recorder.disconnects() != 1)
        fail("the end was reported more than once");
    return messages;
}

} // namespace

// The first byte says how many of the next bytes are chunk sizes; the rest is the stream.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::size_t plan = std::min<std::size_t>(data[0] % 8, size - 1);
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i < plan; ++i) {
        // Mostly small pieces, so frames and their headers are split anywhere.
        std::uint8_t b = data[1 + i];
        cuts.push_back(b < 0xF0 ? 1 + b % 32 : 1 + (b - 0xF0) * 68);
    }
    if (cuts.empty())
        cuts.push_back(kLargestRead);
    const std::uint8_t* stream = data + 1 + plan;
    std::size_t length = size - 1 - plan;

    if (deliver(stream, length, cuts) != readWhole(stream, length))
        fail("the messages depend on how the stream was cut");
    return 0;
}
