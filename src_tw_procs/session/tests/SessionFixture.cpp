/*
 * Builds the simulated monitors and private folders for a session test and takes the process-wide
 * state down again afterwards. The constructor sets the folders, starts a world without faults and
 * empties the recorder; a test may call useWorld again to replace that world with one that has
 * faults. The destructor body runs while the temporary folder and the simulation still exist,
 * which the lock clean-up depends on. Request building and message filtering are passed on to the
 * shared ProcsRequests helper.
 */
#include "session/tests/SessionFixture.h"

#include "TWProcsConfig.h"
#include "session/AutoAdjustWaitingThread.h"
#include "session/SessionLocks.h"
#include "tests/ProcsRequests.h"

namespace {

// Three monitors, none on a display: HDR luminance ranges and V5 self-calibration, luminance ranges alone, nothing.
twqz_test::WorldBuilder world()
{
    using twqz_test::ModelSpec;
    // Each call builds a fresh description, so hooks added for one test do not carry over to the
    // next.
    twqz_test::WorldBuilder b;
    b.model(ModelSpec("RK122", R"(modes="preset" presets="3 4 7 10" width="3840" height="2160" lut8="256" )"
                               R"(lut10="1024" frontLUT="1024" matrices="3" grid="9" selfTargets="10" )"
                               R"(selfIndexCount="5" selfCalLUT="1024" selfCalDurationMs="60000")")
                .luminance("0 50 100", "30 230 520")
                .features("Brightness Candela MaxCandela LUT LUT10bit MediaEmu FlatfieldPriority KeyLockSetting "
                          "ColorPatch SelfCalibration SelfCalibrationV5 SelfCorrection SelfCalibrationSchedule "
                          "SelfCalibrationScheduleV2 CalibrationAlertTime SignalInfoFrame CandelaOSDRangeHDR")
                .value("CandelaOSDRangeHDR", R"(default="100 300 1000")")
                .value("MaxCandela", R"(default="350")")
                .value("InputPorts", R"(default="1 2 3")"));
    // Has the HDR range feature but, unlike RK122, no default values for it.
    b.model(ModelSpec("RK124", R"(modes="preset" presets="3 4 7 10" width="1920" height="1080" lut8="256")")
                .luminance("0 100", "30 400")
                .features("Brightness Candela CandelaOSDRangeHDR"));
    b.model(ModelSpec("RK101", R"(modes="colour" modeCount="1" width="1920" height="1080")").features(""));
    b.display(1, 0, 1920, 1080, true);
    b.monitor("10000001", "RK122", 0).monitor("40000001", "RK124", 0).monitor("30000001", "RK101", 0);
    return b;
}

} // namespace

SessionFixture::SessionFixture()
{
    // The folders are set before useWorld prepares the world. The names are relative to the
    // temporary folder: icc-user, for example, becomes dir_.path() + "/icc-user".
    sim_.setFolders({{"TWQZ_COMMON_DATA_DIR", "common"},
                     {"TWQZ_HOME", "home"},
                     {"HOME", "home"},
                     {"XDG_CONFIG_HOME", "config"},
                     {"XDG_DATA_HOME", "share"},
                     {"TWQZ_USER_ICC_DIR", "icc-user"},
                     {"TWQZ_COMMON_ICC_DIR", "icc-common"},
                     {"TWQZ_SHARED_DIR", "locks"}});
    useWorld("");
    // The recorder is shared by the whole process and may still hold messages from an earlier
    // test.
    FrameRecorder::clear();
}

SessionFixture::~SessionFixture()
{
    // The waiting thread is finished first, before the locks and the configuration are taken down.
    AutoAdjustWaitingThread::instance().finish();
    // Before the lock folder goes, so the library removes its semaphores.
    SessionLocks::instance().shutdown();
    TWProcsConfig::Inst()->release();
    // Comes last, so messages sent during the teardown above do not reach the next test.
    FrameRecorder::clear();
}

void SessionFixture::useWorld(const std::string& hooks) { sim_.prepare(world().hooks(hooks)); }

std::vector<double> SessionFixture::takeWaits() { return sim_.takeWaits(); }

std::vector<FrameRecorder::Message> SessionFixture::sentTo(void* mediator)
{
    return procs_test::ProcsRequests::sentTo(mediator);
}

vora::FlexByteArray SessionFixture::args(const std::vector<std::string>& strings)
{
    return procs_test::ProcsRequests::strings(strings);
}
