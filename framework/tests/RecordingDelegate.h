// Records what a Flex connection delivers and lets a test wait for it.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "vora/FlexConnectionDelegateInterface.h"

namespace vora_test {

class RecordingDelegate : public vora::FlexConnectionDelegateInterface {
public:
    struct Message {
        bool bytes = false;
        std::vector<std::string> strings;
        std::vector<unsigned char> data;
    };

    void didReceive(const std::vector<std::string>& message) override;
    void didReceive(vora::FlexByteArray message) override;
    void didDisconnect() override;

    // False after 10 s.
    bool waitForMessages(std::size_t count);
    bool waitForDisconnect();
    std::vector<Message> messages();
    int disconnects();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Message> messages_;
    int disconnects_ = 0;
};

} // namespace vora_test
