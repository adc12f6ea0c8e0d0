// flexserver: a Flex server with the framework's own commands, until SIGINT or SIGTERM.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vora/FlexMediatorManager.h"
#include "vora/SystemNotificationManager.h"

namespace {

const char* const kUsage = "usage: flexserver [-p START_PORT] [-m MODULE]\n"
                           "\n"
                           "Listens on the first free port from START_PORT up (default 0: any), writes it to\n"
                           "~/.org.twqz.<MODULE> (default module: flexserver) and prints \"mediatorPort:<port>\".\n"
                           "SIGUSR1 sends \"SessionActivate\", SIGUSR2 \"SessionDeactivate\" and SIGHUP\n"
                           "\"SystemTimeChange\" to the connections subscribed to system events.\n"
                           "SIGINT or SIGTERM stops the server.\n";

} // namespace

int main(int argc, char** argv)
{
    unsigned long start = 0;
    std::string module = "flexserver";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option given last, without its value, fails this test and ends in the usage branch.
        if ((a == "-p" || a == "--port") && i + 1 < argc) {
            char* end = nullptr;
            errno = 0;
            start = std::strtoul(argv[++i], &end, 10);
            // The end check refuses trailing characters such as 80x, and the limit ensures that
            // the later cast to unsigned short loses nothing. Zero is allowed and means any port.
            if (errno || *end || start > 65535) {
                std::fprintf(stderr, "flexserver: bad start port\n%s", kUsage);
                return 2;
            }
        } else if ((a == "-m" || a == "--module") && i + 1 < argc && !std::strchr(argv[i + 1], '/')) {
            module = argv[++i];
        } else {
            std::fprintf(stderr, "%s", kUsage);
            // Asking for help is a success; anything else that lands here is a usage error.
            return a == "-h" || a == "--help" ? 0 : 2;
        }
    }

    // Signals are taken synchronously here, never in a handler.
    sigset_t wanted;
    sigemptyset(&wanted);
    for (int s : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2, SIGHUP})
        sigaddset(&wanted, s);
    // Must come before manager.run(): threads started later inherit this mask. Without it, a
    // signal such as SIGUSR1 could be delivered to one of them, and its default action would end
    // the process.
    pthread_sigmask(SIG_BLOCK, &wanted, nullptr);

    vora::FlexMediatorManager manager(vora::FlexMediatorParamsFactory::DefaultFactory());
    if (!manager.run(true, static_cast<unsigned short>(start), module.c_str())) {
        std::fprintf(stderr, "flexserver: cannot start the accept thread\n");
        return 1;
    }
    for (;;) {
        int signal = 0;
        // sigwait takes one pending signal and returns nonzero on error, in which case the number
        // is not usable and the wait is repeated.
        if (sigwait(&wanted, &signal) != 0)
            continue;
        if (signal == SIGUSR1)
            vora::SystemNotificationManager::Inst().notifySessionActivate();
        else if (signal == SIGUSR2)
            vora::SystemNotificationManager::Inst().notifySessionDeactivate();
        else if (signal == SIGHUP)
            vora::SystemNotificationManager::Inst().notifySystemTimeChange();
        else
            break;
    }
    manager.exit();
    return 0;
}
