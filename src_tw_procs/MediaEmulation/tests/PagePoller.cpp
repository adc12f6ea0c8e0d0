/*
 * Acts as the page's client on its own thread: it loads the page, then keeps fetching one path
 * whose answer names a colour and the next path. A changed path is followed at once, after
 * painting the colour if it differs from the one shown; an unchanged path only leads to a wait.
 * The list of painted colours is shared with callers under a lock, and an atomic flag ends both
 * the loop and its waits.
 */
#include "PagePoller.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "HttpTestClient.h"

namespace {

std::string field(const std::string& json, const std::string& name)
{
    // The match is to the character, one space on each side of the colon; any other spacing reads
    // as an absent field.
    const std::string key = "\"" + name + "\" : \"";
    const std::size_t at = json.find(key);
    if (at == std::string::npos)
        return std::string();
    const std::size_t start = at + key.size();
    const std::size_t end = json.find('"', start);
    return end == std::string::npos ? std::string() : json.substr(start, end - start);
}

} // namespace

PagePoller::PagePoller(const std::string& pageAddress, Paint paint, Script script)
    : port_(PortOf(pageAddress)), page_(PathOf(pageAddress)), paint_(std::move(paint)), script_(std::move(script))
{
}

PagePoller::~PagePoller() { stop(); }

void PagePoller::start()
{
    thread_ = std::thread([this] { run(); });
}

void PagePoller::stop()
{
    // Set before the join, since the loop ends only on seeing it. A repeated call, as from the
    // destructor, finds nothing joinable.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

std::vector<std::array<int, 3>> PagePoller::painted() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return painted_;
}

bool PagePoller::parse(const std::string& answer, std::string& path, std::array<int, 3>& colour)
{
    const std::size_t body = answer.find("\n\n");
    if (body == std::string::npos)
        return false;
    const std::string json = answer.substr(body + 2);
    const std::string address = field(json, "reqAddress");
    const std::string back = field(json, "backColor");
    // The address names the server's outside interface; the path is what the page asks for.
    if (address.empty() || back.size() != 7)
        return false;
    path = PathOf(address);
    unsigned r = 0, g = 0, b = 0;
    // "#ff8000" gives 255, 128, 0; fewer than three hex pairs refuses the answer.
    if (std::sscanf(back.c_str(), "#%2x%2x%2x", &r, &g, &b) != 3)
        return false;
    colour = {int(r), int(g), int(b)};
    return true;
}

void PagePoller::run()
{
    auto sleep = [this](int ms) {
        // Waits in 1 ms steps, so stop() need not sit out a whole interval.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!stop_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    HttpTestClient::get(port_, page_);
    std::string asked = page_ + "prepare.html";
    // Outside 0..255, so the first colour followed is painted even when it is black.
    std::array<int, 3> shown = {-1, -1, -1};
    while (!stop_) {
        std::string path;
        std::array<int, 3> colour{};
        // An ignored colour leaves `asked` as it was, so the same path is fetched again.
        if (!parse(HttpTestClient::get(port_, asked), path, colour) || script_.ignored.count(colour)) {
            sleep(script_.intervalMs);
            continue;
        }
        if (path == asked) {
            // The same colour again: this fetch confirmed it once more, so wait as after a confirmation.
            sleep(script_.afterConfirmMs);
            continue;
        }
        if (colour != shown) {
            paint_(colour[0], colour[1], colour[2]);
            shown = colour;
            std::lock_guard<std::mutex> guard(lock_);
            painted_.push_back(colour);
        }
        // The page now asks for the colour it shows; that request confirms it.
        asked = path;
        HttpTestClient::get(port_, asked);
        if (script_.junk)
            HttpTestClient::exchange(port_, "\x01\x02 junk\r\n\r\n");
        sleep(script_.afterConfirmMs);
    }
}

namespace {

// Where the host part of an address starts.
std::size_t hostStart(const std::string& address)
{
    const std::size_t scheme = address.find("://");
    return scheme == std::string::npos ? 0 : scheme + 3;
}

} // namespace

unsigned short PortOf(const std::string& address)
{
    const std::size_t host = hostStart(address);
    const std::size_t slash = address.find('/', host);
    const std::size_t colon = address.rfind(':', slash == std::string::npos ? std::string::npos : slash);
    if (colon == std::string::npos || colon < host)
        return 0;
    return static_cast<unsigned short>(std::atoi(address.c_str() + colon + 1));
}

std::string PathOf(const std::string& address)
{
    const std::size_t slash = address.find('/', hostStart(address));
    return slash == std::string::npos ? "/" : address.substr(slash);
}
