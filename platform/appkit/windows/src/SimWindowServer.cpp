/*
 * Shows windows on the simulated displays as one-colour patches. put() has a window's view draw
 * into a RecordingCanvas, converts the recorded fills to each display's pixels and hands them to
 * the world, keeping their ids in Window::shown so that later calls can replace or remove them.
 * redrawFrom() does this for a changed window and the visible ones above it, lowest first. The
 * setters for frame, background and view only store their value, which shows at the next redraw.
 * One recursive mutex guards the windows, and click() releases it before calling a view.
 */
#include "appkit/SimWindowServer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <unistd.h>

#include "displays/DisplayService.h"
#include "sim/DisplayState.h"
#include "sim/SimError.h"
#include "sim/World.h"

namespace twqz::appkit {

namespace {

constexpr int kScreenSaverLevel = 1000;
// Each window numbers its patches from its own block: window 3 starts at 3000001. Blocks stay
// apart as long as one drawing has fewer than a million fills.
constexpr int kIdsPerWindow = 1000000;
constexpr unsigned kDefaultSystemVersion = 0x10D0;

struct Fill {
    Rect rect;
    RGB colour;
};

// Keeps what a view draws, in view coordinates.
class RecordingCanvas : public Canvas {
public:
    std::vector<Fill> fills;
    std::vector<DrawnText> texts;

    void fillRect(const Rect& rect, const RGB& colour) override { fills.push_back({rect, colour}); }

    // Runs of one colour per row, rows with the same runs merged into one rectangle.
    void drawImage(const Image& image, double x, double y) override
    {
        // Covers the columns from x0 up to but not including x1.
        struct Run {
            int x0, x1;
            RGB c;
            bool operator==(const Run& o) const { return x0 == o.x0 && x1 == o.x1 && c == o.c; }
        };
        std::vector<Run> previous;
        int previousTop = 0;
        // Image rows count downwards while y counts upwards. In an image 10 rows high, the band
        // from row 2 up to row 5 gets its lower edge at y + 5 and a height of 3.
        auto flush = [&](int bottomRow) {
            for (const Run& r : previous)
                fills.push_back(
                    {{x + r.x0, y + (image.height - bottomRow), double(r.x1 - r.x0), double(bottomRow - previousTop)},
                     r.c});
        };
        for (int row = 0; row < image.height; ++row) {
            std::vector<Run> runs;
            for (int col = 0; col < image.width;) {
                const RGB& c = image.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width) +
                                            static_cast<std::size_t>(col)];
                int end = col + 1;
                while (end < image.width &&
                       image.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width) +
                                    static_cast<std::size_t>(end)] == c)
                    ++end;
                runs.push_back({col, end, c});
                col = end;
            }
            // A band ends only where the runs change, so an image of a single colour becomes one
            // fill. The old band has to be flushed before previous and previousTop are
            // overwritten.
            if (row == 0 || runs != previous) {
                if (row > 0)
                    flush(row);
                previous = std::move(runs);
                previousTop = row;
            }
        }
        // The last band has no differing row after it to end it.
        if (image.height > 0)
            flush(image.height);
    }

    void drawText(const std::string& text, const Rect& rect, double fontSize, const RGB& colour) override
    {
        texts.push_back({text, rect, fontSize, colour});
    }
};

