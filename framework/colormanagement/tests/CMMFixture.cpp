#include "CMMFixture.h"

#include "TestProfiles.h"
#include "testworld/WorldBuilder.h"

CMMFixture::CMMFixture()
{
    sim_.useFresh();
    sim_.setEnv("TWQZ_COLORSYNC_DIR", dir_.file("cs"));
    sim_.setFolders({{"TWQZ_USER_ICC_DIR", "user-icc"}, {"TWQZ_COMMON_ICC_DIR", "system-icc"}, {"TMPDIR", "tmp"}});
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
    // In real time, as the world first made there; over it, so what the test did to the world stays.
    twqz_test::WorldBuilder b = twqz_test::WorldBuilder::standard().timeScale(1);
    b.displayOf(1).set("gammaSize", std::to_string(capacity1));
    b.displayOf(2).set("gammaSize", std::to_string(capacity2));
    sim_.installAt(sim_.folder(), b.xml());
}
