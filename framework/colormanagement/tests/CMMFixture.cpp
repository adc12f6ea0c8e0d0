#include "CMMFixture.h"

#include <filesystem>

#include "TestProfiles.h"
#include "sim/DefaultWorld.h"
#include "sim/World.h"

CMMFixture::CMMFixture()
    : sim_("TWQZ_SIM_DIR", dir_.file("sim")), cs_("TWQZ_COLORSYNC_DIR", dir_.file("cs")),
      user_("TWQZ_USER_ICC_DIR", dir_.file("user-icc")), system_("TWQZ_COMMON_ICC_DIR", dir_.file("system-icc")),
      tmp_("TMPDIR", dir_.file("tmp"))
{
    std::filesystem::create_directories(dir_.file("tmp"));
    std::filesystem::create_directories(dir_.file("system-icc"));
    std::filesystem::create_directories(dir_.file("user-icc"));
}

std::string CMMFixture::srgb(const std::string& name)
{
    std::string p = dir_.file(name);
    twqz_test_icc::writeSRGB(p);
    return p;
}

std::string CMMFixture::linear(const std::string& name)
{
    std::string p = dir_.file(name);
    twqz_test_icc::writeLinearSRGB(p);
    return p;
}

void CMMFixture::installWorld(int capacity1, int capacity2)
{
    std::string xml = twqz::sim::DefaultWorld::xml();
    for (const char* id : {"1", "2"}) {
        auto at = xml.find(std::string("<display id=\"") + id + "\"");
        auto g = xml.find("gammaSize=\"1024\"", at);
        xml.replace(g, 16, "gammaSize=\"" + std::to_string(*id == '1' ? capacity1 : capacity2) + "\"");
    }
    twqz::sim::World::install(dir_.file("sim"), xml);
}
