// A front end of the core host in a test: authorised on connecting, sends a command and waits for its reply.
#pragma once

#include <string>
#include <vector>

#include "FlexTestPeer.h"
#include "vora/FlexByteArray.h"

namespace device_test {

class HostFrontEnd {
public:
    explicit HostFrontEnd(unsigned short port);
    ~HostFrontEnd();
    HostFrontEnd(const HostFrontEnd&) = delete;
    HostFrontEnd& operator=(const HostFrontEnd&) = delete;

    // Sends the command and waits for the reply of that name: the reply's bytes after the name; empty,
    // with a test failure, when none comes.
    std::vector<unsigned char> call(const std::string& command, const vora::FlexByteArray& args,
                                    const std::string& reply);

private:
    vora_test::FlexTestPeer peer_;
};

} // namespace device_test
