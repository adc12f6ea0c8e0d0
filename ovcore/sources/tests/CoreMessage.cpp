/*
 * Turns the frames a test peer receives into one message form, whether they came as strings or as
 * bytes, and sends bytes-form commands back. Decoding takes one frame at a time, and waiting for a
 * message repeats it, dropping what does not match. Opening a sensor builds on both: it
 * authorises, reads the device list to its end, then asks for the first sensor found.
 */
#include "CoreMessage.h"

#include <gtest/gtest.h>

#include "vora/FlexHandshake.h"

CoreMessage CoreMessage::next(vora_test::FlexTestPeer& peer)
{
    vora::FlexFrame f = peer.nextFrame();
    CoreMessage out;
    out.reply = f.replyFlag;
    if (!f.isBytes()) {
        out.strings = f.strings();
        out.name = out.strings.empty() ? "" : out.strings.front();
        return out;
    }
    vora::FlexByteArray b(f.payload.data(), static_cast<unsigned>(f.payload.size()));
    out.name = b.readString();
    const unsigned long rest = b.bytesAvailable();
    // The unread tail is what follows the name: with 12 bytes still available, the last 12 of the
    // payload are kept.
    out.bytes.assign(f.payload.end() - static_cast<long>(rest), f.payload.end());
    return out;
}

CoreMessage CoreMessage::until(vora_test::FlexTestPeer& peer, const std::string& name, bool reply)
{
    for (;;) {
        CoreMessage m = next(peer);
        // After a failure the message returned need not be the one asked for.
        if (::testing::Test::HasFailure() || ((name.empty() || m.name == name) && m.reply == reply))
            return m;
    }
}

void SendCommand(vora_test::FlexTestPeer& peer, const char* name, const vora::FlexByteArray& args)
{
    vora::FlexByteArray message;
    message.writeString(name);
    message.writeBytes(args.data(), args.size());
    peer.sendBytes(message);
}

std::string OpenFirstSensor(vora_test::FlexTestPeer& peer)
{
    peer.sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
    if (!peer.nextFrame().isBytes())
        return std::string();
    peer.sendStrings({"FlexRegisterDeviceNotification"});
    std::string handle;
    for (CoreMessage m = CoreMessage::next(peer); m.name != "FlexRegisterDeviceNotificationComplete";
         m = CoreMessage::next(peer)) {
        // The name, the device identifier, the sensor's name, its handle.
        if (m.name == "AddedColorSensor" && m.strings.size() == 4 && handle.empty())
            handle = m.strings[3];
        if (::testing::Test::HasFailure())
            return std::string();
    }
    if (handle.empty())
        return handle;
    peer.sendStrings({"FlexMDOpenWithIndividualID", handle});
    CoreMessage opened = CoreMessage::until(peer, "ReturnFlexMDOpen");
    // The size is tested first, so a short reply yields an empty handle.
    return opened.strings.size() >= 3 && opened.strings[2] != "Error" ? handle : std::string();
}
