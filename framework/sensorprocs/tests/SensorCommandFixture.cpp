/*
 * Runs each test as a front end talking to a live server on a simulated world, so that a reply can
 * be checked together with the library calls behind it. The constructor installs the world, and
 * SetUp then detects monitors and sensors, starts the server and authorizes the client. The
 * helpers share the world's journal: takeJournal empties it, and so does a successful handleOf, so
 * handles must be looked up before the calls that a test wants to check. Handles passed to
 * keepOpened are closed and erased in TearDown, because the managers live longer than the fixture.
 */
#include "SensorCommandFixture.h"

#include <sstream>

#include "dxc/DxCtrl.h"
#include "meterhub/MeterHub.h"
#include "sim/Hooks.h"
#include "vora/ColorSensorManager.h"
#include "vora/MonitorManager.h"

namespace sensor_test {

const char* const kBuiltinS = "10000001";
const char* const kBuiltinP = "RK122";
const char* const kPlainS = "20000001";
const char* const kPlainP = "RK111";

namespace {

// The reference colorimeter reads without noise or mismatch, so a table row can name its answer.
twqz_test::WorldBuilder world()
{
    using twqz_test::ModelSpec;
    twqz_test::WorldBuilder b = twqz_test::WorldBuilder::standard().journal();
    // Device 304 and revision 0x0102 also appear in the command table, which stores correlation
    // data under them and expects the revision in the journal as decimal 258. Change them
    // together.
    b.model(ModelSpec("RK122", R"(modes="preset" presets="7 10 28" width="3840" height="2160" lut8="256" )"
                               R"(lut10="1024" matrices="1" grid="9" calRecordSize="1024" calRecords="1")")
                .primaries("0.6800 0.3150", "0.2650 0.6900", "0.1500 0.0550", "0.3130 0.3290")
                .luminance("0 100", "30 520")
                .sensor(R"(device="304" x="3720" y="0" width="120" height="120")")
                .features("Brightness Contrast Gain LUT")
                .value("PanelRevision", R"(default="0x0102")"));
    b.model(ModelSpec("RK111", R"(modes="colour" modeCount="10" width="1920" height="1200" lut8="256" matrices="1" )"
                               R"(grid="9" calRecordSize="1024" calRecords="1")")
                .primaries("0.6400 0.3300", "0.2950 0.6150", "0.1500 0.0600", "0.3127 0.3290")
                .luminance("0 100", "25 360")
                .features("Brightness Contrast")
                .value("PanelRevision", R"(default="0x0011")"));
    b.sensorOf("SIM000001").set(twqz_test::kExactSensor);
    // The mismatch is the identity matrix but the noise is not zero, so measured values of this
    // sensor should not be compared as exact text.
    b.sensor("SP000155", "Spectro", 155, 2,
             {{"mismatch", "1 0 0 0 1 0 0 0 1"}, {"noiseRelative", "0.001"}, {"noiseAbsolute", "0.0005"}});
    b.sensor("SS000301", "Swing", 301, 2).sensor("CM000102", "Option", 102, 1);
    return b;
}

} // namespace

SensorCommandTest::SensorCommandTest() { world_ = sim_.install(world()); }

void SensorCommandTest::SetUp()
{
    DxCtrlRelease();
    const DxCtrlCommunicationPass first = 0;
    vora::MonitorManager::Inst().setUseSettingFile(false);
    vora::MonitorManager::Inst().setCommunicationPath(&first, 1);
    vora::MonitorManager::Inst().detect();
    vora::ColorSensorManager::Inst().detect();
    unsigned short port = start();
    // A fatal failure here skips the test body, but gtest still calls TearDown, which therefore
    // has to cope with a null client_.
    ASSERT_NE(port, 0);
    client_ = std::make_unique<server_test::TestClient>(port);
    ASSERT_TRUE(client_->authorize());
    world_->hooks().clearJournal();
}

void SensorCommandTest::TearDown()
{
    client_.reset();
    stop();
    // The sensor lists outlive the test: close what it opened and drop what it added.
    vora::ColorSensorManager& sensors = vora::ColorSensorManager::Inst();
    for (const std::string& handle : opened_) {
        // A handle can be listed twice, as when the table opens $R by two commands. The check
        // covers the second entry, whose sensor has already been erased.
        if (auto s = sensors.getColorSensor(std::stoul(handle))) {
            s->close();
            sensors.erase(s.get());
        }
    }
    for (const auto& s : sensors.getColorSensors())
        s->close();
    vora::MonitorManager::Inst().release();
}

// Opens the sensors one by one through the library to read their serials, passing over those that
// fail to open. An unknown serial marks the test as failed and gives "0", so the caller still runs
// on.
std::string SensorCommandTest::handleOf(const std::string& serial)
{
    for (const auto& s : vora::ColorSensorManager::Inst().getColorSensors()) {
        void* h = nullptr;
        if (MDOpenWithIndividualID(s->getEnumerationHandle(), &h) < 0)
            continue;
        std::string found = MDGetSerialNumber(h);
        MDClose(&h);
        if (found == serial) {
            world_->hooks().clearJournal();
            return std::to_string(s->getHandle());
        }
    }
    ADD_FAILURE() << "no enumerated sensor " << serial;
    return "0";
}

Strings SensorCommandTest::takeJournal()
{
    Strings lines;
    for (const std::string& line : world_->hooks().journal()) {
        // time, process, function, arguments, result
        std::istringstream in(line);
        std::string time, pid, function, args;
        std::getline(in, time, '\t');
        std::getline(in, pid, '\t');
        std::getline(in, function, '\t');
        std::getline(in, args, '\t');
        // Handle values differ between runs, so a leading pointer is masked: "0x5 1 1" after
        // MDSetMode becomes "MDSetMode h 1 1". A plain number stays, as in "MDOpen 1".
        if (function.compare(0, 2, "MD") == 0 && !args.empty()) {
            std::string::size_type end = args.find(' ');
            std::string first = args.substr(0, end);
            if (first.compare(0, 2, "0x") == 0 || first == "(nil)")
                args = "h" + (end == std::string::npos ? std::string() : args.substr(end));
        }
        // Only the library calls; the clock's waits are not the commands' doing.
        if (function.compare(0, 2, "MD") != 0 && function.compare(0, 6, "DxCtrl") != 0)
            continue;
        lines.push_back(args.empty() ? function : function + " " + args);
    }
    world_->hooks().clearJournal();
    return lines;
}

Strings SensorCommandTest::ask(const Strings& request)
{
    client_->sendStrings(request);
    return client_->nextStrings();
}

// Relies on replies arriving in order: an answer to the earlier command would be read here in
// place of the echo and fail the name check.
bool SensorCommandTest::nothingAnswered()
{
    vora::FlexByteArray payload;
    payload.writeString("sentinel");
    client_->sendBytes("FlexEcho", payload);
    std::string name;
    std::vector<unsigned char> bytes;
    return client_->nextBytes(name, bytes) && name == "ReturnFlexEcho";
}

// Item 2 of an open reply is the handle, or "Error" when the open failed.
std::string SensorCommandTest::keepOpened(const Strings& reply)
{
    if (reply.size() < 3 || reply[0] != "ReturnFlexMDOpen" || reply[2] == "Error") {
        ADD_FAILURE() << "not an open reply";
        return "0";
    }
    opened_.push_back(reply[2]);
    return reply[2];
}

} // namespace sensor_test
