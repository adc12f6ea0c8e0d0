// The demo's front end: a raw TCP client that reads frames on its own thread
// and answers synchronous requests with the requester's thread id.
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "vora/FlexByteArray.h"
#include "vora/FlexFrameReader.h"
#include "vora/Socket.h"
#include "vora/StandbySignal.h"
#include "vora/Thread.h"

namespace flexdemo {

class DemoFrontEnd : public vora::ThreadDelegateInterface {
public:
    ~DemoFrontEnd() override;

    bool connect(unsigned short port);
    void sendStrings(const std::vector<std::string>& strings);
    void sendBytes(const vora::FlexByteArray& message);
    // Waits until `count` frames have arrived in all; false after 10 s.
    bool waitForFrames(int count);
    void close();

    int proc() override;

private:
    void received(const vora::FlexFrame& frame);

    vora::Socket socket_;
    vora::Thread thread_;
    vora::FlexFrameReader reader_;
    std::atomic<int> frames_{0};
    vora::StandbySignal arrived_{false};
};

} // namespace flexdemo
