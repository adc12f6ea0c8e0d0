// Window services over the simulated displays: what a window shows is put on the display it covers.
#pragma once

#include <map>
#include <mutex>
#include <set>

#include "appkit/WindowServer.h"

namespace twqz::appkit {

// Screens are the active displays; a visible window's background and drawing go to each display
// it covers as one-colour rectangles, so the world's sensors measure them through the gamma table.
// Image resources are P6 PPM files "<name>.ppm" in $TWQZ_APPKIT_RESOURCES, else in
// "../share/twqz/resources" beside the executable. $TWQZ_SYSTEM_VERSION gives the system version.
class SimWindowServer : public WindowServer {
public:
    ~SimWindowServer() override;

    std::vector<Screen> screens() override;
    std::optional<Screen> mainScreen() override;
    int windowLevelForKey(int key) override;
    unsigned systemVersion() override;

    WindowId createWindow(const Rect& content) override;
    void setFrame(WindowId window, const Rect& content) override;
    Rect frame(WindowId window) override;
    void setBackgroundColor(WindowId window, const RGB& colour) override;
    void setContentView(WindowId window, std::shared_ptr<View> view) override;
    void setLevel(WindowId window, int level) override;
    int level(WindowId window) override;
    void orderFront(WindowId window) override;
    void orderOut(WindowId window) override;
    bool isVisible(WindowId window) override;
    void display(WindowId window) override;
    void close(WindowId window) override;
    std::vector<WindowId> windows() override;
    std::vector<DrawnText> drawnTexts(WindowId window) override;

    std::string imageResourcePath(const std::string& name) override;
    std::optional<Image> loadImage(const std::string& path) override;
    FontMetrics userFont(double size) override;

    bool click(double x, double y) override;
    DisplayPixels readDisplay(std::uint32_t display) override;

private:
    struct Window {
        Rect frame;
        RGB background{1, 1, 1};
        std::shared_ptr<View> view;
        int level = 0;
        bool visible = false;
        unsigned long order = 0;
        std::vector<DrawnText> texts;
        // Rectangle ids now on each display.
        std::map<std::uint32_t, std::set<int>> shown;
    };

    Window& find(WindowId window);
    // Puts the window (and every visible window above it) on the displays again.
    void redrawFrom(WindowId window);
    void put(WindowId id, Window& w);
    void takeOff(Window& w);

    std::recursive_mutex mutex_;
    std::map<WindowId, Window> windows_;
    WindowId next_ = 1;
    unsigned long orderCounter_ = 0;
};

} // namespace twqz::appkit
