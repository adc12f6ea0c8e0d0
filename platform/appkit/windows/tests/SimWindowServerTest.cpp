// The simulated window layer: screens, windows on the displays they cover, stacking, clicks, images.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "appkit/SimWindowServer.h"
#include "sim/World.h"
#include "testworld/TestWorld.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"

using namespace twqz::appkit;

namespace {

// Two displays side by side with level top edges: 1920 x 1200 at x 0, and 3840 x 2160 starting at
// x 1920. The monitor's serial is the key the gamma test uses to get its pipeline.
twqz_test::WorldBuilder world()
{
    twqz_test::WorldBuilder b;
    b.model(twqz_test::ModelSpec("RK300", R"(modes="preset" presets="7" width="1920" height="1200" lut8="256")")
                .features("Brightness"));
    b.display(1, 0, 1920, 1200, true).display(2, 1920, 3840, 2160);
    b.monitor("30000001", "RK300", 1);
    b.sensor("SIM000001", "Reference", 1, 1);
    return b;
}

// Paints only the left half of its bounds red, so the window's background stays visible on the
// right and one window shows both colours to a pixel check. It also draws one fixed text, and
// keeps the count and last position of its clicks.
class RecordingView : public View {
public:
    explicit RecordingView(std::shared_ptr<Image> image = nullptr) : image_(std::move(image)) {}
    void drawRect(Canvas& canvas, const Rect& bounds) override
    {
        canvas.fillRect({0, 0, bounds.width / 2, bounds.height}, {1, 0, 0});
        // Drawn after the red fill, so the image covers it.
        if (image_)
            canvas.drawImage(*image_, 10, 10);
        canvas.drawText("1.8", {0, 0, 40, 20}, 12, {1, 1, 1});
    }
    void mouseDown(double x, double y) override
    {
        ++clicks;
        lastX = x;
        lastY = y;
    }
    int clicks = 0;
    double lastX = 0, lastY = 0;

private:
    std::shared_ptr<Image> image_;
};

// Member order matters: sim_ is built from dir_'s path, so dir_ must come first and is destroyed
// last.
class SimWindows : public ::testing::Test {
protected:
    // Runs after server_ is constructed, so the tests rely on the server finding the world when it
    // is called, not when it is made.
    SimWindows() { world_ = sim_.install(world()); }

    twqz_test::TempDir dir_;
    twqz_test::TestWorld sim_{dir_.path()};
    std::shared_ptr<twqz::sim::World> world_;
    SimWindowServer server_;
};

} // namespace

TEST_F(SimWindows, ScreensHaveBottomLeftFramesMainFirst)
{
    auto screens = server_.screens();
    // An assertion that ends the test here, since the lines below index both screens.
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].number, 1u);
    EXPECT_DOUBLE_EQ(screens[0].frame.y, 0);
    EXPECT_EQ(screens[1].number, 2u);
    EXPECT_DOUBLE_EQ(screens[1].frame.x, 1920);
    // Frames share one space with its origin at the main screen's bottom left. Both tops are at y
    // 1200, so the taller screen reaches down to 1200 - 2160 = -960.
    EXPECT_DOUBLE_EQ(screens[1].frame.y, 1200 - 2160);
    EXPECT_DOUBLE_EQ(screens[1].frame.height, 2160);
    EXPECT_EQ(server_.mainScreen()->number, 1u);
    EXPECT_EQ(server_.windowLevelForKey(13), 1000);
}

