// A simulated light box on the far side of a pseudo-terminal, reached through a link named like a USB serial port.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace twqz::sim {
class World;
}

class PtyLightBox {
public:
    enum class Behaviour {
        Answer,        // as the world's box answers
        TrickleStatus, // status replies one byte every 300 ms
        HangUpOnStatus // the line goes dead when a status is asked
    };

    // The box `serial` of the world answers on a new pseudo-terminal, linked as folder/linkName.
    PtyLightBox(std::shared_ptr<twqz::sim::World> world, std::string serial, const std::string& folder,
                const std::string& linkName, Behaviour behaviour = Behaviour::Answer);
    ~PtyLightBox();
    PtyLightBox(const PtyLightBox&) = delete;
    PtyLightBox& operator=(const PtyLightBox&) = delete;

    const std::string& path() const { return link_; }
    // Every byte the box received and acted on so far, once there are at least `atLeast` (waiting up to 2 s for
    // them); taking it starts afresh.
    std::string takeReceived(std::size_t atLeast = 0);

private:
    void run();
    void answer(const std::string& command);
    void send(const std::string& bytes);

    std::shared_ptr<twqz::sim::World> world_;
    std::string serial_;
    std::string link_;
    Behaviour behaviour_;
    int master_ = -1;
    int slave_ = -1; // held open so the line stays up between the library's opens
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string received_;
    std::string pending_;
    std::thread thread_;
};
