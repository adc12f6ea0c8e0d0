// Named notifications delivered on the main run loop: the workspace's and the distributed centre.
#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace twqz::appkit {

// The workspace's session switches.
extern const char* const kSessionDidBecomeActiveNotification;
extern const char* const kSessionDidResignActiveNotification;
// The distributed clock and time-zone changes.
extern const char* const kClockNotification;
extern const char* const kTimeZoneDidChangeNotification;

class NotificationCenter {
public:
    typedef std::function<void(const std::string& name)> Observer;

    // The centre names used in the world's event queue.
    static NotificationCenter& Workspace();   // "workspace"
    static NotificationCenter& Distributed(); // "distributed"
    // One of the two by its name, null for another.
    static NotificationCenter* Named(const std::string& center);

    explicit NotificationCenter(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    // The observer gets every notification of that name; returns an id. The
    // first observer of either centre starts watching the world's event queue.
    int addObserver(const std::string& notification, Observer observer);
    void removeObserver(int id);
    // Every observer.
    void removeAllObservers();
    // Calls the observers of name in the order they were added (on the caller's thread).
    void post(const std::string& notification);
    std::size_t observerCount() const;

private:
    std::string name_;
    mutable std::mutex lock_;
    std::map<int, std::pair<std::string, Observer>> observers_;
    int next_ = 1;
};

} // namespace twqz::appkit
