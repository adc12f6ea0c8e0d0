// The test-pattern chart: grey steps, a full grey ramp, a gamma chart and the two logos.
#pragma once

#include <memory>
#include <string>

#include "appkit/View.h"
#include "appkit/WindowServer.h"

class TWTestPatternView : public twqz::appkit::View {
public:
    // Loads both logos for a view of that frame's size (a missing file gives no image).
    explicit TWTestPatternView(const twqz::appkit::Rect& frame);

    // The logo set by the view's size: 0 SXGA, 2 UXGA, 3 UXGAp (portrait, square or small), 4 WUXGA.
    static int resolutionType(double width, double height);
    std::string logoImagePath() const;
    std::string twImagePath() const;

    void setVORALogoImage(std::shared_ptr<const twqz::appkit::Image> image);
    void setTintwiseLogoImage(std::shared_ptr<const twqz::appkit::Image> image);
    std::shared_ptr<const twqz::appkit::Image> VORALogoImage() const { return _imageVORALogo; }
    std::shared_ptr<const twqz::appkit::Image> tintwiseLogoImage() const { return _imageTintwiseLogo; }

    // The window the view is the content of, for the topmost check of a click.
    void setWindow(twqz::appkit::WindowId window) { window_ = window; }

    void drawRect(twqz::appkit::Canvas& canvas, const twqz::appkit::Rect& bounds) override;
    // Closes the test pattern when its window is at the screen-saver level.
    void mouseDown(double x, double y) override;

    // The grey of a level (0..1), as device values.
    static twqz::appkit::RGB testPatternColor(double level);

private:
    void drawRect(twqz::appkit::Canvas& canvas, const twqz::appkit::Rect& rect, double start, double end, int steps);
    void drawRect(twqz::appkit::Canvas& canvas, const twqz::appkit::Rect& rect, const twqz::appkit::Image* image);
    void drawGammaRect(twqz::appkit::Canvas& canvas, const twqz::appkit::Rect& rect, const twqz::appkit::Rect& bounds);

    twqz::appkit::Rect frame_;
    std::shared_ptr<const twqz::appkit::Image> _imageVORALogo;
    std::shared_ptr<const twqz::appkit::Image> _imageTintwiseLogo;
    twqz::appkit::WindowId window_ = 0;
};
