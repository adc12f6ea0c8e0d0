/*
 * Draws the test-pattern chart and closes its window on a click. The constructor picks and loads
 * both logos from the size of the frame, while drawing takes its measures from the bounds passed
 * in, so the two sizes are independent. The public drawRect splits the area into bands and hands
 * each to a private helper: logos and gamma chart at the top, then bright steps, a full ramp and
 * dark steps.
 */
#include "patch/TWTestPatternView.h"

#include <cmath>

#include "patch/libtwutilPatch.h"

using twqz::appkit::Canvas;
using twqz::appkit::Image;
using twqz::appkit::Rect;
using twqz::appkit::RGB;
using twqz::appkit::WindowServer;

namespace {

// Both tables are indexed by resolutionType, which never returns 1; slot 1 only keeps the later
// entries in place.
const char* const kMakerLogos[] = {"VORA_SXGA", "", "VORA_UXGA", "VORA_UXGAp", "VORA_WUXGA"};
const char* const kProductLogos[] = {"TW_SXGA", "", "TW_UXGA", "TW_UXGAp", "TW_WUXGA"};

// Null for an empty path or an image that does not load; the logo's band is then plain grey.
std::shared_ptr<const Image> loadResource(const std::string& path)
{
    if (path.empty())
        return nullptr;
    auto image = WindowServer::current()->loadImage(path);
    return image ? std::make_shared<const Image>(std::move(*image)) : nullptr;
}

} // namespace

TWTestPatternView::TWTestPatternView(const Rect& frame) : frame_(frame)
{
    setVORALogoImage(loadResource(logoImagePath()));
    setTintwiseLogoImage(loadResource(twImagePath()));
}

// The order of the tests matters: portrait and square come first, so 2000 by 2500 gives 3 despite
// its width. 1920 by 1200 gives 4, 1600 by 1200 gives 2, 1280 by 1024 gives 0 and 1024 by 768
// gives 3.
int TWTestPatternView::resolutionType(double width, double height)
{
    int w = static_cast<int>(width), h = static_cast<int>(height);
    if (w <= h)
        return 3;
    if (w >= 1920)
        return 4;
    if (w >= 1600)
        return 2;
    if (w < 1280)
        return 3;
    return 0;
}

std::string TWTestPatternView::logoImagePath() const
{
    return WindowServer::current()->imageResourcePath(kMakerLogos[resolutionType(frame_.width, frame_.height)]);
}

std::string TWTestPatternView::twImagePath() const
{
    return WindowServer::current()->imageResourcePath(kProductLogos[resolutionType(frame_.width, frame_.height)]);
}

void TWTestPatternView::setVORALogoImage(std::shared_ptr<const Image> image)
{
    if (image != _imageVORALogo)
        _imageVORALogo = std::move(image);
}

void TWTestPatternView::setTintwiseLogoImage(std::shared_ptr<const Image> image)
{
    if (image != _imageTintwiseLogo)
        _imageTintwiseLogo = std::move(image);
}

RGB TWTestPatternView::testPatternColor(double level) { return {level, level, level}; }

void TWTestPatternView::drawRect(Canvas& canvas, const Rect& bounds)
{
    double W = bounds.width, H = bounds.height;
    // For 1920 by 1200, t is 150 and s is 200: the top band ends at 150, the bright steps at 350,
    // the ramp at 1000 and the dark steps at 1200. Both step bands have 12 greys that lie 4 apart.
    int t = static_cast<int>(H * 0.125);
    int s = static_cast<int>(H / 6);
    drawRect(canvas, {0, 0, W * 0.25, double(t)}, _imageVORALogo.get());
    drawGammaRect(canvas, {W * 0.25, 0, W * 0.5, double(t)}, bounds);
    drawRect(canvas, {W * 0.75, 0, W * 0.25, double(t)}, _imageTintwiseLogo.get());
    drawRect(canvas, {0, double(t), W, double(s)}, 211, 255, 12);
    drawRect(canvas, {0, double(t + s), W, H - t - 2 * s}, 0, 255, 256);
    drawRect(canvas, {0, H - s, W, double(s)}, 0, 44, 12);
}

