// Process set-up that must happen when the library loads, before any of its code runs.
#include <signal.h>

namespace {

struct LibraryInit {
    // A write to a socket whose peer has gone then fails with EPIPE instead of ending the process.
    LibraryInit() { signal(SIGPIPE, SIG_IGN); }
};

const LibraryInit libraryInit __attribute__((init_priority(101)));

} // namespace
