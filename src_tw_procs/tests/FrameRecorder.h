// Test double of the frame's send functions: records every message instead of sending it.
#pragma once

#include <functional>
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

    // Plays the front end of the synchronous bytes requests: called after the message is recorded,
    // on the sending thread; its result is what OVFrameFlexMediatorSendBytes returns. Without one
    // (or with an empty one) every request is answered at once with 1.
    using SyncAnswer = std::function<int(const Message&)>;
    static void setSyncAnswer(SyncAnswer answer);

    // Sees every bytes message sent without waiting, after it is recorded, on the sending thread
    // (a test may hold a worker there); an empty one sees nothing.
    using AsyncObserver = std::function<void(const Message&)>;
    static void setAsyncObserver(AsyncObserver observer);

    // The screens OVFrameScreenGetDeviceName knows: screen identifier to device name. An empty
    // name forgets the screen; every other screen is unknown.
    static void setScreenDeviceName(const std::string& screenId, const std::string& deviceName);
    static void forgetScreens();

    // The sensor handles OVFrameColorSensorGetHandle knows by their text; a null handle forgets
    // the text; every other text resolves to null.
    static void setColorSensorHandle(const std::string& text, void* handle);
};
