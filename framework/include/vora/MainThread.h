// The one hook through which work that must run on the main thread reaches it.
#pragma once
#include <functional>

namespace vora {

// Runs work on the main thread and returns when it has run (synchronously,
// at once when already there). Installed by the application frame.
typedef std::function<void(const std::function<void()>& work)> MainThreadRunner;

// An empty runner removes the hook.
void SetMainThreadRunner(MainThreadRunner runner);
// Through the hook; without one, on the calling thread.
void RunOnMainThread(const std::function<void()>& work);

} // namespace vora
