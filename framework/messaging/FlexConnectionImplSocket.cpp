#include "vora/FlexConnectionImplSocket.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "vora/Exception.h"
#include "vora/ThreadID.h"

namespace vora {

const unsigned char FlexConnectionImplSocket::kPolicyRequest[23] = "<policy-file-request/>";

namespace {

// Bodies up to this size are copied behind the header rather than sent from where they lie.
const unsigned long kJoinedBodyLimit = 4096;

} // namespace

std::vector<unsigned char> FlexConnectionImplSocket::policyAnswer(unsigned short port)
{
    const std::string text = "<cross-domain-policy><allow-access-from domain=\"*\" to-ports=\"" + std::to_string(port) +
                             "\"/></cross-domain-policy>";
    std::vector<unsigned char> answer(text.begin(), text.end());
    answer.push_back(0);
    return answer;
}

FlexConnectionImplSocket::FlexConnectionImplSocket() = default;

FlexConnectionImplSocket::FlexConnectionImplSocket(std::unique_ptr<Socket> socket) : socket_(std::move(socket)) {}

FlexConnectionImplSocket::~FlexConnectionImplSocket()
{
    // Unblock the read first and let every waiting sender go: a command on the receive thread may
    // be waiting for one of them (a job's end, say), and the answer it waits for can no longer
    // arrive. Then stop and join the receive thread.
    if (socket_)
        socket_->shutdown();
    synchronizers_.releaseAll();
    thread_.end();
}

unsigned short FlexConnectionImplSocket::bind(unsigned short port)
{
    if (!socket_)
        socket_.reset(new Socket);
    return socket_->bind(port);
}

unsigned short FlexConnectionImplSocket::bind(unsigned short port, const std::string& address)
{
    if (!socket_)
        socket_.reset(new Socket);
    return socket_->bind(port, address);
}

std::unique_ptr<FlexConnectionImpl> FlexConnectionImplSocket::accept()
{
    if (!socket_)
        return nullptr;
    std::unique_ptr<Socket> client = socket_->accept();
    if (!client)
        return nullptr;
    return std::unique_ptr<FlexConnectionImpl>(new FlexConnectionImplSocket(std::move(client)));
}

bool FlexConnectionImplSocket::begin()
{
    if (!socket_)
        return false;
    return thread_.begin(this);
}

void FlexConnectionImplSocket::accept(unsigned short port, unsigned long timeout)
{
    std::unique_ptr<Socket> socket(new Socket);
    socket->accept(port, timeout);
    socket_ = std::move(socket);
    if (!thread_.begin(this))
        throw exception("cannot start the receive thread");
}

bool FlexConnectionImplSocket::request(const std::vector<unsigned char>& frame, std::string* answer)
{
    if (!socket_ || thread_.getID() == 0)
        throw invalid_connection("the connection is not receiving");
    if (thread_.getID() == GetCurrentThreadID())
        throw exception("a synchronous request cannot wait on its own receive thread");
    unsigned long id = FlexFrame::currentThreadWireId();
    auto synchronizer = std::make_shared<CommandSynchronizer>();
    if (!synchronizers_.registerCommandSynchronizer(id, synchronizer))
        throw exception("another request with this thread's id is already waiting");
    if (socket_->send(frame) != 0) {
        try {
            synchronizers_.unregisterCommandSynchronizer(id);
        } catch (const no_data&) {
            // Already released by the ending connection.
        }
        return false;
    }
    synchronizer->signal.wait(StandbySignal::kInfinite);
    if (synchronizer->failed)
        return false;
    try {
        synchronizers_.unregisterCommandSynchronizer(id);
    } catch (const no_data&) {
        // Released meanwhile; the answer had already arrived.
    }
    *answer = synchronizer->answer;
    return true;
}

std::string FlexConnectionImplSocket::send(const std::vector<std::string>& message)
{
    std::string answer;
    if (!request(FlexFrame::encodeStrings(message, FlexFrame::currentThreadWireId(), true), &answer))
        throw invalid_connection("the connection ended before the answer arrived");
    return answer;
}

int FlexConnectionImplSocket::send(const FlexByteArray& message)
{
    std::string answer;
    try {
        if (request(FlexFrame::encodeBytes(message.data(), message.size(), FlexFrame::currentThreadWireId(), true),
                    &answer))
            return 0;
    } catch (const invalid_connection& e) {
        return static_cast<int>(e.getCode());
    }
    return static_cast<int>(kErrorInvalidConnection);
}

void FlexConnectionImplSocket::sendAsync(const std::vector<std::string>& message)
{
    std::vector<unsigned char> frame = FlexFrame::encodeStrings(message, FlexFrame::currentThreadWireId(), false);
    if (socket_)
        socket_->send(frame);
}

void FlexConnectionImplSocket::sendAsync(const FlexByteArray& message)
{
    std::vector<unsigned char> frame =
        FlexFrame::encodeBytes(message.data(), message.size(), FlexFrame::currentThreadWireId(), false);
    if (socket_)
        socket_->send(frame);
}

void FlexConnectionImplSocket::sendAsyncNamed(const std::string& name, const unsigned char* data, unsigned long length)
{
    // Header and name in front, the data from where the caller holds it: one write, no copy of a large body.
    // A short body is joined to them instead, as a plain write costs less than a gathered one.
    FlexByteArray prefix;
    prefix.writeString(name);
    if (!data)
        length = 0;
    const bool join = length <= kJoinedBodyLimit;
    std::vector<unsigned char> head;
    head.reserve(FlexFrame::kHeaderSize + prefix.size() + (join ? length : 0));
    FlexFrame::appendHeader(head, prefix.size() + length, FlexFrame::kKindBytes, FlexFrame::currentThreadWireId(),
                            false);
    head.insert(head.end(), prefix.data(), prefix.data() + prefix.size());
    if (join && length)
        head.insert(head.end(), data, data + length);
    if (!socket_)
        return;
    if (join)
        socket_->send(head);
    else
        socket_->send(head.data(), head.size(), data, length);
}

void FlexConnectionImplSocket::willBegin() { stop_ = false; }

void FlexConnectionImplSocket::willEnd() { stop_ = true; }

bool FlexConnectionImplSocket::handlePolicyRequest()
{
    std::size_t pending = reader_.pending();
    std::size_t compared = pending < sizeof kPolicyRequest ? pending : sizeof kPolicyRequest;
    bool matches = std::memcmp(reader_.pendingData(), kPolicyRequest, compared) == 0;
    if (policyPhase_ == PolicyAtStart) {
        if (!matches) {
            policyPhase_ = PolicyOver;
            return true;
        }
        // Fewer than 4 bytes could still be the length of a real frame; four
        // request bytes read as a length far above the frame limit.
        if (pending < 4)
            return false;
        const std::vector<unsigned char> answer = policyAnswer(socket_->getLocalPort());
        socket_->send(answer.data(), answer.size());
        policyPhase_ = PolicyAnswered;
    }
    if (!matches) {
        // Not the request after all; the frame rules judge these bytes.
        policyPhase_ = PolicyOver;
        return true;
    }
    if (pending < sizeof kPolicyRequest)
        return false;
    reader_.discard(sizeof kPolicyRequest);
    policyPhase_ = PolicyOver;
    return true;
}

void FlexConnectionImplSocket::dispatch(FlexFrame& frame, FlexByteArray& message)
{
    FlexConnectionDelegateInterface* delegate = delegate_.load();
    if (frame.isBytes()) {
        if (frame.replyFlag) {
            synchronizers_.answer(frame.threadId, "ok");
        } else if (delegate) {
            delegate->didReceive(std::move(message));
        }
        return;
    }
    std::vector<std::string> strings = frame.strings();
    if (frame.replyFlag) {
        synchronizers_.answer(frame.threadId, strings.empty() ? std::string() : strings.front());
    } else if (delegate) {
        delegate->didReceive(strings);
    }
}

int FlexConnectionImplSocket::proc()
{
    std::string failure;
    try {
        while (!stop_) {
            socket_->receive(Socket::kInfinite, reader_);
            if (policyPhase_ != PolicyOver && !handlePolicyRequest())
                continue;
            FlexFrame frame;
            FlexByteArray message;
            while (!stop_ && reader_.next(frame, message)) {
                try {
                    dispatch(frame, message);
                } catch (const no_data&) {
                    // An unreadable frame or an answer nobody waits for: dropped, the stream goes on.
                }
                // Let go of the received bytes, so that the next read may reuse their buffer.
                message.clear();
            }
        }
    } catch (const invalid_connection&) {
        // The peer closed.
    } catch (const exception& e) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(e.getCode()));
        failure = e.getMessage().empty() ? std::string("error ") + code : e.getMessage();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty() && !stop_)
        std::fprintf(stderr, "flex connection ended: %s\n", failure.c_str());
    stop_ = true;
    // Let the peer see the end too, and free every sender still waiting for an answer.
    socket_->shutdown();
    synchronizers_.releaseAll();
    if (FlexConnectionDelegateInterface* delegate = delegate_.load())
        delegate->didDisconnect();
    return 0;
}

} // namespace vora
