// Counts the threads of this process so a test can prove it left none behind.
#pragma once
#include <cstddef>

namespace twqz_test {

// Number of threads of the calling process right now.
std::size_t threadCount();

// Waits up to timeoutMs for the thread count to fall to `expected`;
// returns the last count seen.
std::size_t waitForThreadCount(std::size_t expected, int timeoutMs = 2000);

} // namespace twqz_test
