/*
 * Composes the text of a world file from parts that a test can state one at a time. Time, noise,
 * hooks, displays, monitors, sensors and light boxes are element trees, and models are a list of
 * ModelSpec; xml() writes them out together, and fromXml() fills the same parts from a text. The
 * ready-made worlds start from a bare builder or the default world and use the same calls as a
 * test, so a test can adjust them further. Edits through the references that modelOf(),
 * monitorOf() and their like return show in the next xml().
 */
#include "testworld/WorldBuilder.h"

#include <gtest/gtest.h>

#include <sstream>

#include "sim/DefaultWorld.h"

namespace twqz_test {

// The mismatch is the identity matrix and both noises are 0, so the sensor adds no error of its
// own.
const Attributes kExactSensor = {{"mismatch", "1 0 0 0 1 0 0 0 1"}, {"noiseRelative", "0"}, {"noiseAbsolute", "0"}};

namespace {

std::string number(double v)
{
    std::ostringstream out;
    // 17 significant digits bring any finite double back unchanged when read; 0.1 is written as
    // 0.10000000000000001, while 250 stays 250.
    out.precision(17);
    out << v;
    return out.str();
}

} // namespace

WorldBuilder::WorldBuilder()
{
    // A bare world runs in virtual time, states 0 ms for a measurement, has noise seed 1 and keeps
    // no journal.
    time_.set(R"(scale="0" measurementMs="0")");
    noise_.set("seed", "1");
    hooks_.set("journal", "0");
}

// A part in the text replaces the constructor's part whole, so an attribute it leaves out is not
// filled in from the constructor; a part the text lacks keeps the constructor's values.
WorldBuilder WorldBuilder::fromXml(const std::string& xml)
{
    WorldBuilder b;
    const WorldElement world = WorldElement::parse(xml);
    // An unknown part fails the test but does not stop the loop, so the known parts are still
    // read.
    for (const WorldElement& part : world.children()) {
        if (part.tag() == "time")
            b.time_ = part;
        else if (part.tag() == "noise")
            b.noise_ = part;
        else if (part.tag() == "hooks")
            b.hooks_ = part;
        else if (part.tag() == "models")
            for (const WorldElement& m : part.children())
                b.models_.emplace_back(m);
        else if (part.tag() == "displays")
            b.displays_ = part;
        else if (part.tag() == "monitors")
            b.monitors_ = part;
        else if (part.tag() == "sensors")
            b.sensors_ = part;
        else if (part.tag() == "lightboxes")
            b.lightBoxes_ = part;
        else
            ADD_FAILURE() << "unknown world part <" << part.tag() << ">";
    }
    return b;
}

// Only the scale is overridden; the measurement time stays as the default world states it.
WorldBuilder WorldBuilder::standard() { return fromXml(twqz::sim::DefaultWorld::xml()).timeScale(0); }

WorldBuilder WorldBuilder::calibrationPanels()
{
    // Contrast control and the 3D LUT; a largest gain of 1 leaves the white's luminance to the brightness step.
    auto panel = [](const std::string& product, const std::string& matrices) {
        // The chain yields a reference to a temporary, but the lambda's deduced return type drops
        // the reference and so returns a copy. A return type of ModelSpec& would dangle.
        return ModelSpec(product, {{"modes", "preset"},
                                   {"presets", "4 7 10 18 19"},
                                   {"width", "1920"},
                                   {"height", "1200"},
                                   {"lut8", "256"},
                                   {"lut10", "1024"},
                                   {"matrices", matrices},
                                   {"grid", "9"},
                                   {"calRecordSize", "2048"},
                                   {"calRecords", "1"}})
            .features("Brightness Contrast Gain ColorMatrix LUT 3DLUT Flavor 6ColorsHue 6ColorsSaturation BlackLevel "
                      "SystemChromaticity ColorDisable KeyLockSetting CalData FirmwareVersion BlackInsertion")
            .value("ContrastForStep", R"(min="0" max="100" default="100")")
            .value("BrightnessForStep", R"(min="0" max="1000" default="1000")");
    };
    WorldBuilder b;
    b.seed(3);
    b.model(panel("RK101", "1")
                .primaries("0.6800 0.3100", "0.2300 0.7000", "0.1500 0.0500", "0.3100 0.3250")
                .tone("2.18", "2.22", "2.25")
                .luminance("0 1000", "40 400")
                .black("0.20"));
    b.model(panel("RK111", "1")
                .primaries("0.6400 0.3300", "0.2950 0.6150", "0.1500 0.0600", "0.3127 0.3290")
                .tone("2.18", "2.22", "2.25")
                .luminance("0 1000", "25 360")
                .black("0.25"));
    b.model(panel("RK103", "3")
                .primaries("0.6900 0.3000", "0.2000 0.7200", "0.1500 0.0450", "0.3150 0.3300")
                .tone("2.10", "2.35", "2.60")
                .luminance("0 1000", "35 420")
                .black("0.15"));
    // Two displays side by side and no monitor on either; a test plugs in the panel it wants.
    b.display(1, 0, 1920, 1200, true).display(2, 1920, 1920, 1200);
    // The matrix is close to the identity but not equal to it, so readings are slightly off and a
    // comparison with them needs a tolerance.
    b.referenceSensor(1, "Reference Colorimeter",
                      {{"mismatch", "1.002 0.001 0 0 0.999 0.001 0 0.002 1.003"},
                       {"noiseRelative", "0.0005"},
                       {"noiseAbsolute", "0.0005"}});
    return b;
}

WorldBuilder WorldBuilder::monitorControl()
{
    WorldBuilder b;
    // The sensor lies at the right edge of the panel, as 3720 + 120 = 3840.
    b.model(ModelSpec("RK122", R"(modes="preset" presets="3 4 7 10 18 19 20 21 28 29 30 32 34" width="3840" )"
                               R"(height="2160" lut8="256" lut10="1024" frontLUT="1024" matrices="3" grid="9" )"
                               R"(calRecordSize="4096" calRecords="1" selfTargets="10" selfIndexCount="5" )"
                               R"(selfCalLUT="1024" selfCalDurationMs="60000")")
                .primaries("0.6800 0.3150", "0.2650 0.6900", "0.1500 0.0550", "0.3130 0.3290")
                .luminance("0 50 100", "30 230 520")
                .sensor(R"(device="304" x="3720" y="0" width="120" height="120")")
                .features("Brightness Contrast Gain ColorMatrix LUT LUT10bit FrontLUT 3DLUT SelfCalibration "
                          "SelfCalibrationV5"));
    // An empty list still leaves a features element in the model, with no words in it.
    b.model(ModelSpec("RK101", R"(modes="colour" modeCount="1" width="1920" height="1080")").features(""));
    // Each display begins where the one before ends: 1920 + 3840 = 5760.
    b.display(1, 0, 1920, 1200, true).display(2, 1920, 3840, 2160).display(3, 5760, 1920, 1080);
    b.monitor("10000001", "RK122", 2).monitor("20000001", "RK119", 1).monitor("30000001", "RK101", 3);
    return b;
}

WorldBuilder WorldBuilder::calibrationJob()
{
    WorldBuilder standardWorld = standard();
    WorldBuilder b;
    b.journal();
    b.model(ModelSpec("RK120", R"(modes="preset" presets="7 10 28 29 30 32" width="1920" height="1200" lut8="256" )"
                               R"(lut10="1024" frontLUT="1024" matrices="3" grid="9")")
                .primaries("0.6800 0.3150", "0.2650 0.6900", "0.1500 0.0550", "0.3000 0.3150")
                .luminance("0 2048 4095", "20 230 420")
                .features("Brightness Contrast Candela Gain ColorMatrix LUT LUT10bit FrontLUT 3DLUT MediaEmu Flavor "
                          "LuminanceWarning 6ColorsHue 6ColorsSaturation MaxCandela SystemChromaticity ColorPatch"));
    Attributes swing = {{"device", "305"}, {"x", "880"}, {"y", "0"}, {"width", "200"}, {"height", "120"}};
    swing.insert(swing.end(), kExactSensor.begin(), kExactSensor.end());
    b.model(
        ModelSpec("RK119", R"(modes="preset" presets="3 7 10 28 29 30" width="1920" height="1200" lut8="256" )"
                           R"(lut10="1024" matrices="3" grid="9")")
            .primaries("0.6700 0.3200", "0.2700 0.6800", "0.1500 0.0600", "0.3100 0.3250")
            .luminance("0 50 100", "35 200 380")
            .sensor(swing)
            .features("Brightness Contrast Candela Gain ColorMatrix LUT LUT10bit 3DLUT Flavor LuminanceWarning "
                      "6ColorsHue 6ColorsSaturation MaxCandela SystemChromaticity ColorPatch SensorMeasurementRect"));
    // A copy, so the edits leave standardWorld alone. The panel is set to 1920 wide, and the
    // sensor's x to 1800 with it, so that it starts inside that width.
    ModelSpec front = standardWorld.modelOf("RK122");
    b.model(front.set(R"(width="1920" height="1200")")
                .sensorSet(R"(x="1800")")
                .sensorSet(kExactSensor)
                .removeFeatures("CalData CalibrationAlertTime CalibrationDataCopy Clipping ColorTemperatureIndex "
                                "FirmwareVersion FlatfieldPriority GammaIndex GamutIndex HLGSystemGamma "
                                "HLGSystemGammaClipping KeyLockSetting RangeExtension SelfCalibrationScheduleV2 "
                                "SelfCalibrationV5 SelfTargetEnable SignalInfoFrame "
                                "StandardModeSelfCorrectionTargetFactory TargetSelection TimeoutKeyLock XYZFormat")
                .withoutValue("PanelRevision"));
    ModelSpec plain = standardWorld.modelOf("RK111");
    // The lut10 attribute and the LUT10bit feature go together, so the panel does not announce a
    // table it lacks.
    b.model(plain.erase("modeCount")
                .erase("lut10")
                .set(R"(modes="preset" presets="3 7 10")")
                .removeFeatures("LUT10bit")
                .addFeatures("CalibrationExecutionTime")
                .withoutValue("PanelRevision"));
    // Five displays in a row, the first one main: display 5 starts at 1920 * 4 = 7680. The L makes
    // the product a long, as display() takes it.
    for (int id = 1; id <= 5; ++id)
        b.display(id, 1920L * (id - 1), 1920, 1200, id == 1);
    b.monitor("40000003", "RK120", 1)
        .monitor("10000001", "RK122", 2)
        .monitor("20000001", "RK111", 3)
        .monitor("1234", "RK111", 4)
        .monitor("30000002", "RK119", 5);
    b.sensor("SIM000001", "Reference", 1, 3, kExactSensor)
        .sensor("SIM000007", "Timed", 7, 3, kExactSensor)
        .sensor("SIM000155", "Spectroradiometer", 155, 3, kExactSensor)
        .sensor("SIM000158", "Spectroradiometer", 158, 1, kExactSensor);
    return b;
}

WorldBuilder WorldBuilder::libraryMonitor(const std::string& serial)
{
    WorldBuilder b;
    b.seed(7);
    // calibrationJob() returns a temporary, so the reference from modelOf() lives only to the end
    // of this statement; model() takes its argument by value and so has its copy in time.
    b.model(calibrationJob().modelOf("RK120").set(R"(width="3840" height="2160")"));
    b.display(1, 0, 3840, 2160, true);
    b.monitor(serial, "RK120", 1);
    return b;
}

WorldBuilder& WorldBuilder::timeScale(double scale)
{
    time_.set("scale", number(scale));
    return *this;
}

WorldBuilder& WorldBuilder::measurementMs(double ms)
{
    time_.set("measurementMs", number(ms));
    return *this;
}

WorldBuilder& WorldBuilder::seed(std::uint64_t seed)
{
    noise_.set("seed", std::to_string(seed));
    return *this;
}

WorldBuilder& WorldBuilder::journal(bool on)
{
    hooks_.set("journal", on ? "1" : "0");
    return *this;
}

WorldBuilder& WorldBuilder::fault(const std::string& function, long call, std::int32_t code)
{
    // The code is written unsigned, so -1 appears as 4294967295. Faults are added and not matched
    // against earlier ones, so one function can have several.
    hooks_.add(WorldElement("fault", {{"function", function},
                                      {"call", std::to_string(call)},
                                      {"code", std::to_string(static_cast<std::uint32_t>(code))}}));
    return *this;
}

WorldBuilder& WorldBuilder::hooks(const std::string& xml)
{
    // The wrapper lets the text hold several elements. They are added to the hooks already there,
    // and the journal setting stays.
    const WorldElement more = WorldElement::parse("<hooks>" + xml + "</hooks>");
    for (const WorldElement& e : more.children())
        hooks_.add(e);
    return *this;
}

WorldBuilder& WorldBuilder::model(ModelSpec model)
{
    // A model stated again replaces the old one whole and in its old place, so calls here do not
    // list a product twice.
    for (ModelSpec& m : models_)
        if (m.product() == model.product()) {
            m = std::move(model);
            return *this;
        }
    models_.push_back(std::move(model));
    return *this;
}

// Use the reference at once: a later model() call may move or overwrite what it refers to.
ModelSpec& WorldBuilder::modelOf(const std::string& product)
{
    for (ModelSpec& m : models_)
        if (m.product() == product)
            return m;
    // Fails the test without stopping it, then adds an empty model, because the caller's chain
    // needs an object to work on.
    ADD_FAILURE() << "no model " << product;
    models_.emplace_back(product);
    return models_.back();
}

WorldBuilder& WorldBuilder::withoutModel(const std::string& product)
{
    for (auto it = models_.begin(); it != models_.end(); ++it)
        if (it->product() == product) {
            // Erasing makes the iterator invalid, so the loop has to end here. An unknown product
            // changes nothing.
            models_.erase(it);
            break;
        }
    return *this;
}

WorldBuilder& WorldBuilder::display(int id, long x, long width, long height, bool main, int gammaSize)
{
    WorldElement d("display", {{"id", std::to_string(id)},
                               {"x", std::to_string(x)},
                               {"y", "0"},
                               {"width", std::to_string(width)},
                               {"height", std::to_string(height)},
                               {"gammaSize", std::to_string(gammaSize)}});
    // A display that is not main has no such attribute, rather than a 0.
    if (main)
        d.set("main", "1");
    displays_.put(std::move(d), "id");
    return *this;
}

WorldElement& WorldBuilder::displayOf(int id) { return displays_.at("display", "id", std::to_string(id)); }

WorldBuilder& WorldBuilder::withoutDisplays()
{
    // The element itself stays, so xml() still writes an empty displays list.
    displays_.children().clear();
    return *this;
}

WorldBuilder& WorldBuilder::monitor(const std::string& serial, const std::string& product, int display, bool plugged)
{
    // Matched by serial: stating a monitor again, as when moving it to another display, replaces
    // it, product and plugged state included.
    monitors_.put(WorldElement("monitor", {{"serial", serial},
                                           {"product", product},
                                           {"display", std::to_string(display)},
                                           {"plugged", plugged ? "1" : "0"}}),
                  "serial");
    return *this;
}

WorldElement& WorldBuilder::monitorOf(const std::string& serial) { return monitors_.at("monitor", "serial", serial); }

WorldBuilder& WorldBuilder::withoutMonitors()
{
    monitors_.children().clear();
    return *this;
}

WorldBuilder& WorldBuilder::sensor(const std::string& serial, const std::string& name, int device, int display,
                                   const Attributes& attributes)
{
    WorldElement s("sensor", {{"serial", serial},
                              {"name", name},
                              {"device", std::to_string(device)},
                              {"display", std::to_string(display)},
                              {"plugged", "1"}});
    // Set after the fixed attributes, so a caller can override them, for example with plugged 0.
    s.set(attributes);
    sensors_.put(std::move(s), "serial");
    return *this;
}

WorldBuilder& WorldBuilder::referenceSensor(int display, const std::string& name, const Attributes& attributes)
{
    // Serial and device are fixed, so a second call replaces the first, and
    // withoutSensor("SIM000001") takes it away.
    return sensor("SIM000001", name, 1, display, attributes);
}

WorldElement& WorldBuilder::sensorOf(const std::string& serial) { return sensors_.at("sensor", "serial", serial); }

WorldBuilder& WorldBuilder::withoutSensor(const std::string& serial)
{
    sensors_.remove("sensor", "serial", serial);
    return *this;
}

WorldBuilder& WorldBuilder::withoutSensors()
{
    sensors_.children().clear();
    return *this;
}

WorldBuilder& WorldBuilder::lightBox(const std::string& serial, const std::string& transport,
                                     const Attributes& attributes)
{
    WorldElement b("lightbox", {{"serial", serial}, {"transport", transport}, {"plugged", "1"}});
    b.set(attributes);
    lightBoxes_.put(std::move(b), "serial");
    return *this;
}

WorldElement& WorldBuilder::lightBoxOf(const std::string& serial)
{
    return lightBoxes_.at("lightbox", "serial", serial);
}

std::string WorldBuilder::xml() const
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<world version=\"1\">\n";
    out += time_.xml(2) + noise_.xml(2) + hooks_.xml(2);
    // Lists keep their end tags when empty, so a test can insert before them.
    out += "  <models>\n";
    for (const ModelSpec& m : models_)
        out += m.element().xml(4);
    out += "  </models>\n";
    out += displays_.xml(2, true) + monitors_.xml(2, true) + sensors_.xml(2, true);
    // Unlike the lists above, light boxes are left out when there are none.
    if (!lightBoxes_.children().empty())
        out += lightBoxes_.xml(2);
    return out + "</world>\n";
}

} // namespace twqz_test
