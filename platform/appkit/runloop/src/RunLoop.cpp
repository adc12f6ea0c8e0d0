/*
 * Waits in poll() on an eventfd and the registered descriptors, then runs queued work and the
 * handlers of readable sources. Other threads change the queue, the sources or the stop flag under
 * lock_ and then write to the eventfd, so that a sleeping loop looks again. A stop signal takes
 * the same path: its handler stores the number and writes, and run() turns that into a stop
 * request. Work and handlers run with lock_ released, so they may call back into the loop.
 */
#include "appkit/RunLoop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace twqz::appkit {

namespace {

// The handler may only write: the loop that armed it owns this descriptor.
std::atomic<int> g_signalFd{-1};
// Carries the signal number from the handler to run(), which takes it with an exchange so that it
// is acted on once.
std::atomic<int> g_lastSignal{0};

extern "C" void onStopSignal(int signal)
{
    // The write may change errno, which the interrupted code may be about to read.
    int saved = errno;
    g_lastSignal = signal;
    int fd = g_signalFd;
    if (fd >= 0) {
        std::uint64_t one = 1;
        ssize_t ignored = ::write(fd, &one, sizeof one);
        (void)ignored;
    }
    errno = saved;
}

} // namespace

RunLoop& RunLoop::Main()
{
    static RunLoop loop;
    return loop;
}

RunLoop::RunLoop()
{
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0)
        throw std::runtime_error("cannot create the run loop's wake descriptor");
}

RunLoop::~RunLoop()
{
    // The handlers must be put back before the descriptor they write to is closed.
    restoreSignals();
    ::close(wakeFd_);
}

void RunLoop::wake()
{
    std::uint64_t one = 1;
    ssize_t ignored = ::write(wakeFd_, &one, sizeof one);
    (void)ignored;
}

void RunLoop::drainWake()
{
    std::uint64_t count;
    // The descriptor is non-blocking, so the loop ends once the counter is zero. Several wakes may
    // merge into one, which is enough because the queue is taken whole.
    while (::read(wakeFd_, &count, sizeof count) > 0) {
    }
}

bool RunLoop::isRunning() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return running_;
}

bool RunLoop::isLoopThread() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return running_ && loopThread_ == std::this_thread::get_id();
}

void RunLoop::stop()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopRequested_ = true;
    }
    wake();
}

void RunLoop::perform(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        queue_.push_back(std::move(work));
    }
    wake();
}

void RunLoop::performAndWait(const std::function<void()>& work)
{
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
    {
        std::unique_lock<std::mutex> hold(lock_);
        // Waiting on the loop's own thread would block the thread that has to run the work, so it
        // runs directly here.
        if (!running_ || loopThread_ == std::this_thread::get_id()) {
            hold.unlock();
            work();
            return;
        }
        // A run() that ends meanwhile still runs what is queued, so the wait ends.
        queue_.push_back([&] {
            // The destructor reports completion even when work() throws. It notifies with the lock
            // held, because the condition variable lives on the waiter's stack and must not go
            // away before the call is over.
            struct Signal {
                std::mutex& m;
                std::condition_variable& c;
                bool& d;
                ~Signal()
                {
                    std::lock_guard<std::mutex> g(m);
                    d = true;
                    c.notify_all();
                }
            } signal{doneLock, doneSignal, done};
            work();
        });
    }
    wake();
    std::unique_lock<std::mutex> hold(doneLock);
    doneSignal.wait(hold, [&] { return done; });
}

int RunLoop::addSource(int fd, std::function<void()> onReadable)
{
    int id;
    {
        std::lock_guard<std::mutex> hold(lock_);
        id = nextSource_++;
        sources_[id] = Source{fd, std::move(onReadable)};
    }
    wake();
    return id;
}

void RunLoop::removeSource(int id)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        sources_.erase(id);
    }
    wake();
}

void RunLoop::stopOnSignals(std::initializer_list<int> signals)
{
    // Set before the handlers are installed, so that a signal arriving right away can already wake
    // the loop.
    g_signalFd = wakeFd_;
    for (int signal : signals) {
        struct sigaction action = {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        auto* old = new struct sigaction;
        if (::sigaction(signal, &action, old) != 0) {
            delete old;
            continue;
        }
        std::lock_guard<std::mutex> hold(lock_);
        auto found = savedActions_.find(signal);
        if (found != savedActions_.end()) {
            delete old; // the first saved one is the one to restore
        } else {
            savedActions_[signal] = old;
        }
    }
}

void RunLoop::restoreSignals()
{
    std::map<int, struct sigaction*> saved;
    {
        std::lock_guard<std::mutex> hold(lock_);
        saved.swap(savedActions_);
    }
    for (auto& entry : saved) {
        ::sigaction(entry.first, entry.second, nullptr);
        delete entry.second;
    }
    // Another loop may have armed the signals since; its descriptor is left alone.
    if (g_signalFd == wakeFd_)
        g_signalFd = -1;
}

bool RunLoop::runQueued()
{
    std::deque<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Takes the whole batch. Items queued while it runs wait for the next pass, which their
        // own wake brings about.
        work.swap(queue_);
    }
    for (auto& item : work)
        item();
    // The items are still in the deque after running, so this tells whether there were any.
    return !work.empty();
}

void RunLoop::run()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (running_)
            throw std::logic_error("the run loop is already running");
        running_ = true;
        loopThread_ = std::this_thread::get_id();
    }
    for (;;) {
        // Rebuilt on each pass to pick up added and removed sources. Entry 0 is the wake
        // descriptor, so fds[i] belongs to ids[i - 1].
        std::vector<pollfd> fds;
        std::vector<int> ids;
        {
            std::lock_guard<std::mutex> hold(lock_);
            // The flag is not cleared on entry, so a stop() made before run() still counts.
            if (stopRequested_)
                break;
            fds.push_back(pollfd{wakeFd_, POLLIN, 0});
            for (const auto& entry : sources_) {
                fds.push_back(pollfd{entry.second.fd, POLLIN, 0});
                ids.push_back(entry.first);
            }
        }
        int ready = ::poll(fds.data(), fds.size(), -1);
        if (ready < 0 && errno != EINTR)
            throw std::runtime_error("the run loop cannot wait for its sources");
        if (fds[0].revents) {
            // Emptied before the queue is taken: work added after this point leaves a new wake
            // behind and cannot be missed.
            drainWake();
            int signal = g_lastSignal.exchange(0);
            if (signal) {
                stopSignal_ = signal;
                std::lock_guard<std::mutex> hold(lock_);
                stopRequested_ = true;
            }
        }
        runQueued();
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            std::function<void()> handler;
            {
                std::lock_guard<std::mutex> hold(lock_);
                // Looked up again because queued work or an earlier handler may have removed the
                // source. The handler is copied, so it can remove its own source while running.
                auto found = sources_.find(ids[i - 1]);
                if (found == sources_.end())
                    continue;
                handler = found->second.onReadable;
            }
            handler();
        }
    }
    // Synchronous callers waiting on us are let go before run() returns.
    while (runQueued()) {
    }
    // Clearing running_ under the same lock that performAndWait() checks means that later callers
    // run their work themselves instead of waiting for this loop.
    std::unique_lock<std::mutex> hold(lock_);
    running_ = false;
    stopRequested_ = false;
    loopThread_ = std::thread::id();
    // Work queued between the last drain and here would otherwise wait forever.
    while (!queue_.empty()) {
        auto item = std::move(queue_.front());
        queue_.pop_front();
        hold.unlock();
        item();
        hold.lock();
    }
}

} // namespace twqz::appkit
