// Runs one utility command in a private world and home, and decodes what it sent.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProcInterface.h"
#include "tests/FrameRecorder.h"
#include "testworld/SimWorld.h"
#include "twqz_test/TempDir.h"
#include "utility/tests/FrameScreens.h"
#include "vora/FlexByteArray.h"

class UtilityFixture : public ::testing::Test {
protected:
    UtilityFixture();
    ~UtilityFixture() override;

    // Installs the default world with extraModel placed inside the first model
    // (RK122), and its main display at the size given when not 0.
    void installWorld(const std::string& extraModel, int mainWidth = 0, int mainHeight = 0);

    // Runs the handler on args; true when it consumed the command.
    template <class Handler>
    bool run(const vora::FlexByteArray& args = vora::FlexByteArray())
    {
        FrameRecorder::clear();
        Handler handler;
        ProcInterface& proc = handler;
        return !proc(mediator(), args.data(), args.size());
    }

    static void* mediator() { return reinterpret_cast<void*>(0x5151); }
    // The one message sent since run(); fails the test when there is not exactly one.
    FrameRecorder::Message reply() const;

    twqz_test::TempDir home_;
    twqz_test::SimWorld sim_{home_.path()};
};

// Reads a reply's bytes back.
inline vora::FlexByteArray bytesOf(const FrameRecorder::Message& m)
{
    return vora::FlexByteArray(m.bytes.data(), static_cast<unsigned>(m.bytes.size()));
}
