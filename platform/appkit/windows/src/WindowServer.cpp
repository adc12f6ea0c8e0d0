#include "appkit/WindowServer.h"

#include <mutex>

#include "appkit/SimWindowServer.h"

namespace twqz::appkit {

namespace {

std::mutex& slotMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<WindowServer>& slot()
{
    static std::shared_ptr<WindowServer> server;
    return server;
}

} // namespace

std::shared_ptr<WindowServer> WindowServer::current()
{
    std::lock_guard<std::mutex> g(slotMutex());
    if (!slot())
        slot() = std::make_shared<SimWindowServer>();
    return slot();
}

void WindowServer::install(std::shared_ptr<WindowServer> server)
{
    std::lock_guard<std::mutex> g(slotMutex());
    slot() = std::move(server);
}

} // namespace twqz::appkit
