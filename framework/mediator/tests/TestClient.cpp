/*
 * Speaks the Flex protocol from the client side over a blocking socket. The send methods encode a
 * frame and write it at once; received bytes collect in reader_, from which next() takes whole
 * frames for nextStrings() and nextBytes(). Replies are read strictly in order, so a test must
 * read each one it caused before expecting a later one.
 */
#include "TestClient.h"

#include <chrono>

#include "vora/Exception.h"
#include "vora/FlexHandshake.h"

namespace server_test {

// A failed connect is only recorded, so tests have to check connected() or a later call.
TestClient::TestClient(unsigned short port) { connected_ = socket_.connect("127.0.0.1", port) == 0; }

void TestClient::sendRaw(const std::vector<unsigned char>& bytes) { socket_.send(bytes); }

void TestClient::sendStrings(const std::vector<std::string>& strings)
{
    sendRaw(vora::FlexFrame::encodeStrings(strings, 7, false));
}

void TestClient::sendBytes(const std::string& name, const vora::FlexByteArray& arguments)
{
    vora::FlexByteArray message;
    message.writeString(name);
    // The arguments follow the name without a length of their own; the receiver takes all that
    // remains in the frame.
    message.writeBytes(arguments.data(), arguments.size());
    sendRaw(vora::FlexFrame::encodeBytes(message.data(), message.size(), 7, false));
}

bool TestClient::authorize()
{
    sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
    std::string name;
    std::vector<unsigned char> arguments;
    return nextBytes(name, arguments) && name == "Permit";
}

bool TestClient::next(vora::FlexFrame& frame, unsigned long limitMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    try {
        // Buffered frames come first, even after the connection has closed, so replies that
        // arrived before the end are still delivered.
        while (!reader_.next(frame)) {
            if (closed_)
                return false;
            // Recomputed on each pass, so data trickling in cannot stretch the wait beyond
            // limitMs.
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            reader_.append(socket_.receive(static_cast<unsigned long>(left.count())));
        }
        return true;
    } catch (const vora::timeout_error&) {
        return false;
    } catch (const vora::exception&) {
        closed_ = true;
        return false;
    }
}

std::vector<std::string> TestClient::nextStrings(unsigned long limitMs)
{
    vora::FlexFrame frame;
    // A bytes frame is dropped and gives the same empty result as a timeout or a close.
    if (!next(frame, limitMs) || frame.isBytes())
        return {};
    return frame.strings();
}

bool TestClient::nextBytes(std::string& name, std::vector<unsigned char>& arguments, unsigned long limitMs)
{
    vora::FlexFrame frame;
    if (!next(frame, limitMs) || !frame.isBytes())
        return false;
    vora::FlexByteArray message(frame.payload.data(), static_cast<unsigned int>(frame.payload.size()));
    name = message.readString();
    // What readString() left unread is the arguments: with a 20-byte payload and 6 bytes
    // available, they start at offset 14.
    const unsigned char* rest = frame.payload.data() + (frame.payload.size() - message.bytesAvailable());
    arguments.assign(rest, rest + message.bytesAvailable());
    return true;
}

bool TestClient::waitForClose(unsigned long limitMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    try {
        for (;;) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            // Incoming data does not end the wait; it is kept in reader_, where next() can still
            // find it.
            reader_.append(socket_.receive(static_cast<unsigned long>(left.count())));
        }
    } catch (const vora::timeout_error&) {
        return false;
    } catch (const vora::exception&) {
        return true;
    }
}

std::vector<unsigned char> bytesOf(const vora::FlexByteArray& array)
{
    return std::vector<unsigned char>(array.data(), array.data() + array.size());
}

} // namespace server_test
