/*
 * Owns the two windows a patch or test pattern is shown in, at most one of each, and does their
 * work on the main thread. The TWUTIL functions are the entry points: they wrap the work in
 * onMain, which turns an exception into a logged failure. Creating when a window is already open
 * moves it instead of opening a second, and releasing when none is open succeeds. A patch window
 * must be created before it can be shown, whereas a test pattern is shown as part of its creation.
 */
#include "patch/libtwutilPatch.h"

#include <syslog.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <exception>
#include <locale>
#include <memory>

#include "patch/TWTestPatternView.h"
#include "vora/MainThread.h"

using twqz::appkit::Rect;
using twqz::appkit::Screen;
using twqz::appkit::WindowServer;

// Zero means no window is open. The functions below change both ids inside work given to onMain.
twqz::appkit::WindowId g_PatchWindow = 0;
twqz::appkit::WindowId g_TestPatternWindow = 0;

namespace {

const int kScreenSaverLevelKey = 13;
const unsigned kFirstNativePatchVersion = 0x107F;

// Runs window work on the main thread; a failure goes to the system log and gives false.
template <typename F>
bool onMain(F work)
{
    // Filled by reference from the main thread and read right after the call, so this depends on
    // RunOnMainThread returning only once the work is done.
    bool result = false;
    vora::RunOnMainThread([&] {
        try {
            result = work();
        } catch (const std::exception& e) {
            syslog(LOG_ERR, "%s", e.what());
            result = false;
        }
    });
    return result;
}

} // namespace

std::optional<Screen> GetNSScreenFromScreenID(unsigned int screenId)
{
    for (const Screen& s : WindowServer::current()->screens())
        if (s.number == screenId)
            return s;
    return std::nullopt;
}

// The comparison is strict: a system whose version equals the constant does not get the native
// patch.
unsigned char TWUTIL_ShouldUseNativeColorPatch(void)
{
    return WindowServer::current()->systemVersion() > kFirstNativePatchVersion;
}

unsigned char TWUTIL_CreateColorPatchWindow(unsigned int screenId)
{
    return onMain([&] {
        auto screen = GetNSScreenFromScreenID(screenId);
        if (!screen)
            return false;
        auto server = WindowServer::current();
        const Rect& f = screen->frame;
        // On a 1920 by 1200 screen the side is 480 and the square starts 720 and 360 in from the
        // frame's origin. Adding that origin keeps it centred on a second screen too.
        double side = std::min(f.width, f.height) / 2.5;
        Rect square{f.x + f.width * 0.5 - side * 0.5, f.y + f.height * 0.5 - side * 0.5, side, side};
        if (g_PatchWindow) {
            server->setFrame(g_PatchWindow, square);
            server->display(g_PatchWindow);
        } else {
            g_PatchWindow = server->createWindow(square);
        }
        // A moved window is blackened as well, so it does not carry its last colour to the new
        // place.
        server->setBackgroundColor(g_PatchWindow, {0, 0, 0});
        return true;
    });
}

unsigned char TWUTIL_ShowColorPatchWindow(float red, float green, float blue)
{
    return onMain([&] {
        if (!g_PatchWindow)
            return false;
        auto server = WindowServer::current();
        server->setBackgroundColor(g_PatchWindow, {red, green, blue});
        server->setLevel(g_PatchWindow, server->windowLevelForKey(kScreenSaverLevelKey));
        server->orderFront(g_PatchWindow);
        server->display(g_PatchWindow);
        return true;
    });
}

unsigned char TWUTIL_ReleaseColorPatchWindow(void)
{
    return onMain([&] {
        if (g_PatchWindow) {
            auto server = WindowServer::current();
            twqz::appkit::WindowId window = g_PatchWindow;
            // The id is cleared before the window is taken down, so a failure in the calls below
            // leaves no old id for the next create to reuse.
            g_PatchWindow = 0;
            server->orderOut(window);
            server->close(window);
        }
        return true;
    });
}

unsigned char TWUTIL_CreateTestPatternWindow(unsigned int screenId, bool topmost)
{
    std::optional<Screen> screen;
    // The screen is looked up in one trip to the main thread and the window made in another. The
    // frame is read only after the lookup succeeded.
    if (!onMain([&] {
            screen = GetNSScreenFromScreenID(screenId);
            return screen.has_value();
        }))
        return false;
    return CreateTestPatternWindow(screen->frame, topmost);
}