bool samePatch(const sim::ShownPatch& a, const sim::ShownPatch& b)
{
    return a.id == b.id && a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

// Whether the display's topmost patches are exactly these, in this order.
bool onTop(const std::vector<sim::ShownPatch>& shown, const std::vector<sim::ShownPatch>& mine)
{
    if (shown.size() < mine.size())
        return false;
    // The end of the list is the top: with five patches shown and two of ours, the last two are
    // compared, ids, positions and colours alike.
    return std::equal(mine.begin(), mine.end(), shown.end() - static_cast<long>(mine.size()), samePatch);
}

// Turns errors of the simulation and of the display service into the std::runtime_error that
// WindowServer promises. The std::invalid_argument thrown by find() passes through unchanged.
template <typename F>
auto inWorld(F f)
{
    try {
        return f();
    } catch (const sim::SimError& e) {
        throw std::runtime_error(e.what());
    } catch (const displays::DisplayError& e) {
        throw std::runtime_error(e.what());
    }
}

std::string executableFolder()
{
    char buffer[4096];
    // readlink() writes no terminating zero, so the path is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    std::string path(buffer, static_cast<std::size_t>(n));
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Reads one token of a PPM header, skipping comments.
bool headerToken(std::istream& in, std::string& token)
{
    token.clear();
    int c;
    while ((c = in.get()) != EOF) {
        if (c == '#') {
            while ((c = in.get()) != EOF && c != '\n') {
            }
            continue;
        }
        // The whitespace that ends a token is consumed with it. After the last header token
        // exactly that one byte is gone, and the stream stands at the first pixel byte.
        if (std::isspace(c)) {
            if (!token.empty())
                return true;
            continue;
        }
        token.push_back(static_cast<char>(c));
    }
    return !token.empty();
}

} // namespace

SimWindowServer::~SimWindowServer() = default;

std::vector<Screen> SimWindowServer::screens()
{
    return inWorld([&] {
        auto service = displays::DisplayService::current();
        auto ids = service->activeDisplays(100);
        double mainHeight = ids.empty() ? 0 : service->bounds(service->mainDisplay()).height;
        std::vector<Screen> out;
        for (auto id : ids) {
            auto b = service->bounds(id);
            // Display bounds count down from the top of the main display, window frames up from
            // its bottom. With a main display 1000 high, a display at y 100 and 600 high gets 1000
            // - 100 - 600 = 300.
            out.push_back({id, {b.x, mainHeight - b.y - b.height, b.width, b.height}});
        }
        return out;
    });
}

std::optional<Screen> SimWindowServer::mainScreen()
{
    auto all = screens();
    if (all.empty())
        return std::nullopt;
    return all.front();
}

int SimWindowServer::windowLevelForKey(int key) { return key == 13 ? kScreenSaverLevel : 0; }

unsigned SimWindowServer::systemVersion()
{
    const char* v = std::getenv("TWQZ_SYSTEM_VERSION");
    if (!v || !*v)
        return kDefaultSystemVersion;
    // Base 0 takes the notation from the text: 0x1080 and 4224 give the same version, and a
    // leading 0 means octal.
    return static_cast<unsigned>(std::strtoul(v, nullptr, 0));
}

SimWindowServer::Window& SimWindowServer::find(WindowId window)
{
    // The caller must hold mutex_. The returned reference stays valid while other windows are
    // added or closed, until this one is erased.
    auto it = windows_.find(window);
    if (it == windows_.end())
        throw std::invalid_argument("no window " + std::to_string(window));
    return it->second;
}

WindowId SimWindowServer::createWindow(const Rect& content)
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    // Keeps the patch ids within int. The largest int divided by 1000000 is 2147, so the last
    // window id given out is 2146 and its block ends below 2147000000. Ids of closed windows are
    // not used again, so the limit counts every window ever created.
    if (next_ >= std::numeric_limits<int>::max() / kIdsPerWindow)
        throw std::runtime_error("too many windows");
    WindowId id = next_++;
    windows_[id].frame = content;
    return id;
}

void SimWindowServer::setFrame(WindowId window, const Rect& content)
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    find(window).frame = content;
}

Rect SimWindowServer::frame(WindowId window)
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    return find(window).frame;
}

void SimWindowServer::setBackgroundColor(WindowId window, const RGB& colour)
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    find(window).background = colour;
}

void SimWindowServer::setContentView(WindowId window, std::shared_ptr<View> view)
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    find(window).view = std::move(view);
}

void SimWindowServer::setLevel(WindowId window, int level)
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    Window& w = find(window);
    w.level = level;
    // This serves both directions: a raised window is put again over those it passed, and for a
    // lowered one the windows now above it are put again after it.
    if (w.visible)
        redrawFrom(window);
}

int SimWindowServer::level(WindowId window)
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    return find(window).level;
}

void SimWindowServer::orderFront(WindowId window)
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    Window& w = find(window);
    w.visible = true;
    // The counter only grows, so the window comes above all others of its level but stays below
    // those of higher levels.
    w.order = ++orderCounter_;
    redrawFrom(window);
}

void SimWindowServer::orderOut(WindowId window)
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    Window& w = find(window);
    w.visible = false;
    inWorld([&] {
        takeOff(w);
        return 0;
    });
}

bool SimWindowServer::isVisible(WindowId window)
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    return find(window).visible;
}

void SimWindowServer::display(WindowId window)
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    // A hidden window is not drawn; its changes appear when orderFront() shows it.
    if (find(window).visible)
        redrawFrom(window);
}

void SimWindowServer::close(WindowId window)
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    Window& w = find(window);
    // The patches go first because the window's entry holds the only record of their ids. If
    // removing them fails, the exception leaves the entry in place.
    inWorld([&] {
        takeOff(w);
        return 0;
    });
    windows_.erase(window);
}

