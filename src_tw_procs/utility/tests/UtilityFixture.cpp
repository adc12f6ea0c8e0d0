#include "UtilityFixture.h"

#include "sim/DefaultWorld.h"
#include "sim/World.h"

UtilityFixture::UtilityFixture()
    : homeEnv_("TWQZ_HOME", home_.path()),
      simEnv_("TWQZ_SIM_DIR", home_.file("sim")),
      colorSyncEnv_("TWQZ_COLORSYNC_DIR", home_.file("colorsync")),
      iccEnv_("TWQZ_USER_ICC_DIR", home_.file("icc")),
      dataEnv_("XDG_DATA_HOME", home_.file("data")),
      commonEnv_("TWQZ_COMMON_DATA_DIR", home_.file("common")),
      configEnv_("XDG_CONFIG_HOME", home_.file("config"))
{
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
    std::string xml = twqz::sim::DefaultWorld::xml();
    const std::size_t end = xml.find("</model>");
    ASSERT_NE(end, std::string::npos);
    xml.insert(end, extraModel);
    // Virtual time: no settle wait takes real time.
    const std::string realTime = R"(<time scale="1")";
    const std::size_t time = xml.find(realTime);
    ASSERT_NE(time, std::string::npos);
    xml.replace(time, realTime.size(), R"(<time scale="0")");
    if (mainWidth > 0) {
        const std::string main = R"(width="1920" height="1200" gammaSize="1024" main="1")";
        const std::size_t at = xml.find(main);
        ASSERT_NE(at, std::string::npos);
        xml.replace(at, main.size(), "width=\"" + std::to_string(mainWidth) + "\" height=\"" +
                                         std::to_string(mainHeight) + "\" gammaSize=\"1024\" main=\"1\"");
    }
    twqz::sim::World::install(home_.file("sim"), xml);
}

FrameRecorder::Message UtilityFixture::reply() const
{
    const auto messages = FrameRecorder::messages();
    EXPECT_EQ(messages.size(), 1u);
    if (messages.empty())
        return {};
    EXPECT_EQ(messages[0].kind, FrameRecorder::BytesAsync);
    EXPECT_EQ(messages[0].mediator, mediator());
    return messages[0];
}
