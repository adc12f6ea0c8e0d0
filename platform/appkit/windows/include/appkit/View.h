// A window's content view: draws itself into a canvas in its own coordinates and may take clicks.
#pragma once

#include "appkit/WindowTypes.h"

namespace twqz::appkit {

// Where a view draws: its own coordinates, origin at the bottom-left corner of the view.
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void fillRect(const Rect& rect, const RGB& colour) = 0;
    // The image's lower-left corner at (x, y), drawn at full opacity without colour matching.
    virtual void drawImage(const Image& image, double x, double y) = 0;
    virtual void drawText(const std::string& text, const Rect& rect, double fontSize, const RGB& colour) = 0;
};

class View {
public:
    virtual ~View() = default;
    virtual void drawRect(Canvas& canvas, const Rect& bounds) = 0;
    // A mouse-down at (x, y) in view coordinates; runs on the thread that delivers it.
    virtual void mouseDown(double x, double y) { (void)x, (void)y; }
};

} // namespace twqz::appkit
