// twqzpost: posts one notification to the simulated world's event queue
// ("twqzpost workspace SessionDidResignActive").
#include <cstdio>
#include <string>

#include "appkit/SimEventBackend.h"

int main(int argc, char** argv)
{
    // argc includes the program's name, so 3 means two arguments. Status 2 marks wrong usage, and
    // 1 a post that failed.
    if (argc != 3) {
        std::fprintf(stderr, "usage: twqzpost CENTRE NAME\n"
                             "  CENTRE  workspace or distributed\n"
                             "  NAME    SessionDidBecomeActive, SessionDidResignActive (workspace),\n"
                             "          com.apple.MenuBarClock.ClockNotification,\n"
                             "          NSSystemTimeZoneDidChangeDistributedNotification (distributed)\n");
        return 2;
    }
    // Success means that the notification was queued, not that an observer received it; the centre
    // name is not checked against the usage text here.
    if (!twqz::appkit::SimEventBackend::Post(argv[1], argv[2])) {
        std::fprintf(stderr, "twqzpost: cannot post to the world's event queue\n");
        return 1;
    }
    return 0;
}
