// A front end's side of a Flex connection to the core host in tests: frames by name, commands, the first sensor.
#pragma once

#include <string>
#include <vector>

#include "FlexTestPeer.h"
#include "vora/FlexByteArray.h"

struct HostFrame {
    std::string name;
    std::vector<unsigned char> bytes; // after the name
    std::vector<std::string> strings;
};

// The next frame, its name split off.
HostFrame nextFrame(vora_test::FlexTestPeer& peer);
// Frames until one of that name (or a test failure); that one.
HostFrame frameNamed(vora_test::FlexTestPeer& peer, const std::string& name);
// A bytes command: its name, then the arguments.
void sendCommand(vora_test::FlexTestPeer& peer, const char* name, const vora::FlexByteArray& args);
// Authorises the connection, then opens the first sensor the frame lists: its handle, empty when
// there is none or it does not open.
std::string openFirstSensor(vora_test::FlexTestPeer& peer);
