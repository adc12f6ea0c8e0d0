// Plain TCP sockets on 127.0.0.1 for the test servers that stop short of HTTP.
#pragma once

namespace twqz_test {

// A socket listening on 127.0.0.1 at a free port with that backlog, and the port; -1 on failure.
int ListenOnLoopback(int backlog, unsigned short& port);
// A socket connected to 127.0.0.1 at the port; -1 on failure.
int ConnectToLoopback(unsigned short port);

} // namespace twqz_test
