// One monitor-settings request: its monitor, the rest of its arguments, its reply and how failures become codes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vora/FlexByteArray.h"

class DIRequest {
public:
    // Reads the monitor's serial and product from the front of the arguments.
    DIRequest(std::string command, const unsigned char* data, unsigned long length);

    const std::string& serial() const { return serial_; }
    const std::string& product() const { return product_; }
    const char* s() const { return serial_.c_str(); }
    const char* p() const { return product_.c_str(); }
    vora::FlexByteArray& args() { return args_; }
    // True when any argument read so far came up short: the request must not act.
    bool shortRead() const { return args_.shortRead(); }
    vora::FlexByteArray& reply() { return reply_; }
    // Appends the code, then the count and the entries; a failed read lists nothing, whatever it gathered.
    void replyList(int32_t code, const std::vector<int32_t>& list);

    // The bad-argument code without running `work` when the arguments came up short; otherwise what
    // `work` returns. A failing step it throws as dxerror_exception, and a bad index or short list
    // that a record or helper throws, become the reply's code: the front end always gets an answer.
    int32_t run(const std::function<int32_t()>& work) const;

    // Sends the reply as "Return" + command + serial + product.
    void send(void* mediator) const;
    // Sends the reply under a name of the command's own.
    void sendAs(void* mediator, const std::string& name) const;

private:
    std::string command_;
    vora::FlexByteArray args_;
    std::string serial_;
    std::string product_;
    vora::FlexByteArray reply_;
};