TEST_F(SimWindows, AVisibleWindowIsWhatTheDisplayShowsAcrossDisplays)
{
    // 200 x 100 at the bottom right of display 1, spilling 50 points onto display 2.
    WindowId w = server_.createWindow({1770, 0, 200, 100});
    server_.setBackgroundColor(w, {0.25, 0.5, 0.75});
    EXPECT_EQ(world_->display(1)->patches().size(), 0u) << "not shown before ordered front";

    server_.orderFront(w);
    auto one = server_.readDisplay(1);
    ASSERT_EQ(one.width, 1920);
    // Pixel rows count from the top, so window y 0..100 is rows 1100..1199. The four points are
    // the window's top left pixel, its last pixel on this display, and the pixels just left of it
    // and just above it.
    EXPECT_EQ(one.at(1770, 1100), (RGB{0.25, 0.5, 0.75}));
    EXPECT_EQ(one.at(1919, 1199), (RGB{0.25, 0.5, 0.75}));
    EXPECT_EQ(one.at(1769, 1100), (RGB{0, 0, 0}));
    EXPECT_EQ(one.at(1800, 1099), (RGB{0, 0, 0}));
    auto two = server_.readDisplay(2);
    // Display 2's top is 960 points above display 1's bottom edge.
    EXPECT_EQ(two.at(49, 2159 - 960), (RGB{0.25, 0.5, 0.75}));
    // Of the 200 points, 1920 - 1770 = 150 fit on display 1. The other 50 fill columns 0..49 here,
    // so column 50 is the first one clear.
    EXPECT_EQ(two.at(50, 2159 - 960), (RGB{0, 0, 0}));

    server_.orderOut(w);
    EXPECT_EQ(server_.readDisplay(1).at(1800, 1150), (RGB{0, 0, 0}));
    // Shown again before closing, so that close() itself has to take the window off both displays;
    // afterwards its id is refused.
    server_.orderFront(w);
    server_.close(w);
    EXPECT_TRUE(world_->display(1)->patches().empty());
    EXPECT_TRUE(world_->display(2)->patches().empty());
    EXPECT_THROW(server_.orderFront(w), std::invalid_argument);
}

TEST_F(SimWindows, TheSensorMeasuresTheWindowThroughTheGammaTable)
{
    // A window over the sensor in the middle of display 1.
    WindowId w = server_.createWindow({860, 500, 200, 200});
    server_.setBackgroundColor(w, {0.5, 0.5, 0.5});
    server_.orderFront(w);
    auto display = world_->display(1);
    auto pipeline = world_->pipeline("30000001");
    // The expected reading comes from the monitor's own pipeline, fed with the window's colour, so
    // the test holds no measured numbers of its own.
    auto expect = pipeline->evaluate({0.5, 0.5, 0.5});
    auto seen = world_->displayXYZ(1, 960, 600);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(seen[i], expect[i], 1e-9);

    // A table that halves every channel changes what the sensor sees, not the window's pixels.
    std::vector<float> half(1024);
    // A straight ramp from 0 at entry 0 to 0.5 at entry 1023.
    for (int i = 0; i < 1024; ++i)
        half[i] = 0.5f * i / 1023.0f;
    display->setGammaTable(half, half, half);
    auto dimmed = world_->displayXYZ(1, 960, 600);
    auto expectDimmed = pipeline->evaluate(display->applyGamma({0.5, 0.5, 0.5}));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(dimmed[i], expectDimmed[i], 1e-9);
    // Guards against both sides of the comparison above ignoring the table: the middle value of
    // XYZ, the luminance, has to drop.
    EXPECT_LT(dimmed[1], seen[1]);
    // Reading the display back gives the colour before the gamma table, so it stays at 0.5.
    EXPECT_EQ(server_.readDisplay(1).at(960, 600), (RGB{0.5, 0.5, 0.5}));
}

