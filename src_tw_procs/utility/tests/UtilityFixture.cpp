/*
 * Gives each test a private home and simulated world, points the environment variables into that
 * home, and empties the frame screens and recorder before and after, so nothing recorded by one
 * test reaches the next. installWorld replaces the default world, and reply checks what the
 * handler sent.
 */
#include "utility/tests/UtilityFixture.h"

UtilityFixture::UtilityFixture()
{
    sim_.setEnvs({{"TWQZ_HOME", home_.path()},
                  {"TWQZ_COLORSYNC_DIR", home_.file("colorsync")},
                  {"TWQZ_USER_ICC_DIR", home_.file("icc")},
                  {"XDG_DATA_HOME", home_.file("data")},
                  {"TWQZ_COMMON_DATA_DIR", home_.file("common")},
                  {"XDG_CONFIG_HOME", home_.file("config")}});
    // The default world is written on first use.
    sim_.use(home_.file("sim"));
    FrameScreens::clear();
    FrameRecorder::clear();
}

UtilityFixture::~UtilityFixture()
{
    FrameScreens::clear();
    FrameRecorder::clear();
}

void UtilityFixture::installWorld(const std::string& extraModel, int mainWidth, int mainHeight)
{
    // Virtual time: no settle wait takes real time.
    twqz_test::WorldBuilder b = twqz_test::WorldBuilder::standard();
    b.modelOf("RK122").values(extraModel);
    if (mainWidth > 0)
        b.displayOf(1).set("width", std::to_string(mainWidth)).set("height", std::to_string(mainHeight));
    sim_.installAt(home_.file("sim"), b.xml());
}

FrameRecorder::Message UtilityFixture::reply() const
{
    const auto messages = FrameRecorder::messages();
    EXPECT_EQ(messages.size(), 1u);
    // EXPECT_EQ records a failure but lets the function go on, so an empty list needs its own
    // return before messages[0] is read.
    if (messages.empty())
        return {};
    EXPECT_EQ(messages[0].kind, FrameRecorder::BytesAsync);
    EXPECT_EQ(messages[0].mediator, mediator());
    return messages[0];
}
