/*
 * Shows a document as one coloured rectangle on the main screen. The constructor creates the
 * window, paints it and brings it to the front; the destructor closes it. A non-null server_
 * stands for a window that exists, and the later calls test it first, so without a screen they do
 * nothing.
 */
#include "DocumentWindow.h"

#include <exception>

namespace twqz::osa {

DocumentWindow::DocumentWindow(const ScriptBounds& bounds, const appkit::RGB& colour)
{
    try {
        auto server = appkit::WindowServer::current();
        const auto main = server->mainScreen();
        if (!main)
            return;
        // toFrame reads mainHeight_, so it must be set before the window is created.
        mainHeight_ = main->frame.height;
        const appkit::WindowId id = server->createWindow(toFrame(bounds));
        server->setBackgroundColor(id, colour);
        server->orderFront(id);
        // Stored last, so that a throw in a step above leaves no server_ behind.
        server_ = std::move(server);
        id_ = id;
    } catch (const std::exception&) {
        // No displays to show on: the document lives without a window.
        server_.reset();
        id_ = 0;
    }
}

DocumentWindow::~DocumentWindow()
{
    if (!server_)
        return;
    try {
        server_->close(id_);
    } catch (const std::exception&) {
        // The displays went first; nothing is left to take off.
    }
}

appkit::Rect DocumentWindow::toFrame(const ScriptBounds& b) const
{
    const double width = static_cast<double>(b.right - b.left);
    const double height = static_cast<double>(b.bottom - b.top);
    // Script y runs down and frame y runs up: on a screen 900 high, top 100 and bottom 300 give y
    // 600 and height 200. Inverted bounds give size 0, not a negative one.
    return {static_cast<double>(b.left), mainHeight_ - static_cast<double>(b.bottom), width > 0 ? width : 0,
            height > 0 ? height : 0};
}

void DocumentWindow::setBounds(const ScriptBounds& bounds)
{
    if (server_) {
        server_->setFrame(id_, toFrame(bounds));
        server_->display(id_);
    }
}

void DocumentWindow::setColour(const appkit::RGB& colour)
{
    if (server_) {
        server_->setBackgroundColor(id_, colour);
        server_->display(id_);
    }
}

void DocumentWindow::toFront()
{
    if (server_)
        server_->orderFront(id_);
}

void DocumentWindow::mainScreenSize(long& width, long& height)
{
    width = height = 0;
    try {
        if (const auto main = appkit::WindowServer::current()->mainScreen()) {
            width = static_cast<long>(main->frame.width);
            height = static_cast<long>(main->frame.height);
        }
    } catch (const std::exception&) {
        // No displays: no screen.
    }
}

} // namespace twqz::osa