unsigned char TWUTIL_CreateTestPatternWindowPbyP(int x, int y, int width, int height, bool topmost)
{
    double mainHeight = 0;
    if (!onMain([&] {
            auto main = WindowServer::current()->mainScreen();
            mainHeight = main ? main->frame.height : 0;
            return true;
        }))
        return false;
    // Turns a top-left origin into the bottom-left one of window frames: with a main screen 1200
    // high, y 100 and height 400 give 700.
    Rect rect{double(x), double(static_cast<int>(mainHeight - height - y)), double(width), double(height)};
    return CreateTestPatternWindow(rect, topmost);
}

unsigned char TWUTIL_ReleaseTestPatternWindow(void)
{
    return onMain([] { return ReleaseTestPatternWindow(); });
}

bool CreateTestPatternWindow(const Rect& rect, bool topmost)
{
    return onMain([&] { return ExecuteCreateTestPatternWindow(rect, topmost); });
}

// Must run on the main thread; CreateTestPatternWindow takes it there. An open window keeps its
// view and only gets the new frame.
bool ExecuteCreateTestPatternWindow(const Rect& rect, bool topmost)
{
    auto server = WindowServer::current();
    if (g_TestPatternWindow) {
        server->setFrame(g_TestPatternWindow, rect);
        server->display(g_TestPatternWindow);
    } else {
        auto window = server->createWindow(rect);
        auto view = std::make_shared<TWTestPatternView>(Rect{0, 0, rect.width, rect.height});
        view->setWindow(window);
        server->setContentView(window, view);
        g_TestPatternWindow = window;
    }
    if (topmost)
        server->setLevel(g_TestPatternWindow, server->windowLevelForKey(kScreenSaverLevelKey));
    server->setBackgroundColor(g_TestPatternWindow, {0, 0, 0});
    server->orderFront(g_TestPatternWindow);
    return true;
}

bool ReleaseTestPatternWindow()
{
    if (g_TestPatternWindow) {
        auto server = WindowServer::current();
        twqz::appkit::WindowId window = g_TestPatternWindow;
        g_TestPatternWindow = 0;
        server->orderOut(window);
        server->close(window);
    }
    return true;
}

// The test against 0 keeps an unset id from matching while no test pattern is open.
bool TWUTIL_IsTestPatternWindow(twqz::appkit::WindowId window) { return window != 0 && window == g_TestPatternWindow; }

// Reads only the count of decimals and the presence of a comma from the pattern: "#,##0.0" means
// one decimal with grouping, so 1234.5 gives 1,234.5 with the neutral separators.
std::string GetLocalizedStringFromNumber(double number, const std::string& pattern)
{
    // The pattern's digits after the decimal point, and whether it groups thousands.
    auto point = pattern.find('.');
    int decimals = point == std::string::npos ? 0 : static_cast<int>(pattern.size() - point - 1);
    bool grouping = pattern.find(',') != std::string::npos;

    char decimalPoint = '.', thousands = ',';
    try {
        // The empty name selects the locale of the user's environment; the constructor throws
        // runtime_error when that is not installed.
        std::locale user("");
        const auto& punct = std::use_facet<std::numpunct<char>>(user);
        decimalPoint = punct.decimal_point();
        thousands = punct.thousands_sep();
    } catch (const std::runtime_error&) {
        // An unknown locale in the environment: the neutral separators.
    }

    double scale = std::pow(10.0, decimals);
    // Rounding the scaled number before splitting it lets a carry reach the whole part: 1.96 with
    // one decimal becomes 20, then 2 and 0.
    long long scaled = std::llround(std::fabs(number) * scale);
    long long whole = scaled / static_cast<long long>(scale);
    long long fraction = scaled % static_cast<long long>(scale);

    std::string digits = std::to_string(whole);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (grouping && i > 0 && (digits.size() - i) % 3 == 0)
            out.push_back(thousands);
        out.push_back(digits[i]);
    }
    if (decimals > 0) {
        std::string f = std::to_string(fraction);
        out.push_back(decimalPoint);
        // Restores the zeros lost in the integer: 1.05 with two decimals has fraction 5, written
        // as 05.
        out += std::string(static_cast<std::size_t>(decimals) - f.size(), '0') + f;
    }
    // A negative number that rounds to zero gets no minus sign: -0.04 with one decimal is 0.0.
    return (number < 0 && scaled != 0 ? "-" : "") + out;
}
