// The back end of one kind a process uses: `Default` made on first use, or the one a test installed.
#pragma once

#include <memory>
#include <mutex>

namespace twqz::backend {

// Use it from one source file per back-end kind, so the process holds one slot of each.
template <typename Backend, typename Default>
class BackendSlot {
public:
    static std::shared_ptr<Backend> current()
    {
        std::lock_guard<std::mutex> g(mutex());
        if (!slot())
            slot() = std::make_shared<Default>();
        return slot();
    }

    // nullptr brings the default back (made afresh on the next use).
    static void install(std::shared_ptr<Backend> backend)
    {
        std::lock_guard<std::mutex> g(mutex());
        slot() = std::move(backend);
    }

private:
    // Both live until the process ends, never destroyed at exit: a worker still winding down while
    // the exit handlers run (a plug-in's job, a stop that ran out of time) may still reach its back end.
    static std::mutex& mutex()
    {
        static std::mutex* m = new std::mutex;
        return *m;
    }
    static std::shared_ptr<Backend>& slot()
    {
        static std::shared_ptr<Backend>* backend = new std::shared_ptr<Backend>;
        return *backend;
    }
};

} // namespace twqz::backend
