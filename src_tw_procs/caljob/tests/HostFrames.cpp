/*
 * Test helpers that speak a front end's side of a connection: nextFrame decodes a single incoming
 * frame, frameNamed and openFirstSensor build on it to wait for answers, and sendCommand writes
 * requests in the layout nextFrame reads, name first. The waits also end once the running test has
 * a failure, so a failed test does not go on looping.
 */
#include "caljob/tests/HostFrames.h"

#include <gtest/gtest.h>

#include "vora/FlexHandshake.h"

HostFrame nextFrame(vora_test::FlexTestPeer& peer)
{
    vora::FlexFrame f = peer.nextFrame();
    HostFrame out;
    if (!f.isBytes()) {
        out.strings = f.strings();
        out.name = out.strings.empty() ? "" : out.strings.front();
        return out;
    }
    vora::FlexByteArray b(f.payload.data(), static_cast<unsigned>(f.payload.size()));
    out.name = b.readString();
    const unsigned long rest = b.bytesAvailable();
    // The bytes after the name are counted from the end: with a 20-byte payload and 14 left
    // unread, the last 14 are kept.
    out.bytes.assign(f.payload.end() - static_cast<long>(rest), f.payload.end());
    return out;
}

HostFrame frameNamed(vora_test::FlexTestPeer& peer, const std::string& name)
{
    for (;;) {
        HostFrame f = nextFrame(peer);
        if (f.name == name || ::testing::Test::HasFailure())
            return f;
    }
}

void sendCommand(vora_test::FlexTestPeer& peer, const char* name, const vora::FlexByteArray& args)
{
    vora::FlexByteArray message;
    message.writeString(name);
    message.writeBytes(args.data(), args.size());
    peer.sendBytes(message);
}

std::string openFirstSensor(vora_test::FlexTestPeer& peer)
{
    peer.sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
    if (!peer.nextFrame().isBytes())
        return std::string();
    peer.sendStrings({"FlexRegisterDeviceNotification"});
    std::string handle;
    // Reads through to the completion frame even after a sensor is found, so no listing frame is
    // left for the wait below; the first handle wins.
    for (HostFrame f = nextFrame(peer); f.name != "FlexRegisterDeviceNotificationComplete"; f = nextFrame(peer)) {
        if (f.name == "AddedColorSensor" && f.strings.size() > 1 && handle.empty())
            handle = f.strings[1];
        if (::testing::Test::HasFailure())
            return std::string();
    }
    if (handle.empty())
        return handle;
    peer.sendStrings({"FlexMDOpenWithIndividualID", handle});
    const HostFrame opened = frameNamed(peer, "ReturnFlexMDOpen");
    return opened.strings.size() >= 3 && opened.strings[2] != "Error" ? handle : std::string();
}
