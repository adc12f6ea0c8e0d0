/*
 * Plays the client end of the loopback exchange on a socket shared by two threads. The caller's
 * thread connects and sends, while proc() turns received bytes into frames and hands them to
 * received(), which prints them and answers requests. An atomic frame count and a signal carry
 * progress back to waitForFrames(). connect() has to succeed before anything is sent, and close()
 * stops the reading thread before the socket is closed.
 */
#include "DemoFrontEnd.h"

#include <chrono>

#include "MessageText.h"
#include "vora/Exception.h"

namespace flexdemo {

// After an explicit close() this runs the same steps a second time, and after a failed connect()
// it runs them on a thread that was not begun, so close() has to tolerate both.
DemoFrontEnd::~DemoFrontEnd() { close(); }

bool DemoFrontEnd::connect(unsigned short port)
{
    if (socket_.connect("127.0.0.1", port) != 0)
        return false;
    // The thread starts after the connection is made because proc() reads from the socket at once.
    return thread_.begin(this);
}

void DemoFrontEnd::sendStrings(const std::vector<std::string>& strings)
{
    printLine("front end -> core   strings " + stringsText(strings));
    socket_.send(vora::FlexFrame::encodeStrings(strings, vora::FlexFrame::currentThreadWireId(), false));
}

void DemoFrontEnd::sendBytes(const vora::FlexByteArray& message)
{
    printLine("front end -> core   bytes   " + bytesText(message.data(), message.size()));
    socket_.send(
        vora::FlexFrame::encodeBytes(message.data(), message.size(), vora::FlexFrame::currentThreadWireId(), false));
}

bool DemoFrontEnd::waitForFrames(int count)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (frames_ < count) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // A frame may arrive between the wait and the reset, and its signal is then wiped out. The
        // 100 ms limit makes that harmless, since the loop soon compares the count again.
        arrived_.wait(100);
        arrived_.setState(false);
    }
    return true;
}

void DemoFrontEnd::close()
{
    // The order matters: proc() waits in receive without a time limit, so the shutdown has to wake
    // it before the thread can be ended, and the socket is closed once nobody reads from it.
    socket_.shutdown();
    thread_.end();
    socket_.close();
}

int DemoFrontEnd::proc()
{
    try {
        for (;;) {
            reader_.append(socket_.receive(vora::Socket::kInfinite));
            vora::FlexFrame frame;
            // One receive may deliver part of a frame or several frames, so the reader keeps the
            // bytes and this loop takes out whatever is complete.
            while (reader_.next(frame))
                received(frame);
        }
    } catch (const vora::invalid_connection&) {
        // closed
    } catch (const vora::exception& e) {
        printLine("front end: connection failed: " + e.getMessage());
    }
    return 0;
}

void DemoFrontEnd::received(const vora::FlexFrame& frame)
{
    std::string kind = frame.replyFlag ? "request " : "";
    if (frame.isBytes()) {
        printLine("core -> front end   " + kind + "bytes   " + bytesText(frame.payload.data(), frame.payload.size()));
        vora::FlexByteArray message(frame.payload.data(), static_cast<unsigned int>(frame.payload.size()));
        // Reading the name moves the position to the arguments, which must then be read in the
        // order they were written.
        if (message.readString() == "ReturnFlexEcho") {
            // The echo carries what the front end sent: an int, a fixed-point double and a string.
            int number = message.readInt();
            double value = message.readDouble();
            std::string text = message.readString();
            printLine("                    decoded: int " + std::to_string(number) + ", double " +
                      std::to_string(value) + ", string \"" + text + "\"");
        }
    } else {
        printLine("core -> front end   " + kind + "strings " + stringsText(frame.strings()));
    }
    if (frame.replyFlag) {
        // The answer goes back under the id of the thread that waits for it.
        std::vector<unsigned char> answer = frame.isBytes()
                                                ? vora::FlexFrame::encodeBytes(nullptr, 0, frame.threadId, true)
                                                : vora::FlexFrame::encodeStrings({"done"}, frame.threadId, true);
        printLine(std::string("front end -> core   answer  ") + (frame.isBytes() ? "bytes" : "[\"done\"]") +
                  " for thread " + std::to_string(frame.threadId));
        socket_.send(answer);
    }
    // The count goes up before the signal, so a woken waiter sees the new value. Both follow the
    // answer, so a finished wait means the answer was already handed to the socket.
    ++frames_;
    arrived_.setState(true);
}

} // namespace flexdemo
