/*
 * Sets up the world the CMYK validation tests run in: a display and sensor, staged Photoshop and
 * Acrobat installations, and a chart file. The helpers build patches and viewer settings in the
 * form a decoded job record has, and validator joins them to a display that shows the hardware
 * patch.
 */
#include "CmykWorld.h"

CmykWorld::CmykWorld()
{
    install(mainDisplayWorld());
    stage_.installApplication("Adobe Photoshop CC 2018", "Adobe Photoshop CC 2018");
    stage_.installApplication("Adobe Acrobat DC", "Adobe Acrobat");
    chart_ = stage_.documentFile("chart.pdf");
}

// Safe launch is set on the class, not on an object, so it is reset here to keep one test from
// affecting the next.
CmykWorld::~CmykWorld() { MonitorCMYKValidator::setSafeLaunch(false); }

twqz_test::WorldBuilder CmykWorld::mainDisplayWorld()
{
    twqz_test::WorldBuilder b = world();
    b.modelOf(kPlainP).addFeatures("ColorPatch");
    b.sensorOf("SIM000001").set("display", "1");
    return b;
}

colour CmykWorld::cmyk(double c, double m, double y, double k, double L, double a, double b)
{
    colour p{};
    p.cyan = c / 100.0;
    p.magenta = m / 100.0;
    p.yellow = y / 100.0;
    p.black = k / 100.0;
    p.L = L;
    p.a = a;
    p.b = b;
    return p;
}

MonitorCMYKValidator::Viewer CmykWorld::photoshop(ValidationChadType adaptation)
{
    MonitorCMYKValidator::Viewer v;
    // The id of Photoshop CC 2018, the release staged in the constructor.
    v.applicationId = 113;
    v.x = 0;
    v.y = 0;
    v.width = 1920;
    v.height = 1200;
    v.adaptation = adaptation;
    return v;
}

MonitorCMYKValidator::Viewer CmykWorld::acrobat(unsigned rows, unsigned columns)
{
    MonitorCMYKValidator::Viewer v = photoshop();
    // The id of Acrobat DC, also staged; the window area comes from photoshop().
    v.applicationId = 206;
    v.chartDocument = chart_;
    v.cellWidth = 1.5;
    v.cellHeight = 0.75;
    v.rows = rows;
    v.columns = columns;
    return v;
}

std::unique_ptr<MonitorCMYKValidator> CmykWorld::validator(const std::vector<colour>& patches,
                                                           const MonitorCMYKValidator::Viewer& viewer, int sensorKind)
{
    MonitorValidator::Setup s = setupFor(sensor(sensorKind), kPlainS, kPlainP);
    s.correctionType = 2;
    s.patches = patches;
    // The fixture owns the display and the validator gets a plain pointer. A second call destroys
    // the earlier display, so an earlier validator must no longer be used.
    display_ = std::make_unique<RecordingDisplay>(kMediator);
    EXPECT_TRUE(display_->setupHardwarePatch(s.serial, s.product, s.sensor, false));
    return std::make_unique<MonitorCMYKValidator>(display_.get(), s, viewer);
}

std::vector<std::string> CmykWorld::scriptsWith(const std::string& fragment)
{
    std::vector<std::string> out;
    // Taking the scripts consumes those that do not match as well, so a later call cannot find
    // them.
    for (const std::string& s : stage_.takeScripts())
        if (s.find(fragment) != std::string::npos)
            out.push_back(s);
    return out;
}
