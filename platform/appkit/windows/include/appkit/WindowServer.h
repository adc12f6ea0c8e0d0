// The window services the system asks of the platform: screens, borderless windows, images, fonts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appkit/View.h"
#include "appkit/WindowTypes.h"

namespace twqz::appkit {

using WindowId = int;

// Every call about a window that does not exist throws std::invalid_argument; a failure of the
// displays beneath throws std::runtime_error.
class WindowServer {
public:
    virtual ~WindowServer() = default;

    // Screens in the system's order (main first), frames in bottom-left-origin coordinates.
    virtual std::vector<Screen> screens() = 0;
    virtual std::optional<Screen> mainScreen() = 0;
    // The window level of a window-level key (13 is the screen saver's level).
    virtual int windowLevelForKey(int key) = 0;
    // The system version as one word (10.8 is 0x1080).
    virtual unsigned systemVersion() = 0;

    // A borderless (style mask 0), buffered window with that content rectangle; not yet shown.
    virtual WindowId createWindow(const Rect& content) = 0;
    virtual void setFrame(WindowId window, const Rect& content) = 0;
    virtual Rect frame(WindowId window) = 0;
    virtual void setBackgroundColor(WindowId window, const RGB& colour) = 0;
    // The view fills the whole content rectangle and draws over the background.
    virtual void setContentView(WindowId window, std::shared_ptr<View> view) = 0;
    virtual void setLevel(WindowId window, int level) = 0;
    virtual int level(WindowId window) = 0;
    // Shows the window above the others of its level, without making it key.
    virtual void orderFront(WindowId window) = 0;
    virtual void orderOut(WindowId window) = 0;
    virtual bool isVisible(WindowId window) = 0;
    // Draws the window again (after a change of its content).
    virtual void display(WindowId window) = 0;
    virtual void close(WindowId window) = 0;
    virtual std::vector<WindowId> windows() = 0;
    // The texts the window's view drew at its last drawing.
    virtual std::vector<DrawnText> drawnTexts(WindowId window) = 0;

    // The main bundle's path of an image resource; empty when there is none.
    virtual std::string imageResourcePath(const std::string& name) = 0;
    // Nothing for a missing or unreadable file.
    virtual std::optional<Image> loadImage(const std::string& path) = 0;
    // The user font's metrics at a size.
    virtual FontMetrics userFont(double size) = 0;

    // A mouse-down at a point of the global bottom-left-origin space: goes to the topmost visible
    // window there (its view, in view coordinates); false when no window is there.
    virtual bool click(double x, double y) = 0;
    // What the display shows now, before its video-card gamma table.
    virtual DisplayPixels readDisplay(std::uint32_t display) = 0;

    // The process's window services: the simulated ones unless a test installed others.
    static std::shared_ptr<WindowServer> current();
    static void install(std::shared_ptr<WindowServer> server);
};

} // namespace twqz::appkit
