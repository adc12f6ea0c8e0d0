/*
 * Builds the simulated monitors and the private environment that the calibration session tests run
 * in. The constructor points the data, home and lock folders into a temporary directory, puts a
 * recording opener on the path, and then starts a world. A test can start another world with
 * injected faults through useWorld, after which the journal counts refer to the new one. The
 * remaining helpers count journal calls and opener starts or forward to the shared request
 * helpers.
 */
#include "calsession/tests/CalSessionFixture.h"

#include <filesystem>
#include <fstream>

#include "session/SessionLocks.h"
#include "tests/ProcsRequests.h"

namespace {

// Self-calibrating monitors of several kinds, none on a display, in virtual time with the journal on.
twqz_test::WorldBuilder world()
{
    using twqz_test::ModelSpec;
    // An identity mismatch matrix with zero noise and zero dark offset makes the built-in sensor
    // read without added error, so tests can compare measured values with narrow limits.
    const char* const exactSensor = R"(mismatch="1 0 0 0 1 0 0 0 1" noiseRelative="0" noiseAbsolute="0" )"
                                    R"(darkOffset="0 0 0" device="304" y="0" width="120" height="120")";
    twqz_test::WorldBuilder b;
    b.journal();
    // The LUT sizes and the duration are relied on by tests: 1025 LUT entries are one too many
    // here.
    b.model(ModelSpec("RK122", R"(modes="preset" presets="7 10 28 29 30" width="3840" height="2160" lut8="256" )"
                               R"(lut10="1024" matrices="3" grid="9" selfTargets="10" selfIndexCount="5" )"
                               R"(selfCalLUT="1024" selfCalDurationMs="60000")")
                .luminance("0 50 100", "30 230 520")
                .sensor(exactSensor)
                .sensorSet(R"(x="3720")")
                .features("Brightness Gain LUT LUT10bit SelfCalibration SelfCalibrationV5 SelfTargetEnable "
                          "SelfCalibrationSchedule CalibrationExecutionTime"));
    b.model(ModelSpec("RK114", R"(modes="preset" presets="7 10 28 29 30" width="1920" height="1080" lut8="256" )"
                               R"(selfTargets="10" selfIndexCount="1" selfCalDurationMs="60000")")
                .luminance("0 100", "30 400")
                .sensor(exactSensor)
                .sensorSet(R"(x="1800")")
                .features("Brightness Gain LUT SelfCalibration CalibrationDataCopy 3DLUT CalibrationExecutionTime"));
    b.model(ModelSpec("RK101", R"(modes="colour" modeCount="1" width="1920" height="1080")").features(""));
    // The two monitors built from this string differ in their feature lists alone, which isolates
    // what self-calibration adds to self-correction.
    const char* const small = R"(modes="preset" presets="7 10 28" width="1920" height="1080" lut8="256" )";
    b.model(ModelSpec("RK124", std::string(small) + R"(selfIndexCount="2")")
                .luminance("0 100", "30 400")
                .features("Brightness SelfCalibration SelfCorrection CalibrationExecutionTime"));
    b.model(ModelSpec("RK125", std::string(small) + R"(selfIndexCount="2")")
                .luminance("0 100", "30 400")
                .features("Brightness SelfCorrection"));
    b.model(ModelSpec("RK126", R"(modes="preset" presets="7 10" width="1920" height="1080" lut8="256" grid="9")")
                .luminance("0 100", "30 400")
                .features("Brightness 3DLUT MediaEmu"));
    b.display(1, 0, 1920, 1080, true);
    // These pairs must stay equal to the serial and product constants in the fixture class; the
    // compiler does not tie them together.
    for (const auto& [serial, product] : {std::pair{"10000001", "RK122"},
                                          {"20000001", "RK114"},
                                          {"30000001", "RK101"},
                                          {"40000001", "RK124"},
                                          {"50000001", "RK125"},
                                          {"60000001", "RK126"}})
        b.monitor(serial, product, 0);
    return b;
}

} // namespace

CalSessionFixture::CalSessionFixture()
{
    // The directory member is declared before the world member, so its path already exists when
    // the world is constructed from it.
    const std::string root = dir_.path();
    sim_.setFolders(
        {{"TWQZ_COMMON_DATA_DIR", "common"}, {"TWQZ_HOME", "home"}, {"HOME", "home"}, {"TWQZ_SHARED_DIR", "locks"}});
    // The product application is nobody here unless a test runs one.
    sim_.setEnv("TWQZ_APP_ID", "twqz-calsession-none");
    // The desktop opener records each placeholder start.
    std::filesystem::create_directories(root + "/bin");
    const std::string opener = root + "/bin/xdg-open";
    // The script appends one line per start, which is what placeholderStarts counts. The temporary
    // stream closes at the end of this statement, so the script is complete before it is made
    // executable.
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << root << "/opened'\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    // The private folder comes first, so a lookup of xdg-open finds the recorder ahead of an
    // installed one.
    sim_.setEnv("PATH", root + "/bin:/usr/bin:/bin");
    useWorld("");
    FrameRecorder::clear();
}

CalSessionFixture::~CalSessionFixture()
{
    // The destructor body runs before the members are destroyed, so the locks are shut down while
    // the temporary lock folder still exists.
    SessionLocks::instance().shutdown();
    FrameRecorder::clear();
}

// The builder is made anew on every call, so hooks from an earlier world do not carry over.
void CalSessionFixture::useWorld(const std::string& hooks) { sim_.prepare(world().hooks(hooks)); }

int CalSessionFixture::calls(const std::string& function) const { return sim_.journal().count(function); }

int CalSessionFixture::placeholderStarts() const
{
    // Before the first start the file does not exist; the stream then fails to open, the loop does
    // not run and the result is 0. Starting a new world does not empty the file, so the count
    // covers the whole test.
    std::ifstream in(dir_.path() + "/opened");
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        ++n;
    return n;
}

std::vector<FrameRecorder::Message> CalSessionFixture::sentTo(void* mediator)
{
    return procs_test::ProcsRequests::sentTo(mediator);
}

vora::FlexByteArray CalSessionFixture::strings(const std::vector<std::string>& values)
{
    return procs_test::ProcsRequests::strings(values);
}