std::vector<WindowId> SimWindowServer::windows()
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    std::vector<WindowId> out;
    for (const auto& [id, w] : windows_)
        out.push_back(id);
    return out;
}

std::vector<DrawnText> SimWindowServer::drawnTexts(WindowId window)
{
    std::lock_guard<std::recursive_mutex> g(mutex_);
    return find(window).texts;
}

void SimWindowServer::redrawFrom(WindowId window)
{
    inWorld([&] {
        Window& changed = find(window);
        // The level decides first, then the later orderFront(): level 1000 with order 1 lies above
        // level 0 with order 9.
        auto above = [](const Window& a, const Window& b) {
            return a.level != b.level ? a.level > b.level : a.order > b.order;
        };
        std::vector<WindowId> order;
        for (const auto& [id, w] : windows_)
            if (w.visible && (id == window || above(w, changed)))
                order.push_back(id);
        // The arguments are swapped to sort lowest first, so that higher windows are put later.
        std::sort(order.begin(), order.end(), [&](WindowId a, WindowId b) { return above(windows_[b], windows_[a]); });
        for (WindowId id : order)
            put(id, windows_[id]);
        return 0;
    });
}

void SimWindowServer::takeOff(Window& w)
{
    auto world = sim::World::current();
    for (const auto& [display, ids] : w.shown) {
        world->display(static_cast<int>(display))->updatePatches({ids.begin(), ids.end()}, {});
    }
    // Cleared only after the loop, so a failed removal does not lose the ids.
    w.shown.clear();
}

void SimWindowServer::put(WindowId id, Window& w)
{
    RecordingCanvas canvas;
    Rect bounds{0, 0, w.frame.width, w.frame.height};
    // The background is the first fill, so whatever the view draws lies over it and a window
    // without a view still shows its colour.
    canvas.fillRect(bounds, w.background);
    if (w.view)
        w.view->drawRect(canvas, bounds);
    w.texts = canvas.texts;

    auto world = sim::World::current();
    std::map<std::uint32_t, std::set<int>> shown;
    for (const Screen& s : screens()) {
        std::vector<sim::ShownPatch> patches;
        int next = id * kIdsPerWindow;
        for (const Fill& f : canvas.fills) {
            // Global bottom-left space, then the display's top-left pixels, clipped to it.
            double gx0 = w.frame.x + f.rect.x, gx1 = gx0 + f.rect.width;
            double gy0 = w.frame.y + f.rect.y, gy1 = gy0 + f.rect.height;
            // The display's upper edge in global coordinates, from which its rows count down. With
            // the edge at 1000, a fill from y 100 to 300 covers rows 700 up to 900.
            double top = s.frame.y + s.frame.height;
            // Edges are rounded rather than sizes, so two fills that meet at 10.4 both get the
            // edge 10 and leave no gap or overlap.
            long x0 = std::lround(std::max(gx0 - s.frame.x, 0.0));
            long x1 = std::lround(std::min(gx1 - s.frame.x, s.frame.width));
            long y0 = std::lround(std::max(top - gy1, 0.0));
            long y1 = std::lround(std::min(top - gy0, s.frame.height));
            // Counted before the skip below, so a fill's id depends on its place in the drawing
            // and not on how many earlier fills were clipped away.
            ++next;
            if (x1 <= x0 || y1 <= y0)
                continue;
            sim::ShownPatch p;
            p.id = next;
            p.x = x0;
            p.y = y0;
            p.width = x1 - x0;
            p.height = y1 - y0;
            p.rgb = {f.colour[0], f.colour[1], f.colour[2]};
            patches.push_back(p);
        }
        auto before = w.shown.find(s.number);
        // A display the window has left still goes on from here, with no patches, so that its old
        // ones are removed.
        if (patches.empty() && before == w.shown.end())
            continue;
        auto state = world->display(static_cast<int>(s.number));
        std::set<int> now;
        for (const auto& p : patches)
            now.insert(p.id);
        if (before != w.shown.end() && before->second == now && onTop(state->patches(), patches)) {
            // Drawn again as it already is, and nothing lies above it: the display stays as it is.
            shown[s.number] = std::move(now);
            continue;
        }
        // Ids drawn before but not now: with 3000001 and 3000002 on the display and only 3000001
        // drawn again, 3000002 is removed.
        std::vector<int> gone;
        if (before != w.shown.end())
            for (int old : before->second)
                if (!now.count(old))
                    gone.push_back(old);
        state->updatePatches(gone, patches);
        // Empty sets are left out, so an entry in shown means that the window has patches on that
        // display.
        if (!now.empty())
            shown[s.number] = std::move(now);
    }
    w.shown = std::move(shown);
}

