/*
 * Plays a front end against a host: the constructor sends the authorising strings and takes one
 * frame as the answer, after which call() trades byte-array messages that begin with a name.
 */
#include "tests/HostFrontEnd.h"

#include <gtest/gtest.h>

#include "vora/FlexHandshake.h"

namespace device_test {

HostFrontEnd::HostFrontEnd(unsigned short port) : peer_(port)
{
    peer_.sendStrings({"Authorize", vora::kFlexVendorWord, vora::kFlexClientIdentifier});
    peer_.nextFrame();
}

HostFrontEnd::~HostFrontEnd() { peer_.close(); }

std::vector<unsigned char> HostFrontEnd::call(const std::string& command, const vora::FlexByteArray& args,
                                              const std::string& reply)
{
    vora::FlexByteArray message;
    message.writeString(command);
    message.writeBytes(args.data(), args.size());
    peer_.sendBytes(message);
    // Frames of other kinds or names are dropped; 50 of them, or an earlier test failure, end the
    // wait.
    for (int frames = 0; frames < 50 && !::testing::Test::HasFailure(); ++frames) {
        vora::FlexFrame f = peer_.nextFrame();
        if (!f.isBytes())
            continue;
        vora::FlexByteArray b(f.payload.data(), static_cast<unsigned>(f.payload.size()));
        // readString() moves past the name, so the bytes still available are the reply's body.
        if (b.readString() == reply)
            return std::vector<unsigned char>(f.payload.end() - static_cast<long>(b.bytesAvailable()), f.payload.end());
    }
    ADD_FAILURE() << "no reply " << reply;
    return {};
}

} // namespace device_test
