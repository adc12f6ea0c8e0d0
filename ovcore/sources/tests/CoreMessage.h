// A message from the core host as a test front end reads it, and the steps such a front end takes often.
#pragma once

#include <string>
#include <vector>

#include "FlexTestPeer.h"
#include "vora/FlexByteArray.h"

struct CoreMessage {
    std::string name;
    bool reply = false; // a request that waits for the front end's answer
    std::vector<std::string> strings;
    std::vector<unsigned char> bytes; // after the name

    // The next message of the connection (the test fails after 10 s).
    static CoreMessage next(vora_test::FlexTestPeer& peer);
    // The first message named `name` (any name when empty) that is a request or not as asked.
    static CoreMessage until(vora_test::FlexTestPeer& peer, const std::string& name, bool reply = false);
};

// A bytes-form command: its name, then the arguments.
void SendCommand(vora_test::FlexTestPeer& peer, const char* name, const vora::FlexByteArray& args);
// Authorises the connection, then opens the first sensor the frame lists: its handle, empty when
// there is none or it does not open.
std::string OpenFirstSensor(vora_test::FlexTestPeer& peer);
