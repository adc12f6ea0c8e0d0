// Opens a Flex connection over loopback and exchanges both message forms with a
// small front end: asynchronous messages each way and synchronous requests that
// the front end answers. Exits 0 when every step happened.
#include <cstdio>
#include <memory>

#include "DemoFrontEnd.h"
#include "DemoServerDelegate.h"
#include "MessageText.h"
#include "vora/Exception.h"
#include "vora/FlexConnection.h"

using flexdemo::printLine;

namespace {

int fail(const char* step)
{
    std::fprintf(stderr, "flex_loopback_demo: %s\n", step);
    return 1;
}

int run()
{
    vora::FlexConnection listener;
    // Binding to 0 asks for a free port, and the number returned is what the front end connects
    // to.
    unsigned short port = listener.bind(0);
    if (!port)
        return fail("cannot listen on a local port");
    printLine("core listening on port " + std::to_string(port));

    // The delegate is declared before the connection that calls it, so on an early return the
    // connection is destroyed first and the delegate outlives it.
    flexdemo::DemoServerDelegate delegate;
    flexdemo::DemoFrontEnd frontEnd;
    // One thread can connect first and accept afterwards, because a listening socket queues the
    // incoming connection until it is accepted.
    if (!frontEnd.connect(port))
        return fail("the front end cannot connect");
    std::unique_ptr<vora::FlexConnection> connection = listener.accept();
    if (!connection)
        return fail("no client accepted");
    // The pointer is set before begin(), because a message may reach the delegate as soon as the
    // receive thread runs, and its reply needs the connection.
    delegate.setConnection(connection.get());
    if (!connection->begin(&delegate))
        return fail("cannot start the receive thread");
    printLine("front end connected");

    frontEnd.sendStrings({"Version"});
    if (!delegate.waitForMessages(1) || !frontEnd.waitForFrames(1))
        return fail("the strings exchange did not complete");

    vora::FlexByteArray echo;
    echo.writeString("FlexEcho");
    echo.writeInt(42);
    echo.writeDouble(0.57, 2);
    echo.writeString("héllo");
    frontEnd.sendBytes(echo);
    // The counts are totals since the start, so the second exchange waits for 2. Waiting on both
    // sides proves that the message reached the core and that the reply came back.
    if (!delegate.waitForMessages(2) || !frontEnd.waitForFrames(2))
        return fail("the bytes exchange did not complete");

    printLine("core -> front end   synchronous strings request");
    // This call needs the front end's own thread: it answers the request with "done" while this
    // thread waits for the result.
    std::string answer = connection->send(std::vector<std::string>{"FlexTWShowColorPatch", "255", "128", "0"});
    printLine("core got the answer \"" + answer + "\"");
    if (answer != "done")
        return fail("wrong answer to the strings request");

    vora::FlexByteArray hide;
    hide.writeString("FlexTWHideColorPatch");
    printLine("core -> front end   synchronous bytes request");
    if (connection->send(hide) != 0)
        return fail("the bytes request was not answered");
    printLine("core got the answer to the bytes request");

    // The front end leaves first so that the core's connection is still there to report the
    // disconnect. The connection is released after that report.
    frontEnd.close();
    if (!delegate.waitForDisconnect())
        return fail("the core did not notice the front end leaving");
    connection.reset();
    printLine("done");
    return 0;
}

} // namespace

int main()
{
    try {
        return run();
    } catch (const vora::exception& e) {
        std::fprintf(stderr, "flex_loopback_demo: %s\n", e.getMessage().c_str());
        return 1;
    }
}
