/*
 * Counts the process's threads, the caller's included, as entries of /proc/self/task, and polls
 * until the count has fallen to an expected number.
 */
#include "twqz_test/ThreadGuard.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace twqz_test {

std::size_t threadCount()
{
    std::size_t n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

std::size_t waitForThreadCount(std::size_t expected, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t n = threadCount();
    // A joined thread can linger in /proc for a moment after pthread_join returns.
    while (n > expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        n = threadCount();
    }
    // This is still above expected when the time ran out, so the caller has to compare. A timeout
    // of 0 counts just once.
    return n;
}

} // namespace twqz_test
