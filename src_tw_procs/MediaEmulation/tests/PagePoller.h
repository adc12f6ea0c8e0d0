// Plays the measured device's browser on loopback: loads the page, follows its JSON answers and paints each colour.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class PagePoller {
public:
    // Puts a colour (0..255 each) on the display the sensor looks at.
    using Paint = std::function<void(int r, int g, int b)>;

    struct Script {
        // Real milliseconds before the next fetch after an answer it does not follow.
        int intervalMs = 100;
        // After following a new colour: fetch its address at once, then wait this long, which must
        // exceed the server's delay plus one poll of the measurement.
        int afterConfirmMs = 450;
        // Colours it never follows: it keeps asking for the colour it shows.
        std::set<std::array<int, 3>> ignored;
        // After each confirmation, a request of junk from the page's own address.
        bool junk = false;
    };

    // pageAddress: the set-up's "http://host:port/<token>/"; only its port and path are used.
    PagePoller(const std::string& pageAddress, Paint paint, Script script);
    // Stops and joins.
    ~PagePoller();
    PagePoller(const PagePoller&) = delete;
    PagePoller& operator=(const PagePoller&) = delete;

    // Starts fetching: the page first, then whatever the answers ask for.
    void start();
    // Fetches nothing more; joins.
    void stop();
    // The colours painted, in order.
    std::vector<std::array<int, 3>> painted() const;

private:
    void run();
    // The path the answer asks for next and its colour; false for an answer that is no JSON.
    static bool parse(const std::string& answer, std::string& path, std::array<int, 3>& colour);

    unsigned short port_;
    std::string page_;
    Paint paint_;
    Script script_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex lock_;
    std::vector<std::array<int, 3>> painted_;
};

// The port of a page address "http://host:port/...".
unsigned short PortOf(const std::string& address);
// The path of an address from its first "/" after the host on ("/" when none).
std::string PathOf(const std::string& address);