// Needs at least two steps, as the level divides by n - 1. Each cell ends where the next begins
// because both edges come from the same rounding: a width of 1000 in 12 steps gives edges 0, 83,
// 167, 250, with no gap or overlap.
void TWTestPatternView::drawRect(Canvas& canvas, const Rect& r, double a, double b, int n)
{
    for (int i = 0; i < n; ++i) {
        double level = ((b - a) / (n - 1) * i + a) / 255.0;
        int left = static_cast<int>(r.width / n * i + r.x + 0.5);
        int next = static_cast<int>(r.width / n * (i + 1) + r.x + 0.5);
        canvas.fillRect(
            {double(left), double(static_cast<int>(r.y)), double(next - left), double(static_cast<int>(r.height))},
            testPatternColor(level));
    }
}

void TWTestPatternView::drawRect(Canvas& canvas, const Rect& r, const Image* image)
{
    canvas.fillRect(r, testPatternColor(128.0 / 255.0));
    if (!image)
        return;
    canvas.drawImage(*image, static_cast<int>(r.x + static_cast<int>(r.width - image->width) * 0.5),
                     static_cast<int>(r.y + static_cast<int>(r.height - image->height) * 0.5));
}

void TWTestPatternView::drawGammaRect(Canvas& canvas, const Rect& r, const Rect& bounds)
{
    const RGB white = testPatternColor(1.0);
    canvas.fillRect(r, testPatternColor(0.0));
    double top = r.y + r.height;
    int rows = static_cast<int>(r.height);
    // Alternate white and black rows average to half the light of white. A square of level 0.5 to
    // the power 1/gamma blends into them when the display has that gamma; for 2.2 the level is
    // about 0.73. Rows are counted from the bottom edge, the lowest being white.
    for (int j = 0; j < rows; j += 2)
        canvas.fillRect({r.x, top - j - 1, r.width, 1}, white);

    int F = static_cast<int>(bounds.width);
    int E = static_cast<int>(bounds.height) / 8;
    int v = F / 20;
    int m = F / 40;
    // The square's side g is made odd and l is even, so the square's first and last rows fall on
    // white lines and the rows just outside it on black ones. The light and dark edge lines below
    // rely on this. For 1920 by 1200, v is 96, m 48, g 57, h2 13 and l 26.
    int g = (3 * (F / 100)) | 1;
    int h2 = (3 * ((E - g) / 10)) / 2;
    int l = 2 * h2;

    for (int k = 0; k <= 8; ++k) {
        double gamma = 1.6 + 0.1 * k;
        double X = r.x + m + (v - g) * 0.5 + k * v;
        canvas.fillRect({X, top - l - g, double(g), double(g)}, testPatternColor(std::pow(0.5, 1 / gamma)));
        RGB dark = testPatternColor(std::pow(0.125, 1 / gamma));
        canvas.fillRect({X, top - l, double(g), 1}, dark);
        canvas.fillRect({X, top - l - g - 1, double(g), 1}, dark);
        RGB light = testPatternColor(std::pow(0.625, 1 / gamma));
        canvas.fillRect({X, top - l - 1, double(g), 1}, light);
        canvas.fillRect({X, top - l - g, double(g), 1}, light);
    }

    RGB bar = testPatternColor(92.0 / 255.0);
    canvas.fillRect({r.x + m, top - g - 3 * l, r.width - 2 * m, double(l)}, bar);

    // The largest size whose ascender and x-height fit; the smallest size ends the search.
    const int limit = (8 * h2) / 5;
    auto server = WindowServer::current();
    double size = 20.0;
    auto font = server->userFont(size);
    while (font.ascender + font.xHeight > limit && size > 0.15) {
        size -= 0.1;
        font = server->userFont(size);
    }
    int G = static_cast<int>(font.ascender + font.xHeight);
    double D = font.descender;
    for (int k = 0; k <= 8; ++k) {
        std::string label = GetLocalizedStringFromNumber(1.6 + 0.1 * k, "#,##0.0");
        canvas.drawText(label, {r.x + m + k * v, top - g - 3 * l + (l - G) * 0.5 + D, double(v), G - D}, size, white);
    }
}

// Does nothing until setWindow has been called, or when the pattern was opened without topmost and
// lies at another level.
void TWTestPatternView::mouseDown(double, double)
{
    auto server = WindowServer::current();
    if (window_ != 0 && TWUTIL_IsTestPatternWindow(window_) && server->level(window_) == server->windowLevelForKey(13))
        TWUTIL_ReleaseTestPatternWindow();
}