TEST_F(SimWindows, HigherLevelsStayOnTopAndClicksGoToTheTopmostWindow)
{
    auto lowView = std::make_shared<RecordingView>();
    auto highView = std::make_shared<RecordingView>();
    WindowId high = server_.createWindow({0, 0, 400, 400});
    server_.setContentView(high, highView);
    server_.setBackgroundColor(high, {0, 1, 0});
    // Set before ordering front; the other window keeps its default level, which has to be lower
    // for this test to hold.
    server_.setLevel(high, 1000);
    server_.orderFront(high);
    WindowId low = server_.createWindow({200, 0, 400, 400});
    server_.setContentView(low, lowView);
    server_.setBackgroundColor(low, {0, 0, 1});
    server_.orderFront(low); // later, but of a lower level

    auto px = server_.readDisplay(1);
    // Display rows count from the top: window y 0..400 are rows 800..1199.
    EXPECT_EQ(px.at(300, 1000), (RGB{0, 1, 0})) << "the high window's right half is its background";
    EXPECT_EQ(px.at(100, 1000), (RGB{1, 0, 0})) << "its view's left half";
    // The low window spans x 200..600 and its red half ends at 400, so x 500 shows its blue
    // background.
    EXPECT_EQ(px.at(500, 1000), (RGB{0, 0, 1}));

    // The windows overlap from x 200 to 400, so both contain this point and only the upper one may
    // get the click.
    EXPECT_TRUE(server_.click(300, 50));
    EXPECT_EQ(highView->clicks, 1);
    EXPECT_EQ(lowView->clicks, 0);
    EXPECT_TRUE(server_.click(500, 50));
    EXPECT_EQ(lowView->clicks, 1);
    // The view gets the click relative to its window: 500 - 200 = 300.
    EXPECT_DOUBLE_EQ(lowView->lastX, 300);
    EXPECT_FALSE(server_.click(1500, 50));

    // Texts are kept per window: both views draw one, yet asking for the high window gives a
    // single entry.
    auto texts = server_.drawnTexts(high);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "1.8");
}

TEST_F(SimWindows, ImagesAreDrawnPixelForPixel)
{
    std::string path = dir_.path() + "/logo.ppm";
    {
        std::ofstream out(path, std::ios::binary);
        // The comment line in the header checks that the loader skips it. The pixels follow from
        // the top row down: red, red, blue, then three green ones.
        out << "P6\n# two rows\n3 2\n255\n";
        const unsigned char px[] = {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 255, 0, 0, 255, 0};
        out.write(reinterpret_cast<const char*>(px), sizeof px);
    }
    auto image = server_.loadImage(path);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width, 3);
    ASSERT_EQ(image->height, 2);

    WindowId w = server_.createWindow({0, 0, 100, 100});
    server_.setContentView(w, std::make_shared<RecordingView>(std::make_shared<Image>(*image)));
    server_.setBackgroundColor(w, {0, 0, 0});
    server_.orderFront(w);
    auto px = server_.readDisplay(1);
    // Lower-left corner at (10, 10): the top image row is display row 1200 - 12.
    EXPECT_EQ(px.at(10, 1188), (RGB{1, 0, 0}));
    EXPECT_EQ(px.at(11, 1188), (RGB{1, 0, 0}));
    EXPECT_EQ(px.at(12, 1188), (RGB{0, 0, 1}));
    EXPECT_EQ(px.at(10, 1189), (RGB{0, 1, 0}));
    EXPECT_EQ(px.at(12, 1189), (RGB{0, 1, 0}));
    EXPECT_EQ(px.at(13, 1189), (RGB{1, 0, 0})) << "the view's red half around it";
}

TEST_F(SimWindows, UnreadableImagesGiveNothing)
{
    // Each case breaks one thing. The truncated one has 5 of the 12 bytes that 2 x 2 pixels need,
    // while the wide one has all 6 bytes of its single pixel, so only its maximum value can be the
    // reason it is refused.
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"wrong magic", "P3\n1 1\n255\n1 2 3\n"},
        {"truncated", std::string("P6\n2 2\n255\n") + std::string(5, '\x10')},
        {"zero size", "P6\n0 1\n255\n"},
        {"wide values", std::string("P6\n1 1\n65535\n") + std::string(6, '\x10')},
    };
    for (const auto& c : cases) {
        std::string path = dir_.path() + "/bad.ppm";
        std::ofstream(path, std::ios::binary) << c.content;
        EXPECT_FALSE(server_.loadImage(path).has_value()) << c.name;
    }
    EXPECT_FALSE(server_.loadImage(dir_.path() + "/missing.ppm").has_value());
    twqz_test::ScopedEnv resources("TWQZ_APPKIT_RESOURCES", dir_.path());
    // The lookup adds the extension and asks only that the file exists: bad.ppm, left by the last
    // case above, is found although it does not load.
    EXPECT_EQ(server_.imageResourcePath("bad"), dir_.path() + "/bad.ppm");
    EXPECT_EQ(server_.imageResourcePath("missing"), "");
}
