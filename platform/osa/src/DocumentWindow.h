// The window a stand-in application shows a document in, on the simulated displays through the window layer.
#pragma once

#include <memory>

#include "appkit/WindowServer.h"

namespace twqz::osa {

// Bounds as scripts give them: left, top, right, bottom, from the main screen's top-left corner, y downwards.
struct ScriptBounds {
    long left = 0, top = 0, right = 0, bottom = 0;
};

// Without window services (no displays) the document has no window and the calls do nothing.
class DocumentWindow {
public:
    DocumentWindow(const ScriptBounds& bounds, const appkit::RGB& colour);
    ~DocumentWindow();
    DocumentWindow(const DocumentWindow&) = delete;
    DocumentWindow& operator=(const DocumentWindow&) = delete;

    void setBounds(const ScriptBounds& bounds);
    void setColour(const appkit::RGB& colour);
    // Above the other documents' windows.
    void toFront();

    // The main screen's size in points; 0 x 0 without window services.
    static void mainScreenSize(long& width, long& height);

private:
    appkit::Rect toFrame(const ScriptBounds& b) const;

    std::shared_ptr<appkit::WindowServer> server_;
    appkit::WindowId id_ = 0;
    double mainHeight_ = 0;
};

} // namespace twqz::osa
