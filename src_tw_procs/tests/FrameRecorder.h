// Test double of the frame's send functions: records every message instead of sending it.
#pragma once

#include <string>
#include <vector>

class FrameRecorder {
public:
    enum Kind { StringsAsync, BytesAsync, BytesSync };

    struct Message {
        Kind kind;
        void* mediator;
        std::string name;
        std::vector<std::string> strings;
        std::vector<unsigned char> bytes;
    };

    static std::vector<Message> messages();
    static void clear();
};