std::string SimWindowServer::imageResourcePath(const std::string& name)
{
    const char* env = std::getenv("TWQZ_APPKIT_RESOURCES");
    // A variable that is set but empty counts as not set.
    std::string folder = env && *env ? std::string(env) : executableFolder() + "/../share/twqz/resources";
    std::string path = folder + "/" + name + ".ppm";
    return ::access(path.c_str(), R_OK) == 0 ? path : std::string();
}

std::optional<Image> SimWindowServer::loadImage(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string magic, w, h, max;
    if (!headerToken(in, magic) || magic != "P6" || !headerToken(in, w) || !headerToken(in, h) || !headerToken(in, max))
        return std::nullopt;
    Image image;
    image.width = std::atoi(w.c_str());
    image.height = std::atoi(h.c_str());
    int maxValue = std::atoi(max.c_str());
    // atoi() gives 0 for text that is no number, which is rejected here too. The limits keep the
    // buffer at or below 16384 * 16384 * 3 = 805306368 bytes, and a maximum of 255 means one byte
    // per sample.
    if (image.width <= 0 || image.height <= 0 || image.width > 16384 || image.height > 16384 || maxValue <= 0 ||
        maxValue > 255)
        return std::nullopt;
    std::vector<unsigned char> raw(static_cast<std::size_t>(image.width) * image.height * 3);
    // A file with fewer bytes than its header announces yields nothing rather than a partly filled
    // image.
    if (!in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size())))
        return std::nullopt;
    image.pixels.resize(raw.size() / 3);
    // Samples are scaled by the file's own maximum: with a maximum of 100, a byte of 50 becomes
    // 0.5.
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = {raw[3 * i] / double(maxValue), raw[3 * i + 1] / double(maxValue),
                           raw[3 * i + 2] / double(maxValue)};
    return image;
}

// Fixed proportions of the size: 12 gives an ascender of 9, an x-height of 6 and a descender of
// -3.
FontMetrics SimWindowServer::userFont(double size) { return {0.75 * size, 0.5 * size, -0.25 * size}; }

bool SimWindowServer::click(double x, double y)
{
    std::shared_ptr<View> view;
    double vx = 0, vy = 0;
    {
        std::lock_guard<std::recursive_mutex> g(mutex_);
        const Window* best = nullptr;
        for (const auto& [id, w] : windows_) {
            // The left and bottom edges belong to the window, the right and top ones do not, so a
            // click on the border between two adjoining windows hits only one.
            if (!w.visible || x < w.frame.x || x >= w.frame.x + w.frame.width || y < w.frame.y ||
                y >= w.frame.y + w.frame.height)
                continue;
            // The same order as in redrawFrom(), so the click goes to the window drawn on top.
            if (!best || (w.level != best->level ? w.level > best->level : w.order > best->order))
                best = &w;
        }
        if (!best)
            return false;
        // The shared pointer keeps the view alive if its handler closes the window; best points
        // into the map and must not be used once the lock is released.
        view = best->view;
        vx = x - best->frame.x;
        vy = y - best->frame.y;
    }
    // Outside the lock: the view may close its own window.
    if (view)
        view->mouseDown(vx, vy);
    // A window without a view still takes the click, and the windows beneath it do not get it.
    return true;
}

DisplayPixels SimWindowServer::readDisplay(std::uint32_t display)
{
    return inWorld([&] {
        auto b = displays::DisplayService::current()->bounds(display);
        auto state = sim::World::current()->display(static_cast<int>(display));
        DisplayPixels out;
        out.width = static_cast<long>(b.width);
        out.height = static_cast<long>(b.height);
        auto bg = state->background();
        out.pixels.assign(static_cast<std::size_t>(out.width * out.height), RGB{bg[0], bg[1], bg[2]});
        // Patches are painted in list order, so later ones cover earlier ones, in line with
        // onTop(), which takes the end of the list as the top.
        for (const auto& p : state->patches()) {
            // Clipped to the display, since a patch that reaches past its edge would write outside
            // the pixel array.
            long x0 = std::max(p.x, 0L), x1 = std::min(p.x + p.width, out.width);
            long y0 = std::max(p.y, 0L), y1 = std::min(p.y + p.height, out.height);
            for (long y = y0; y < y1; ++y)
                for (long x = x0; x < x1; ++x)
                    out.pixels[static_cast<std::size_t>(y * out.width + x)] = {p.rgb[0], p.rgb[1], p.rgb[2]};
        }
        return out;
    });
}

} // namespace twqz::appkit
